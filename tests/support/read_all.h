// Reading a platform file handle to its end.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace doz::test {

inline std::string ReadAll(platform::Files& platform, platform::Handle file) {
    std::string content;
    char chunk[64];
    std::uint32_t got = 0;
    while (platform.Read(file, chunk, sizeof chunk, got) && got > 0) content.append(chunk, got);
    return content;
}

}  // namespace doz::test
