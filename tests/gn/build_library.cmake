# Builds the GN tree made by gn.generate with ninja and checks what the templates installed: the
# library in the chipset image's lib64, the configurations and models where the library opens them.
# -D: ROOT, NINJA, JOBS, COMPONENT_DIR
string(TIMESTAMP start "%s")
execute_process(COMMAND "${NINJA}" -C "${ROOT}/out" -j ${JOBS} RESULT_VARIABLE result OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
string(TIMESTAMP end "%s")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja failed (${result}):\n${out}${err}")
endif()
math(EXPR seconds "${end} - ${start}")
message("ninja: ${seconds} s")

set(images "${ROOT}/out/images")
# The library opens /chip_prod/etc/camera/cnnmodel/korvel/ (src/base/KorvelPaths.cpp); the camera
# service loads /vendor/lib64/libKorvel.so.
file(GLOB cnnmodel RELATIVE "${COMPONENT_DIR}/assets/cnnmodel" "${COMPONENT_DIR}/assets/cnnmodel/*")
foreach(file IN LISTS cnnmodel)
  if(NOT EXISTS "${images}/chip_prod/etc/camera/cnnmodel/korvel/${file}")
    message(FATAL_ERROR "the chip_prod image lacks etc/camera/cnnmodel/korvel/${file}")
  endif()
endforeach()
if(NOT EXISTS "${images}/vendor/lib64/libKorvel.so")
  message(FATAL_ERROR "the chipset image lacks lib64/libKorvel.so")
endif()
execute_process(COMMAND readelf -d "${ROOT}/out/libKorvel.so" OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "Library soname: \\[libKorvel\\.so\\]")
  message(FATAL_ERROR "the GN library's SONAME is not libKorvel.so:\n${dynamic}")
endif()
