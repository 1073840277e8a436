# Lays out the host device tree: folders, the reference configurations and models from assets/,
# and (from platform/nnx) the runtime library, copied because the loader refuses symlinks.
function(korvel_lay_out_tree root)
  file(MAKE_DIRECTORY "${root}/chip_prod/etc/camera/cnnmodel/korvel" "${root}/vendor/lib64"
       "${root}/data/vendor/camera/img")
endfunction()

if(NOT KORVEL_DEVICE_ROOT STREQUAL "" AND KORVEL_LAY_OUT_DEVICE_ROOT)
  korvel_lay_out_tree("${KORVEL_DEVICE_ROOT}")
  file(GLOB KORVEL_MODEL_ASSETS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/cnnmodel/*")
  set(KORVEL_INSTALLED_ASSETS "")
  foreach(asset IN LISTS KORVEL_MODEL_ASSETS)
    get_filename_component(name "${asset}" NAME)
    set(dest "${KORVEL_DEVICE_ROOT}/chip_prod/etc/camera/cnnmodel/korvel/${name}")
    add_custom_command(OUTPUT "${dest}" COMMAND ${CMAKE_COMMAND} -E copy "${asset}" "${dest}" DEPENDS "${asset}"
                       COMMENT "device tree: ${name}")
    list(APPEND KORVEL_INSTALLED_ASSETS "${dest}")
  endforeach()
  add_custom_target(korvel_device_assets ALL DEPENDS ${KORVEL_INSTALLED_ASSETS})
endif()
korvel_lay_out_tree("${KORVEL_TEST_DEVICE_ROOT}")

# The host install lays the same tree out under PREFIX/KORVEL_INSTALL_TREE_DIR (the prefix itself by
# default): configurations and models here, the runtime stand-in from platform/nnx, an empty dump
# folder, or with KORVEL_INSTALL_DATA_LINK a link to a writable place instead of the data folder
# (a package's tree is read-only). A library built with KORVEL_DEVICE_ROOT equal to that folder
# runs on it.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/cnnmodel/" DESTINATION "${KORVEL_INSTALL_TREE_PREFIX}chip_prod/etc/camera/cnnmodel/korvel"
        COMPONENT host)
if(KORVEL_INSTALL_DATA_LINK STREQUAL "")
  install(DIRECTORY DESTINATION "${KORVEL_INSTALL_TREE_PREFIX}data/vendor/camera/img" COMPONENT host)
else()
  set(korvel_data_link "${PROJECT_BINARY_DIR}/install-links/camera")
  file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/install-links")
  file(CREATE_LINK "${KORVEL_INSTALL_DATA_LINK}" "${korvel_data_link}" SYMBOLIC)
  install(FILES "${korvel_data_link}" DESTINATION "${KORVEL_INSTALL_TREE_PREFIX}data/vendor" COMPONENT host)
endif()
