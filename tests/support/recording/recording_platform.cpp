#include "support/recording/recording_platform.h"

#include <new>

namespace doz::platform {

void RecordingPlatform::FailOperation(const std::string& operation, std::int32_t errorCode) {
    std::lock_guard lock(mutex_);
    failures_[operation] = errorCode;
}

std::vector<std::string> RecordingPlatform::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingPlatform::CallsOf(const std::string& operation) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> matching;
    for (const std::string& call : calls_) {
        if (call.substr(0, call.find(' ')) == operation) matching.push_back(call);
    }
    return matching;
}

void RecordingPlatform::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void RecordingPlatform::Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

void RecordingPlatform::RunOutOfMemoryAt(const std::string& operation) {
    std::lock_guard lock(mutex_);
    outOfMemory_.insert(operation);
}

bool RecordingPlatform::Injected(const std::string& operation) {
    std::lock_guard lock(mutex_);
    if (outOfMemory_.contains(operation)) throw std::bad_alloc();
    const auto it = failures_.find(operation);
    if (it == failures_.end()) {
        injectedError_.reset();
        return false;
    }
    injectedError_ = it->second;
    return true;
}

Handle RecordingPlatform::OpenForReading(const std::string& path) {
    Record("OpenForReading " + path);
    return Injected("OpenForReading") ? kInvalidHandle : inner_.OpenForReading(path);
}

Handle RecordingPlatform::CreateForWriting(const std::string& path) {
    Record("CreateForWriting " + path);
    return Injected("CreateForWriting") ? kInvalidHandle : inner_.CreateForWriting(path);
}

bool RecordingPlatform::Read(Handle file, void* buffer, std::uint32_t length,
                             std::uint32_t& bytesRead) {
    Record("Read " + std::to_string(length));
    if (Injected("Read")) {
        bytesRead = 0;
        return false;
    }
    return inner_.Read(file, buffer, length, bytesRead);
}

bool RecordingPlatform::Write(Handle file, const void* buffer, std::uint32_t length,
                              std::uint32_t& bytesWritten) {
    Record("Write " + std::to_string(length));
    if (Injected("Write")) {
        bytesWritten = 0;
        return false;
    }
    return inner_.Write(file, buffer, length, bytesWritten);
}

bool RecordingPlatform::Seek(Handle file, std::int64_t offset, SeekOrigin origin) {
    Record("Seek " + std::to_string(offset));
    return Injected("Seek") ? false : inner_.Seek(file, offset, origin);
}

std::uint32_t RecordingPlatform::FileSize(Handle file) {
    Record("FileSize");
    return Injected("FileSize") ? 0xFFFFFFFFu : inner_.FileSize(file);
}

bool RecordingPlatform::Close(Handle handle) {
    bool mapping = false;
    {
        std::lock_guard lock(mutex_);
        mapping = mappings_.erase(handle) != 0;
    }
    Record(mapping ? "Close mapping" : "Close file");
    if (Injected("Close")) {
        inner_.Close(handle);  // still released, but reported as failed
        std::lock_guard lock(mutex_);
        injectedError_ = failures_["Close"];
        return false;
    }
    return inner_.Close(handle);
}

std::int32_t RecordingPlatform::LastError() {
    {
        std::lock_guard lock(mutex_);
        if (injectedError_) return *injectedError_;
    }
    return inner_.LastError();
}

Handle RecordingPlatform::CreateReadOnlyMapping(Handle file) {
    Record("CreateReadOnlyMapping");
    if (Injected("CreateReadOnlyMapping")) return kNullHandle;
    const Handle mapping = inner_.CreateReadOnlyMapping(file);
    if (IsValid(mapping)) {
        std::lock_guard lock(mutex_);
        mappings_.insert(mapping);
    }
    return mapping;
}

const std::byte* RecordingPlatform::MapReadOnlyView(Handle mapping, std::uint32_t offset,
                                                    std::uint32_t length) {
    Record("MapReadOnlyView " + std::to_string(offset) + " " + std::to_string(length));
    return Injected("MapReadOnlyView") ? nullptr : inner_.MapReadOnlyView(mapping, offset, length);
}

bool RecordingPlatform::UnmapView(const void* viewBase) {
    Record("UnmapView");
    return Injected("UnmapView") ? false : inner_.UnmapView(viewBase);
}

std::string RecordingPlatform::ExecutablePath() {
    Record("ExecutablePath");
    return executablePath ? *executablePath : inner_.ExecutablePath();
}

char RecordingPlatform::ExecutableDirectorySeparator() const {
    return executableSeparator ? *executableSeparator : inner_.ExecutableDirectorySeparator();
}

bool RecordingPlatform::IsNativeAbsolutePath(const std::string& path) const {
    return inner_.IsNativeAbsolutePath(path);
}

std::string RecordingPlatform::ReadProfileString(const std::string& section, const std::string& key,
                                                 const std::string& fallback,
                                                 const std::string& path) {
    Record("ReadProfileString " + section + " " + key + " " + fallback);
    return inner_.ReadProfileString(section, key, fallback, path);
}

bool RecordingPlatform::SystemQualifies() {
    Record("SystemQualifies");
    return systemQualifies ? *systemQualifies : inner_.SystemQualifies();
}

bool RecordingPlatform::LockRemovableMedium(std::uint8_t driveNumber, bool lock) {
    Record("LockRemovableMedium " + std::to_string(driveNumber) + (lock ? " lock" : " unlock"));
    return lockGranted ? *lockGranted : inner_.LockRemovableMedium(driveNumber, lock);
}

}  // namespace doz::platform
