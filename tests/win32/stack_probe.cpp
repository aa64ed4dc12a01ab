#include "stack_probe.h"

// The probe is written in assembly so that no compiler-generated stack
// adjustment can hide what the callee did:
//   int DozProbeCall(const void* function, const uint32_t* arguments,
//                    uint32_t count, uint32_t* result)   (cdecl)
// returns the number of argument bytes still on the stack after the call.
asm(R"(
    .text
    .globl _DozProbeCall
    .def _DozProbeCall; .scl 2; .type 32; .endef
_DozProbeCall:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl %esp, %esi
    movl 12(%ebp), %edx
    movl 16(%ebp), %ecx
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%edx,%ecx,4)
    jmp 1b
2:  call *8(%ebp)
    movl 20(%ebp), %edi
    movl %eax, (%edi)
    movl %esi, %eax
    subl %esp, %eax
    movl %esi, %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
)");

extern "C" int DozProbeCall(const void* function, const std::uint32_t* arguments, std::uint32_t count,
                            std::uint32_t* result);

namespace doz::test {

ProbedCall ProbeCall(const void* function, std::span<const std::uint32_t> arguments) {
    ProbedCall call;
    call.bytesLeft = DozProbeCall(function, arguments.data(), std::uint32_t(arguments.size()), &call.result);
    return call;
}

}  // namespace doz::test
