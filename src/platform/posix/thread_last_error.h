// The calling thread's last-error code, as GetLastError and SetLastError
// keep it: one code per thread, shared by every part of the POSIX backend.
#pragma once

#include <cstdint>

namespace doz::platform::posix {

std::int32_t ThreadLastError();
void SetThreadLastError(std::int32_t code);

}  // namespace doz::platform::posix
