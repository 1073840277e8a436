# Lays out the host device tree: folders, the reference configurations and models from assets/,
# and (from platform/nnx) the runtime library, copied because the loader refuses symlinks.
function(korvel_lay_out_tree root)
  file(MAKE_DIRECTORY "${root}/chip_prod/etc/camera/cnnmodel/korvel" "${root}/vendor/lib64"
       "${root}/data/vendor/camera/img")
endfunction()

# korvel_copy_model_assets(ROOT COMMENT OUT): build rules that copy every configuration and model
# of assets/cnnmodel into ROOT's model folder; OUT receives the copies, for a target to depend on.
# Call it in the folder of that target.
function(korvel_copy_model_assets root comment out)
  file(GLOB assets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/cnnmodel/*")
  set(copies "")
  foreach(asset IN LISTS assets)
    get_filename_component(name "${asset}" NAME)
    set(dest "${root}/chip_prod/etc/camera/cnnmodel/korvel/${name}")
    add_custom_command(OUTPUT "${dest}" COMMAND ${CMAKE_COMMAND} -E copy "${asset}" "${dest}" DEPENDS "${asset}"
                       COMMENT "${comment}: ${name}")
    list(APPEND copies "${dest}")
  endforeach()
  set(${out} "${copies}" PARENT_SCOPE)
endfunction()

if(NOT KORVEL_DEVICE_ROOT STREQUAL "" AND KORVEL_LAY_OUT_DEVICE_ROOT)
  korvel_lay_out_tree("${KORVEL_DEVICE_ROOT}")
  korvel_copy_model_assets("${KORVEL_DEVICE_ROOT}" "device tree" KORVEL_INSTALLED_ASSETS)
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
