// The process-wide text of the most recent failure of any exported function.
#pragma once

#include <cstddef>
#include <string>

namespace doz::frame {

// Replaces the text (called by the export frame only).
void SetLastErrorText(const std::string& text);
// A copy of the current text; empty before the first failure.
std::string LastErrorText();
// Vuv2GetErrorText's copy rule: copies at most `length` bytes of the text into
// `buffer`, zero-fills the rest, and stores a zero byte at buffer[length - 1].
// Returns the length of the string now in `buffer`. With `length` below 1 or
// a null buffer nothing is written and the result is 0.
int CopyLastErrorText(char* buffer, int length);

}  // namespace doz::frame
