#include "frame/error.h"

#include <cstdarg>
#include <cstdio>

namespace doz::frame {

void ThrowError(const char* format, ...) {
    char buffer[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    // vsnprintf never writes past the buffer: a longer text is cut at 1,023 bytes.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) buffer[0] = '\0';
    throw Error(buffer);
}

}  // namespace doz::frame
