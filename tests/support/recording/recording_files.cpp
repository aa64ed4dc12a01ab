#include "support/recording/recording_files.h"

#include <mutex>

namespace doz::platform {

Handle RecordingFiles::OpenForReading(const std::string& path) {
    log_.Record("OpenForReading " + path);
    return log_.Injected("OpenForReading") ? kInvalidHandle : inner_.OpenForReading(path);
}

Handle RecordingFiles::CreateForWriting(const std::string& path) {
    log_.Record("CreateForWriting " + path);
    return log_.Injected("CreateForWriting") ? kInvalidHandle : inner_.CreateForWriting(path);
}

bool RecordingFiles::Read(Handle file, void* buffer, std::uint32_t length, std::uint32_t& bytesRead) {
    log_.Record("Read " + std::to_string(length));
    if (log_.Injected("Read")) {
        bytesRead = 0;
        return false;
    }
    return inner_.Read(file, buffer, length, bytesRead);
}

bool RecordingFiles::Write(Handle file, const void* buffer, std::uint32_t length,
                           std::uint32_t& bytesWritten) {
    log_.Record("Write " + std::to_string(length));
    if (log_.Injected("Write")) {
        bytesWritten = 0;
        return false;
    }
    return inner_.Write(file, buffer, length, bytesWritten);
}

bool RecordingFiles::Seek(Handle file, std::int64_t offset, SeekOrigin origin) {
    log_.Record("Seek " + std::to_string(offset));
    return log_.Injected("Seek") ? false : inner_.Seek(file, offset, origin);
}

std::uint32_t RecordingFiles::FileSize(Handle file) {
    log_.Record("FileSize");
    return log_.Injected("FileSize") ? 0xFFFFFFFFu : inner_.FileSize(file);
}

bool RecordingFiles::Close(Handle handle) {
    bool mapping = false;
    {
        std::lock_guard lock(mutex_);
        mapping = mappings_.erase(handle) != 0;
    }
    log_.Record(mapping ? "Close mapping" : "Close file");
    if (log_.Injected("Close")) {
        inner_.Close(handle);  // still released, but reported as failed (the code stands)
        return false;
    }
    return inner_.Close(handle);
}

std::int32_t RecordingFiles::LastError() {
    const std::optional<std::int32_t> injected = log_.InjectedError();
    return injected ? *injected : inner_.LastError();
}

Handle RecordingFiles::CreateReadOnlyMapping(Handle file) {
    log_.Record("CreateReadOnlyMapping");
    if (log_.Injected("CreateReadOnlyMapping")) return kNullHandle;
    const Handle mapping = inner_.CreateReadOnlyMapping(file);
    if (IsValid(mapping)) {
        std::lock_guard lock(mutex_);
        mappings_.insert(mapping);
    }
    return mapping;
}

const std::byte* RecordingFiles::MapReadOnlyView(Handle mapping, std::uint32_t offset,
                                                 std::uint32_t length) {
    log_.Record("MapReadOnlyView " + std::to_string(offset) + " " + std::to_string(length));
    return log_.Injected("MapReadOnlyView") ? nullptr : inner_.MapReadOnlyView(mapping, offset, length);
}

bool RecordingFiles::UnmapView(const void* viewBase) {
    log_.Record("UnmapView");
    return log_.Injected("UnmapView") ? false : inner_.UnmapView(viewBase);
}

}  // namespace doz::platform
