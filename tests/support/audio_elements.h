// Builders of the RIFF elements the players read: WAVE sounds and MDS music.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace doz::test {

inline void PutWord(std::vector<std::byte>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(std::byte(value >> (8 * i)));
}

inline void PutTag(std::vector<std::byte>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(std::byte(tag[i]));
}

// Sample byte i of a test sound.
inline std::byte SampleByte(std::size_t i) { return std::byte((i * 7 + i / 251) & 0xFF); }

struct WaveSpec {
    std::uint32_t formatLength = 16;
    std::uint32_t dataLength = 0;       // D as stored
    std::size_t samplesPresent = ~std::size_t(0);  // sample bytes actually there (default D)
    const char* form = "WAVE";
    bool chunkBetween = false;          // a "LIST" chunk between fmt and data
};

inline std::vector<std::byte> WaveFile(const WaveSpec& spec) {
    std::vector<std::byte> out;
    PutTag(out, "RIFF");
    PutWord(out, 0);
    for (int i = 0; i < 4; ++i) out.push_back(std::byte(spec.form[i]));
    PutTag(out, "fmt ");
    PutWord(out, spec.formatLength);
    // PCM, mono, 22050 Hz, 8 bits, then zero padding.
    const std::uint8_t pcm[16] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0};
    for (std::uint32_t i = 0; i < spec.formatLength; ++i) out.push_back(std::byte(i < 16 ? pcm[i] : 0));
    if (spec.chunkBetween) {
        PutTag(out, "LIST");
        PutWord(out, 0);
    }
    PutTag(out, "data");
    PutWord(out, spec.dataLength);
    const std::size_t present =
        spec.samplesPresent == ~std::size_t(0) ? spec.dataLength : spec.samplesPresent;
    for (std::size_t i = 0; i < present; ++i) out.push_back(SampleByte(i));
    return out;
}

inline std::vector<std::byte> Wave(std::uint32_t dataLength) {
    WaveSpec spec;
    spec.dataLength = dataLength;
    return WaveFile(spec);
}

// The events of record i: a recognisable run of n bytes.
inline std::vector<std::byte> RecordEvents(std::size_t i, std::size_t n) {
    std::vector<std::byte> events;
    for (std::size_t k = 0; k < n; ++k) events.push_back(std::byte((i * 16 + k) & 0xFF));
    return events;
}

struct MdsSpec {
    std::uint32_t formatLength = 12;
    std::uint32_t timeFormat = 480;
    std::uint32_t maxBufferSize = 64;
    std::vector<std::uint32_t> recordSizes;   // N of each record
    std::uint32_t storedCount = ~0u;          // B as stored (default: the records' number)
    const char* form = "MIDS";
};

inline std::vector<std::byte> MdsFile(const MdsSpec& spec) {
    std::vector<std::byte> out;
    PutTag(out, "RIFF");
    PutWord(out, 0);
    for (int i = 0; i < 4; ++i) out.push_back(std::byte(spec.form[i]));
    PutTag(out, "fmt ");
    PutWord(out, spec.formatLength);
    std::vector<std::byte> format;
    PutWord(format, spec.timeFormat);
    PutWord(format, spec.maxBufferSize);
    PutWord(format, 0);
    format.resize(spec.formatLength, std::byte(0));
    out.insert(out.end(), format.begin(), format.end());
    PutTag(out, "data");
    PutWord(out, 0);
    PutWord(out, spec.storedCount == ~0u ? std::uint32_t(spec.recordSizes.size()) : spec.storedCount);
    for (std::size_t i = 0; i < spec.recordSizes.size(); ++i) {
        PutWord(out, std::uint32_t(i * 100));
        PutWord(out, spec.recordSizes[i]);
        const auto events = RecordEvents(i, spec.recordSizes[i]);
        out.insert(out.end(), events.begin(), events.end());
    }
    return out;
}

inline std::vector<std::byte> Mds(std::size_t records, std::uint32_t size = 12) {
    MdsSpec spec;
    spec.recordSizes.assign(records, size);
    return MdsFile(spec);
}

}  // namespace doz::test
