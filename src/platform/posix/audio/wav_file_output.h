// The WAV file output: everything mixed goes into a 16-bit stereo PCM RIFF
// WAVE file at the chosen rate, rendered faster than real time (see
// RenderedOutput). The file is written beside its final name and renamed
// into place by Finish (or when the output is destroyed), with its RIFF
// sizes filled in, so the final name never holds a partial file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/posix/audio/rendered_output.h"
#include "platform/posix/unique_fd.h"

namespace doz::platform::posix::audio {

class WavFileOutput final : public RenderedOutput {
public:
    // Null when the file cannot be made: its folder is missing or not
    // writable, or `path` names something other than a regular file.
    // With `render` the output's thread pulls; without, only Pump does.
    static std::unique_ptr<WavFileOutput> Create(const std::string& path,
                                                 std::uint32_t sampleRate, bool render);
    ~WavFileOutput() override;

    bool Finish() override;
    void Abandon() override;

    // The largest data chunk a RIFF file holds; what would go past it is dropped
    // and Finish reports the failure.
    static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36 - 3;

private:
    WavFileOutput(std::string path, std::string tempPath, UniqueFd file, std::uint32_t sampleRate);
    void Consume(std::span<const float> samples) override;
    bool Complete();

    const std::string path_;
    const std::string tempPath_;
    UniqueFd file_;
    std::vector<std::int16_t> pcm_;
    std::uint64_t dataBytes_ = 0;
    bool failed_ = false;
    bool finished_ = false;
    bool finishResult_ = false;
    std::mutex finishMutex_;
};

}  // namespace doz::platform::posix::audio
