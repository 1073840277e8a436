# Install rules. Component device: libKorvel.so, Korvel.h, the CMake package (Korvel::Korvel) and
# korvel.pc, and in a host build the log stand-in libhilog.so that libKorvel.so needs (platform/),
# with korvel-hilog.pc. Component host (platform/, DeviceTree.cmake): the runtime stand-in and the
# device tree.
# Installed files carry no RUNPATH: the build-tree one is dropped on install.
include(CMakePackageConfigHelpers)

set(KORVEL_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Korvel")
install(TARGETS Korvel EXPORT KorvelTargets
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT device
        PUBLIC_HEADER DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT device)
install(EXPORT KorvelTargets NAMESPACE Korvel:: DESTINATION "${KORVEL_CMAKE_PACKAGE_DIR}" COMPONENT device)

# A consumer's linker must find what libKorvel.so itself needs; the host log stand-in is installed
# beside the library, and the package and korvel.pc say so.
if(TARGET hilog)
  set(KORVEL_HOST_LOG ON)
  set(KORVEL_PC_REQUIRES "Requires: korvel-hilog")
else()
  set(KORVEL_HOST_LOG OFF)
  set(KORVEL_PC_REQUIRES "")
endif()
set(KORVEL_PACKAGE_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/KorvelConfig.cmake.in"
                              "${PROJECT_BINARY_DIR}/KorvelConfig.cmake"
                              INSTALL_DESTINATION "${KORVEL_CMAKE_PACKAGE_DIR}" PATH_VARS KORVEL_PACKAGE_LIBDIR)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/KorvelConfigVersion.cmake"
                                 VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/KorvelConfig.cmake" "${PROJECT_BINARY_DIR}/KorvelConfigVersion.cmake"
        DESTINATION "${KORVEL_CMAKE_PACKAGE_DIR}" COMPONENT device)

# korvel.pc finds its prefix from its own folder, so a staged or moved install works as well.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(KORVEL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(KORVEL_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH KORVEL_PC_UP "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" KORVEL_PC_UP "${KORVEL_PC_UP}")
  set(KORVEL_PC_PREFIX "\${pcfiledir}/${KORVEL_PC_UP}")
  set(KORVEL_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(KORVEL_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(KORVEL_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file("${PROJECT_SOURCE_DIR}/cmake/korvel.pc.in" "${PROJECT_BINARY_DIR}/korvel.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/korvel.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT device)
if(KORVEL_HOST_LOG)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/korvel-hilog.pc.in" "${PROJECT_BINARY_DIR}/korvel-hilog.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/korvel-hilog.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
          COMPONENT device)
endif()
