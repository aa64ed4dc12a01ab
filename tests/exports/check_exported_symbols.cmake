# Fails unless the shared library's dynamic symbols defined by it are exactly
# its exported functions.
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* +[A-Za-z] +" "" name "${line}")
  string(REGEX REPLACE "@.*$" "" name "${name}")
  if(NOT name MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
    list(APPEND found "${name}")
  endif()
endforeach()
list(SORT found)
set(expected DibBeginPaint DibClose DibEndPaint DibOpen DibPaint DibSize PalChangePalette Vuv2Close
    Vuv2Extract Vuv2FreeElement Vuv2GetElement Vuv2GetErrorText Vuv2GetSize Vuv2Open doz_BeginPaint doz_BitBlt
    doz_ChooseDisplay doz_ClientToScreen doz_CreateCompatibleDC doz_CreateDIBSection
    doz_CreateDIBitmap doz_CreatePalette doz_CreateWindowExA doz_DefWindowProcA doz_DeleteDC
    doz_DeleteObject doz_DestroyWindow doz_DispatchMessageA doz_EndPaint doz_GdiFlush doz_GetClientRect
    doz_GetCurrentObject doz_GetDC doz_GetDIBits doz_GetDeviceCaps doz_GetMessageA
    doz_GetNearestPaletteIndex doz_GetObjectType doz_GetPaletteEntries doz_GetParent doz_GetPixel
    doz_GetStockObject doz_GetSystemPaletteEntries doz_GetUpdateRect doz_GetWindowPicture
    doz_GetWindowRect doz_InvalidateRect doz_IsWindow doz_PeekMessageA doz_PostMessageA
    doz_PostQuitMessage doz_RealizePalette doz_RedrawWindow doz_RegisterClassA doz_ReleaseDC
    doz_ScreenToClient doz_SelectObject doz_SelectPalette doz_SendMessageA doz_SetDIBitsToDevice
    doz_SetWindowPos doz_ShowWindow doz_TranslateMessage doz_UnrealizeObject doz_UnregisterClassA
    doz_ValidateRect)
# The native sound output's own calls.
list(APPEND expected doz_ChooseSoundFont doz_ChooseSoundOutput doz_FinishSoundOutput doz_GetRecordedSound)
# The audio families.
list(APPEND expected MidiClose MidiEnable MidiIsEnabled MidiIsPlaying MidiLoad MidiOpen MidiPlay
     MidiStop WaveClose WaveEnable WaveIsEnabled WaveIsPlaying WaveOpen WavePlay WaveStop WaveWait)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported: ${found}\nexpected: ${expected}")
endif()
message(STATUS "exports: ${found}")
