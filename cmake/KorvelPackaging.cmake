# Workstation packages (CPack, Debian), built by scripts/package.sh:
#   libkorvel     component device: libKorvel.so with the log stand-in, Korvel.h, the CMake package,
#                 korvel.pc
#   korvel-tools  components host and tools: the device tree (host runtime, configurations and
#                 models) under /usr/lib/korvel/device, korvel-sim and korvel-evaluate-models
# The tree's data folder is a link to /var/lib/korvel, and the configuration folder is writable by
# the group korvel for korvel-sim --config; the maintainer scripts make and remove both.
if(TARGET korvel-sim)
  install(TARGETS korvel-sim RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tools)
endif()
if(TARGET evaluate_reference_models)
  # Kept under its build name in a private folder; on PATH under the project's prefix.
  install(TARGETS evaluate_reference_models RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/korvel" COMPONENT tools)
  file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/install-links")
  file(RELATIVE_PATH korvel_evaluate_target "/prefix/${CMAKE_INSTALL_BINDIR}"
       "/prefix/${CMAKE_INSTALL_LIBEXECDIR}/korvel/evaluate_reference_models")
  file(CREATE_LINK "${korvel_evaluate_target}" "${PROJECT_BINARY_DIR}/install-links/korvel-evaluate-models" SYMBOLIC)
  install(FILES "${PROJECT_BINARY_DIR}/install-links/korvel-evaluate-models" DESTINATION "${CMAKE_INSTALL_BINDIR}"
          COMPONENT tools)
endif()

set(KORVEL_PACKAGE_DATA_DIR "/var/lib/korvel")
set(KORVEL_PACKAGE_GROUP "korvel")
set(KORVEL_PACKAGE_CONFIG_DIR "${KORVEL_DEVICE_ROOT}/chip_prod/etc/camera/cnnmodel/korvel")
set(KORVEL_PACKAGING_SCRIPTS "${PROJECT_BINARY_DIR}/packaging")
foreach(script IN ITEMS postinst prerm postrm)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/packaging/${script}.in" "${KORVEL_PACKAGING_SCRIPTS}/${script}" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

set(CPACK_PACKAGE_NAME "korvel")
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "Korvel developers <korvel@localhost>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Local tone-mapping curves for a camera stream")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL device host tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
# Debugging information stays in the build; the packages carry stripped files.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME "libkorvel")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "Local tone-mapping curves for a camera stream: libKorvel.so\n libKorvel.so with its host log stand-in libhilog.so, the C header Korvel.h,\n the CMake package Korvel::Korvel and korvel.pc. It reads its device tree\n from ${KORVEL_DEVICE_ROOT}, which korvel-tools installs.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SUGGESTS "korvel-tools")
set(CPACK_DEBIAN_TOOLKIT_PACKAGE_NAME "korvel-tools")
set(CPACK_DEBIAN_TOOLKIT_DESCRIPTION
    "Workstation tools of the Korvel tone-mapping library\n korvel-sim runs clips, pictures or a built-in scenario through libKorvel.so\n on the host runtime; korvel-evaluate-models evaluates the reference networks.\n The device tree (runtime, configurations, models) is in ${KORVEL_DEVICE_ROOT};\n its data folder is ${KORVEL_PACKAGE_DATA_DIR}. Members of the group ${KORVEL_PACKAGE_GROUP}\n keep the library's state there and may replace configurations (korvel-sim --config).")
set(CPACK_DEBIAN_TOOLKIT_PACKAGE_CONTROL_EXTRA "${KORVEL_PACKAGING_SCRIPTS}/postinst;${KORVEL_PACKAGING_SCRIPTS}/prerm;${KORVEL_PACKAGING_SCRIPTS}/postrm")
set(CPACK_DEBIAN_TOOLKIT_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# korvel-evaluate-models evaluates on these photographs unless given others.
set(CPACK_DEBIAN_TOOLKIT_PACKAGE_RECOMMENDS "mate-backgrounds")
# The maintainer scripts make the group with groupadd (passwd) and the overrides with dpkg-statoverride.
set(CPACK_DEBIAN_TOOLKIT_PACKAGE_DEPENDS "passwd, libkorvel (= ${PROJECT_VERSION})")

include(CPack)
cpack_add_component_group(library)
cpack_add_component_group(toolkit)
cpack_add_component(device GROUP library)
cpack_add_component(host GROUP toolkit)
cpack_add_component(tools GROUP toolkit)
