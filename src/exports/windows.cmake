# The Windows form of the shared library: doz2orar.dll with the exports of
# doz2orar.def (undecorated __stdcall names at fixed ordinals) and the import
# library libdoz2orar.dll.a for hosts that link against it.
set(DOZ_EXPORTS_DEF ${CMAKE_CURRENT_LIST_DIR}/doz2orar.def)

set_target_properties(doz2orar PROPERTIES
  PREFIX ""
  IMPORT_PREFIX "lib"
  IMPORT_SUFFIX ".dll.a")
target_link_options(doz2orar PRIVATE
  ${DOZ_EXPORTS_DEF}
  -Wl,--kill-at
  -Wl,--no-undefined)
set_property(TARGET doz2orar APPEND PROPERTY LINK_DEPENDS ${DOZ_EXPORTS_DEF})

# The DLL lies beside the test programs, where the loader looks first.
set_target_properties(doz2orar PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
