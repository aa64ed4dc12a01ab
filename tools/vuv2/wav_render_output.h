// The sound output of `vuv2 render`: everything the library mixes goes into
// a 16-bit stereo PCM WAV file written through the tool's OutputFile, so the
// file is made as the tool's other outputs are (a temporary beside its name,
// removed on a signal, renamed into place only when complete).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output_file.h"
#include "platform/posix/audio/rendered_output.h"

namespace vuv2 {

class WavRenderOutput final : public doz::platform::posix::audio::RenderedOutput {
public:
    // The file is created at once (ToolError when it cannot be); `render`
    // pulls on a thread of the output, else only Pump does.
    WavRenderOutput(const Folder& folder, const std::string& name, std::uint32_t sampleRate,
                    bool render);
    ~WavRenderOutput() override;

    // Stops pulling; false after a failed write.
    bool Finish() override;
    // The first write that failed, as a message ready for the terminal.
    std::optional<std::string> Failure() const;
    // Whether samples are still taken: false after a failed write or once
    // the file is as large as a WAV file can be (the caller then stops).
    bool Accepting() const;
    std::uint64_t DataBytes() const;
    // Finish, then fills in the RIFF sizes and renames the file into place;
    // ToolError for a failed write or a file that would pass what RIFF sizes
    // can hold.
    void Commit();

    // The largest data chunk whose RIFF sizes still fit in 32 bits.
    static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36 - 3;

private:
    void Consume(std::span<const float> samples) override;

    OutputFile file_;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> pcm_;
    std::uint64_t dataBytes_ = 0;
    bool tooLarge_ = false;
    std::optional<std::string> failure_;
};

}  // namespace vuv2
