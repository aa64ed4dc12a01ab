// Compiled (never run) by check_message_arguments.cmake: with the arguments
// in the right order it must build; with them swapped it must not.
#include "frame/error.h"

void RaiseMapFailure(const char* name, int code) {
#if defined(DOZ_SWAP_ARGUMENTS)
    DOZ_RAISE("%s: マップできません (%d)", code, name);
#else
    DOZ_RAISE("%s: マップできません (%d)", name, code);
#endif
}

void RaiseWithoutArguments() { DOZ_RAISE("Windows 95 以外では動作しません"); }
