# Cross build for 32-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-i686).
#
# Thread model (DOZ_MINGW_THREADS): "win32" by default. That flavour of GCC 12
# has no std::mutex or std::thread (the library uses its own critical-section
# mutex, src/frame/mutex.h), but needs only functions that the Windows 95
# family offers. The "posix" flavour implements them over winpthreads, which
# imports GetTickCount64 and AddVectoredExceptionHandler, so a "posix" DLL
# loads under Wine and on Vista or later only.
# Everything is linked statically (libgcc, libstdc++), so the DLL and the test
# programs need nothing beside them but system DLLs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(DOZ_MINGW_TRIPLET i686-w64-mingw32)
if(NOT DEFINED DOZ_MINGW_THREADS)
  set(DOZ_MINGW_THREADS win32)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DOZ_MINGW_THREADS)
set(CMAKE_C_COMPILER ${DOZ_MINGW_TRIPLET}-gcc-${DOZ_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${DOZ_MINGW_TRIPLET}-g++-${DOZ_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${DOZ_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${DOZ_MINGW_TRIPLET}-dlltool)
set(CMAKE_AR ${DOZ_MINGW_TRIPLET}-gcc-ar-${DOZ_MINGW_THREADS} CACHE FILEPATH "")
set(CMAKE_RANLIB ${DOZ_MINGW_TRIPLET}-gcc-ranlib-${DOZ_MINGW_THREADS} CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${DOZ_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static C and C++ runtimes for every executable and DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine.
find_program(DOZ_WINE wine)
if(DOZ_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DOZ_WINE})
endif()
