// The Win32 headers, without the ANSI/Unicode selection macros whose names
// are also the names of platform operations (RegisterClass, GetMessage,
// CreateEvent, ...). Code here calls the ANSI functions by their full names.
// Include this instead of <windows.h> wherever a platform interface is seen
// too.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#undef RegisterClass
#undef UnregisterClass
#undef CreateWindowEx
#undef DefWindowProc
#undef SendMessage
#undef PostMessage
#undef PeekMessage
#undef GetMessage
#undef DispatchMessage
#undef CreateEvent
