#include "support/recording/recording_system.h"

namespace doz::platform {

std::int32_t RecordingSystem::LastError() {
    // One code whichever service failed, as with the backends.
    const std::optional<std::int32_t> injected = log_.InjectedError();
    return injected ? *injected : inner_.LastError();
}

std::string RecordingSystem::ExecutablePath() {
    log_.Record("ExecutablePath");
    return executablePath ? *executablePath : inner_.ExecutablePath();
}

char RecordingSystem::ExecutableDirectorySeparator() const {
    return executableSeparator ? *executableSeparator : inner_.ExecutableDirectorySeparator();
}

bool RecordingSystem::IsNativeAbsolutePath(const std::string& path) const {
    return inner_.IsNativeAbsolutePath(path);
}

std::string RecordingSystem::ReadProfileString(const std::string& section, const std::string& key,
                                               const std::string& fallback, const std::string& path) {
    log_.Record("ReadProfileString " + section + " " + key + " " + fallback);
    return inner_.ReadProfileString(section, key, fallback, path);
}

bool RecordingSystem::SystemQualifies() {
    log_.Record("SystemQualifies");
    return systemQualifies ? *systemQualifies : inner_.SystemQualifies();
}

bool RecordingSystem::LockRemovableMedium(std::uint8_t driveNumber, bool lock) {
    log_.Record("LockRemovableMedium " + std::to_string(driveNumber) + (lock ? " lock" : " unlock"));
    return lockGranted ? *lockGranted : inner_.LockRemovableMedium(driveNumber, lock);
}

}  // namespace doz::platform
