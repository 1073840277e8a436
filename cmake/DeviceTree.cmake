# Lays out the host device tree: folders, the reference configurations and models from assets/,
# and (from platform/nnx) the runtime library, copied because the loader refuses symlinks.
function(korvel_lay_out_tree root)
  file(MAKE_DIRECTORY "${root}/chip_prod/etc/camera/cnnmodel/korvel" "${root}/vendor/lib64"
       "${root}/data/vendor/camera/img")
endfunction()

if(NOT KORVEL_DEVICE_ROOT STREQUAL "")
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

# The host install lays the same tree out under its prefix: configurations and models here, the
# runtime stand-in from platform/nnx, an empty dump folder. A library built with KORVEL_DEVICE_ROOT
# equal to that prefix runs on it.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/cnnmodel/" DESTINATION chip_prod/etc/camera/cnnmodel/korvel
        COMPONENT host)
install(DIRECTORY DESTINATION data/vendor/camera/img COMPONENT host)
