// The calling convention of functions that the platform calls back: the
// window procedures and the MIDI completion routine. On Windows the system
// calls them itself, so they use its convention.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#define DOZ_PLATFORM_CALLBACK __stdcall
#else
#define DOZ_PLATFORM_CALLBACK
#endif
