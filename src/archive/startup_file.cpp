#include "archive/startup_file.h"

#include "archive/element_source.h"
#include "frame/cp932.h"
#include "frame/error.h"

namespace doz::archive {
namespace {

struct KindKeys {
    std::uint8_t type;
    const char* key;
    const char* defaultExtension;
};

constexpr KindKeys kKinds[] = {
    {kScenarioType, "Scenario", "sco"}, {kBitmapType, "Bitmap", "bmp"}, {kWaveType, "Wave", "wav"},
    {kMidiType, "Midi", "mds"},         {kSysExType, "SysEx", "syx"},
};

// The value that stands for "no scenario directory".
constexpr char kMissingScenario[] = "!";

}  // namespace

StartupFile ReadStartupFile(platform::System& system, const std::string& path) {
    StartupFile startup;
    // Directories first, the scenario directory leading; then the extensions.
    for (const KindKeys& kind : kKinds) {
        const bool scenario = kind.type == kScenarioType;
        std::string directory =
            system.ReadProfileString("Path", kind.key, scenario ? kMissingScenario : "", path);
        if (scenario && directory == kMissingScenario) {
            DOZ_RAISE("スタートアップファイルの形式が不正");
        }
        startup.directories.emplace(kind.type, std::move(directory));
    }
    for (const KindKeys& kind : kKinds) {
        startup.extensions.emplace(
            kind.type, system.ReadProfileString("Extention", kind.key, kind.defaultExtension, path));
    }
    return startup;
}

}  // namespace doz::archive
