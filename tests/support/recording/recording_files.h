// The recording wrapper of a files service: passes every call on and logs it.
#pragma once

#include <set>

#include "frame/mutex.h"
#include "platform/files.h"
#include "support/recording/recording_log.h"

namespace doz::platform {

class RecordingFiles final : public Files {
public:
    RecordingFiles(Files& inner, RecordingLog& log) : inner_(inner), log_(log) {}

    Handle OpenForReading(const std::string& path) override;
    Handle CreateForWriting(const std::string& path) override;
    bool Read(Handle file, void* buffer, std::uint32_t length, std::uint32_t& bytesRead) override;
    bool Write(Handle file, const void* buffer, std::uint32_t length,
               std::uint32_t& bytesWritten) override;
    bool Seek(Handle file, std::int64_t offset, SeekOrigin origin) override;
    std::uint32_t FileSize(Handle file) override;
    bool Close(Handle handle) override;
    std::int32_t LastError() override;
    Handle CreateReadOnlyMapping(Handle file) override;
    const std::byte* MapReadOnlyView(Handle mapping, std::uint32_t offset,
                                     std::uint32_t length) override;
    bool UnmapView(const void* viewBase) override;

private:
    Files& inner_;
    RecordingLog& log_;
    frame::Mutex mutex_;     // guards mappings_
    std::set<Handle> mappings_;  // to log "Close mapping" apart from "Close file"
};

}  // namespace doz::platform
