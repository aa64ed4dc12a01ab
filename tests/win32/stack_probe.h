// Calls a function through a raw address and measures what it leaves on the
// stack, to tell a callee that removes its arguments (__stdcall) from one
// that does not (__cdecl).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace doz::test {

struct ProbedCall {
    std::uint32_t result = 0;       // EAX after the call
    std::int32_t bytesLeft = 0;     // argument bytes the callee left on the stack
};

// Pushes `arguments` (the first one last, as C does), calls `function`, and
// reports its result and the stack bytes it did not remove. The stack is
// restored either way.
ProbedCall ProbeCall(const void* function, std::span<const std::uint32_t> arguments);

}  // namespace doz::test
