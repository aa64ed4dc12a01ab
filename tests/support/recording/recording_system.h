// The recording wrapper of a system service: logs the calls and can stand in
// for the system check, the media lock and the executable path.
#pragma once

#include <optional>

#include "platform/system.h"
#include "support/recording/recording_log.h"

namespace doz::platform {

class RecordingSystem final : public System {
public:
    RecordingSystem(System& inner, RecordingLog& log) : inner_(inner), log_(log) {}

    // --- What the tests set -------------------------------------------------------
    std::optional<bool> systemQualifies;  // answer of SystemQualifies instead of the backend's
    std::optional<bool> lockGranted;      // answer of LockRemovableMedium instead of the backend's
    std::optional<std::string> executablePath;
    std::optional<char> executableSeparator;

    // --- System ----------------------------------------------------------------------
    std::int32_t LastError() override;
    std::string ExecutablePath() override;
    char ExecutableDirectorySeparator() const override;
    bool IsNativeAbsolutePath(const std::string& path) const override;
    std::string ReadProfileString(const std::string& section, const std::string& key,
                                  const std::string& fallback, const std::string& path) override;
    bool SystemQualifies() override;
    bool LockRemovableMedium(std::uint8_t driveNumber, bool lock) override;

private:
    System& inner_;
    RecordingLog& log_;
};

}  // namespace doz::platform
