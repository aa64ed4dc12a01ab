# The Windows form of the shared library: doz2orar.dll with the exports of
# doz2orar.def (undecorated __stdcall names at fixed ordinals) and the import
# library libdoz2orar.dll.a for hosts that link against it.
set(DOZ_EXPORTS_DEF ${CMAKE_CURRENT_LIST_DIR}/doz2orar.def)

set_target_properties(doz2orar PROPERTIES
  PREFIX ""
  IMPORT_PREFIX "lib"
  IMPORT_SUFFIX ".dll.a"
  # The DLL lies beside the test programs, where the loader looks first.
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_link_options(doz2orar PRIVATE
  ${DOZ_EXPORTS_DEF}
  -Wl,--kill-at
  -Wl,--no-undefined)
set_property(TARGET doz2orar APPEND PROPERTY LINK_DEPENDS ${DOZ_EXPORTS_DEF})

# With --kill-at the linker's own import library would offer only the plain
# names, which a host compiled with doz2orar.h (calling _Vuv2Open@4) cannot
# link against. dlltool makes one that keeps the decorated symbols and binds
# them to the plain exported names; it replaces the linker's.
if(NOT CMAKE_DLLTOOL)
  find_program(CMAKE_DLLTOOL NAMES ${DOZ_MINGW_TRIPLET}-dlltool dlltool REQUIRED)
endif()
add_custom_command(TARGET doz2orar POST_BUILD
  COMMAND ${CMAKE_DLLTOOL} --kill-at --def ${DOZ_EXPORTS_DEF} --dllname $<TARGET_FILE_NAME:doz2orar>
          --output-lib $<TARGET_LINKER_FILE:doz2orar>
  COMMENT "Import library with the decorated __stdcall symbols"
  VERBATIM)
