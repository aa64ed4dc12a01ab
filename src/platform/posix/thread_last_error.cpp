#include "platform/posix/thread_last_error.h"

namespace doz::platform::posix {
namespace {

std::int32_t& Slot() {
    thread_local std::int32_t code = 0;
    return code;
}

}  // namespace

std::int32_t ThreadLastError() { return Slot(); }

void SetThreadLastError(std::int32_t code) { Slot() = code; }

}  // namespace doz::platform::posix
