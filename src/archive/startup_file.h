// The startup file: directory and file extension of each kind of element.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/system.h"

namespace doz::archive {

struct StartupFile {
    std::unordered_map<std::uint8_t, std::string> directories;
    std::unordered_map<std::uint8_t, std::string> extensions;
};

// Reads the ten values of the startup file at `path`; raises
// "スタートアップファイルの形式が不正" when the scenario directory is missing or "!".
StartupFile ReadStartupFile(platform::System& system, const std::string& path);

}  // namespace doz::archive
