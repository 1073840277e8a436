# Fails when a folder of src/ includes a library folder it must not rest on: base/ rests on nothing
# of the library, image/ and nnrt/ on base/ alone; the other folders may use each other.
# -D: SOURCE_DIR (the project folder)
cmake_minimum_required(VERSION 3.20)

set(library_folders api base core aitmc diag image nnrt)
set(allowed_base base)
set(allowed_image base image)
set(allowed_nnrt base nnrt)

set(violations "")
foreach(folder IN ITEMS base image nnrt)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" target "${line}")
      if(target IN_LIST library_folders AND NOT target IN_LIST allowed_${folder})
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        string(APPEND violations "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(NOT violations STREQUAL "")
  message(FATAL_ERROR "includes against the folder graph (base/ <- image/, nnrt/ <- the rest):\n${violations}")
endif()
message("folder graph kept: base/ includes no library folder, image/ and nnrt/ only base/")
