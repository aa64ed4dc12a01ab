// What the audio tests give the DLL, as a host would: a startup file whose
// wave and music folders the test fills, opened with Vuv2Open, and the RIFF
// files it puts there. Only the public header is used to reach the library.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "doz2orar.h"
#include "support/temp_dir.h"

namespace doz::test {

// The library's last error text, byte for byte.
inline std::string ErrorText() {
    char buffer[512] = {};
    const int length = Vuv2GetErrorText(buffer, sizeof buffer);
    return std::string(buffer, std::size_t(std::max(length, 0)));
}

inline void PutLe(std::vector<std::byte>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::byte(value >> (8 * i)));
}

inline void PutFourCc(std::vector<std::byte>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(std::byte(tag[i]));
}

struct PcmFormat {
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 8;
    std::uint32_t recordLength = 16;  // 16, or 18 with a zero cbSize

    std::uint32_t FrameBytes() const { return std::uint32_t(channels) * bits / 8; }
    // What the device plays while nothing is queued.
    std::byte Silence() const { return bits == 8 ? std::byte{0x80} : std::byte{0}; }
};

// Sample bytes that are never silence of either width, so that the sound's
// first byte shows where it starts in what the device received.
inline std::vector<std::byte> SoundData(std::size_t length, unsigned salt = 0) {
    std::vector<std::byte> data(length);
    for (std::size_t i = 0; i < length; ++i) {
        std::size_t v = 1 + (i * 37 + i / 256 + salt) % 250;
        if (v == 0x80) v = 0x81;
        data[i] = std::byte(v);
    }
    return data;
}

// A RIFF WAVE file: "fmt " with the PCM record, then "data".
inline std::vector<std::byte> WaveFileOf(const PcmFormat& format,
                                         const std::vector<std::byte>& data,
                                         const char* form = "WAVE") {
    std::vector<std::byte> out;
    PutFourCc(out, "RIFF");
    PutLe(out, std::uint32_t(4 + 8 + format.recordLength + 8 + data.size()), 4);
    PutFourCc(out, form);
    PutFourCc(out, "fmt ");
    PutLe(out, format.recordLength, 4);
    PutLe(out, 1, 2);  // WAVE_FORMAT_PCM
    PutLe(out, format.channels, 2);
    PutLe(out, format.rate, 4);
    PutLe(out, format.rate * format.FrameBytes(), 4);
    PutLe(out, format.FrameBytes(), 2);
    PutLe(out, format.bits, 2);
    if (format.recordLength >= 18) PutLe(out, 0, 2);
    out.resize(20 + format.recordLength, std::byte{0});
    PutFourCc(out, "data");
    PutLe(out, std::uint32_t(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A startup file naming a wave folder `w` and a music folder `m` in a
// temporary folder, opened as the players' element source.
class AudioGame {
public:
    AudioGame() {
        const std::string startup =
            dir_.WriteText("GAME.INI", "[Path]\r\nScenario=" + dir_.Native("s") +
                                           "\r\nWave=" + dir_.Native("w") +
                                           "\r\nMidi=" + dir_.Native("m") + "\r\n");
        source_ = Vuv2Open(startup.c_str());
    }
    AudioGame(const AudioGame&) = delete;
    AudioGame& operator=(const AudioGame&) = delete;
    ~AudioGame() {
        if (source_ != nullptr) Vuv2Close(source_);
    }

    HVUV2 Source() const { return source_; }
    void WriteSound(const std::string& name, const std::vector<std::byte>& bytes) const {
        dir_.Write("w/" + name + ".wav", bytes);
    }
    void WriteMusic(const std::string& name, const std::vector<std::byte>& bytes) const {
        dir_.Write("m/" + name + ".mds", bytes);
    }

private:
    TempDir dir_;
    HVUV2 source_ = nullptr;
};

}  // namespace doz::test
