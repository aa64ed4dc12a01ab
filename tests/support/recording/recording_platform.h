// A backend that passes every call on to another backend's services and
// records it, so that tests can check which platform calls the logic makes
// and in which order, across services: all of them log into one list. It can
// also stand in for the system check and the media lock, make single
// operations fail with a chosen error code, and pretend another executable
// path (see RecordingSystem).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services.h"
#include "support/recording/recording_files.h"
#include "support/recording/recording_log.h"
#include "support/recording/recording_system.h"

namespace doz::platform {

class RecordingPlatform {
public:
    explicit RecordingPlatform(platform::Services inner)
        : files(inner.files, log_), system(inner.system, log_) {}
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;

    // The recording services, to hand to the logic.
    platform::Services Services() { return platform::Services{files, system}; }

    void FailOperation(const std::string& operation, std::int32_t errorCode) {
        log_.FailOperation(operation, errorCode);
    }
    void RunOutOfMemoryAt(const std::string& operation) { log_.RunOutOfMemoryAt(operation); }
    std::vector<std::string> Calls() const { return log_.Calls(); }
    std::vector<std::string> CallsOf(const std::string& operation) const { return log_.CallsOf(operation); }
    void ClearCalls() { log_.ClearCalls(); }

private:
    RecordingLog log_;  // declared first: the wrappers below refer to it

public:
    RecordingFiles files;
    RecordingSystem system;
};

}  // namespace doz::platform
