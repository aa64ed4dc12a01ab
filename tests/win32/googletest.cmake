# GoogleTest for the Windows build, compiled from Debian's sources with the
# cross compiler (the packaged libraries are built for the host system).
set(DOZ_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${DOZ_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The win32 thread model of the cross compiler has no std::mutex, which
# GoogleTest's Notification needs; googletest_port supplies one without it.
foreach(library gtest gtest_main gmock gmock_main)
  if(TARGET ${library})
    target_include_directories(${library} BEFORE PUBLIC ${CMAKE_CURRENT_LIST_DIR}/googletest_port)
  endif()
endforeach()

# The names that find_package(GTest) gives in the native build.
foreach(library gtest gtest_main gmock gmock_main)
  if(TARGET ${library} AND NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()

# Test programs go beside doz2orar.dll (see src/exports/windows.cmake).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
