#include "wav_render_output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <exception>

#include "platform/posix/audio/pcm16.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

namespace audio = doz::platform::posix::audio;

constexpr std::size_t kHeaderBytes = 44;

void PutU32(std::array<std::byte, kHeaderBytes>& at, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[offset + std::size_t(i)] = std::byte(value >> (8 * i));
}
void PutU16(std::array<std::byte, kHeaderBytes>& at, std::size_t offset, std::uint16_t value) {
    at[offset] = std::byte(value);
    at[offset + 1] = std::byte(value >> 8);
}
void PutTag(std::array<std::byte, kHeaderBytes>& at, std::size_t offset, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) at[offset + std::size_t(i)] = std::byte(tag[i]);
}

// A canonical 44-byte header of 16-bit stereo PCM.
std::array<std::byte, kHeaderBytes> Header(std::uint32_t sampleRate, std::uint32_t dataBytes) {
    std::array<std::byte, kHeaderBytes> header{};
    PutTag(header, 0, "RIFF");
    PutU32(header, 4, 36 + dataBytes + (dataBytes & 1));
    PutTag(header, 8, "WAVE");
    PutTag(header, 12, "fmt ");
    PutU32(header, 16, 16);
    PutU16(header, 20, 1);  // PCM
    PutU16(header, 22, 2);
    PutU32(header, 24, sampleRate);
    PutU32(header, 28, sampleRate * 4);
    PutU16(header, 32, 4);
    PutU16(header, 34, 16);
    PutTag(header, 36, "data");
    PutU32(header, 40, dataBytes);
    return header;
}

}  // namespace

WavRenderOutput::WavRenderOutput(const Folder& folder, const std::string& name,
                                 std::uint32_t sampleRate, bool render)
    : RenderedOutput(sampleRate), file_(folder, name) {
    file_.Write(Header(sampleRate, 0));
    if (render) StartRendering();
}

WavRenderOutput::~WavRenderOutput() { StopRendering(); }

bool WavRenderOutput::Finish() {
    StopRendering();
    std::lock_guard lock(mutex_);
    return !failure_ && !tooLarge_;
}

std::optional<std::string> WavRenderOutput::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

bool WavRenderOutput::Accepting() const {
    std::lock_guard lock(mutex_);
    return !failure_ && !tooLarge_;
}

std::uint64_t WavRenderOutput::DataBytes() const {
    std::lock_guard lock(mutex_);
    return dataBytes_;
}

void WavRenderOutput::Consume(std::span<const float> samples) {
    // Runs on the rendering thread: a failure is kept for Commit and every
    // later sample is dropped.
    std::lock_guard lock(mutex_);
    if (failure_ || tooLarge_) return;
    const std::uint64_t bytes = std::uint64_t(samples.size()) * 2;
    if (dataBytes_ + bytes > kMaxDataBytes) {
        tooLarge_ = true;
        return;
    }
    pcm_.resize(samples.size());
    std::transform(samples.begin(), samples.end(), pcm_.begin(), audio::ToPcm16);
    if constexpr (std::endian::native == std::endian::big) {
        for (std::int16_t& sample : pcm_) {
            const auto bits = std::uint16_t(sample);
            sample = std::int16_t(std::uint16_t((bits >> 8) | (bits << 8)));
        }
    }
    try {
        file_.Write(std::as_bytes(std::span(pcm_)));
        dataBytes_ += bytes;
    } catch (const std::exception& error) {
        failure_ = error.what();
    }
}

void WavRenderOutput::Commit() {
    Finish();
    std::lock_guard lock(mutex_);
    if (failure_) throw ToolError(*failure_);
    if (tooLarge_) {
        throw ToolError(ShowUtf8(file_.FinalPath()) + ": the sound is longer than a WAV file can hold (" +
                        std::to_string(kMaxDataBytes) + " bytes of samples); nothing written");
    }
    file_.WriteAt(0, Header(SampleRate(), std::uint32_t(dataBytes_)));
    file_.Commit();
}

}  // namespace vuv2
