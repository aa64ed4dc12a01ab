// Standard output that is checked: a write that fails (a full disk, a closed
// pipe or descriptor) is an error with a message, never a silent success.
#pragma once

#include <optional>
#include <string>

namespace vuv2 {

// Gives the standard descriptors that the tool was started without a
// stand-in that fails every write, so that no file the tool opens later
// takes their place (and receives its listing).
void GuardStandardDescriptors();

// Flushes and closes standard output; the reason when any write to it
// failed, nullopt when all went out.
std::optional<std::string> FinishStandardOutput();

// The message for a failed standard output.
std::string StandardOutputFailure(const std::string& reason);

}  // namespace vuv2
