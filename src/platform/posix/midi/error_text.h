// The texts of midiOutGetErrorTextA, in English as the system gives them.
#pragma once

#include <cstdint>

namespace doz::platform::posix::midi {

// The text of `code`, or nullptr for a code that has none.
const char* MidiErrorText(std::uint32_t code);

}  // namespace doz::platform::posix::midi
