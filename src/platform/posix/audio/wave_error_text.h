// The English texts Windows gives for the result codes of the waveOut calls
// (waveOutGetErrorTextA).
#pragma once

#include <cstdint>
#include <string_view>

namespace doz::platform::posix::audio {

// Empty for a code that has no text.
std::string_view WaveErrorText(std::uint32_t code);

}  // namespace doz::platform::posix::audio
