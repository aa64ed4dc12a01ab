// The file that Wine's wave device writes in the wave test runs: the ALSA
// configuration that scripts/test-win32.sh gives Wine sends every byte
// played into the file that DOZ_WAVE_OUT names (a Unix path). Each open of a
// wave device empties it. Tests of label wave read it here.
#pragma once

#include "platform/win32/win32_api.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace doz::test {

inline constexpr const char kNeedsWaveCapture[] =
    "DOZ_WAVE_OUT must name the file that Wine's ALSA device writes "
    "(label wave; scripts/test-win32.sh sets it up)";

// The file as a Windows path (Wine's drive Z: is the Unix root), or "" when
// the run set none up.
inline std::string WaveCapturePath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("DOZ_WAVE_OUT", path, sizeof path);
    if (length == 0 || length >= sizeof path || path[0] != '/') return {};
    std::string windowsPath = std::string("Z:") + path;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    return windowsPath;
}

// Everything played since the last open; empty when the file is missing.
inline std::vector<std::byte> ReadWaveCapture(const std::string& path) {
    std::vector<std::byte> bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty() &&
        !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        read = 0;
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

}  // namespace doz::test
