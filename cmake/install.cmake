# Installation of the shared library with its header, a CMake package config
# (find_package(doz2orar) gives doz2orar::doz2orar) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS doz2orar EXPORT doz2orarTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT doz2orarTargets NAMESPACE doz2orar::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/doz2orar)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/doz2orarConfig.cmake.in
  ${PROJECT_BINARY_DIR}/doz2orarConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/doz2orar)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/doz2orarConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/doz2orarConfig.cmake
              ${PROJECT_BINARY_DIR}/doz2orarConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/doz2orar)

# The pkg-config file finds the prefix from its own place, so that the
# installed tree can be moved (or installed with --prefix).
file(RELATIVE_PATH DOZ_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${PROJECT_SOURCE_DIR}/cmake/doz2orar.pc.in ${PROJECT_BINARY_DIR}/doz2orar.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doz2orar.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
