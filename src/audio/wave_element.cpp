#include "audio/wave_element.h"

#include <cstdint>

#include "audio/riff_reader.h"
#include "frame/error.h"

namespace doz::audio {

WaveElement ParseWaveElement(std::span<const std::byte> element, const char* name) {
    RiffReader reader(element);
    std::uint32_t riffLength = 0;
    // A tag cut off by the end of the element does not match.
    if (!reader.Expect(Tag("RIFF")) || !reader.ReadWord(riffLength)) {
        DOZ_RAISE("%s: not a RIFF file", name);
    }
    if (!reader.Expect(Tag("WAVE"))) DOZ_RAISE("%s: not a WAVE file", name);
    if (!reader.Expect(Tag("fmt "))) DOZ_RAISE("%s: no fmt chunk", name);
    WaveElement wave;
    std::uint32_t formatLength = 0;
    // A format chunk that runs past the element leaves no data chunk behind it.
    if (!reader.ReadWord(formatLength) || !reader.Take(formatLength, wave.format)) {
        DOZ_RAISE("%s: no data chunk", name);
    }
    // The device would read a shorter record past its end.
    if (formatLength < kMinimumWaveFormatSize) DOZ_RAISE("%s: fmt chunk is too short", name);
    std::uint32_t dataLength = 0;
    if (!reader.Expect(Tag("data")) || !reader.ReadWord(dataLength)) {
        DOZ_RAISE("%s: no data chunk", name);
    }
    if (!reader.Take(dataLength, wave.samples)) {
        DOZ_RAISE("%s: data chunk runs past the end of the element", name);
    }
    return wave;
}

}  // namespace doz::audio
