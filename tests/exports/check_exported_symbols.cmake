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
set(expected DibBeginPaint DibClose DibEndPaint DibOpen DibPaint DibSize
    DozWindowCreate DozWindowDestroy DozWindowGetDC DozWindowGetPicture DozWindowReleaseDC
    PalChangePalette Vuv2Close Vuv2Extract Vuv2FreeElement Vuv2GetElement Vuv2GetErrorText Vuv2GetSize Vuv2Open)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported: ${found}\nexpected: ${expected}")
endif()
message(STATUS "exports: ${found}")
