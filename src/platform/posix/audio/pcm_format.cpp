#include "platform/posix/audio/pcm_format.h"

namespace doz::platform::posix::audio {
namespace {

constexpr std::uint16_t kWaveFormatPcm = 1;

std::uint32_t Le(std::span<const std::byte> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

}  // namespace

std::optional<PcmFormat> ReadPcmFormat(std::span<const std::byte> format) {
    if (format.size() < 16) return std::nullopt;
    PcmFormat pcm;
    const auto tag = std::uint16_t(Le(format, 0, 2));
    pcm.channels = std::uint16_t(Le(format, 2, 2));
    pcm.sampleRate = Le(format, 4, 4);
    pcm.blockAlign = std::uint16_t(Le(format, 12, 2));
    pcm.bitsPerSample = std::uint16_t(Le(format, 14, 2));
    // nAvgBytesPerSec (bytes 8-11) is advisory: drivers do not check it.
    if (tag != kWaveFormatPcm) return std::nullopt;
    if (pcm.channels != 1 && pcm.channels != 2) return std::nullopt;
    if (pcm.bitsPerSample != 8 && pcm.bitsPerSample != 16) return std::nullopt;
    if (pcm.sampleRate == 0 || pcm.sampleRate > kMaxPcmRate) return std::nullopt;
    if (pcm.blockAlign != pcm.channels * pcm.bitsPerSample / 8) return std::nullopt;
    return pcm;
}

}  // namespace doz::platform::posix::audio
