# Fails when a folder of src/ includes a library folder it must not rest on: base/ rests on nothing
# of the library, image/ and nnrt/ on base/ alone; aitmc/ on those and diag/ (the dump writers);
# diag/ never on aitmc/; core/ reaches aitmc/ only through the instance interface.
# -D: SOURCE_DIR (the project folder)
cmake_minimum_required(VERSION 3.20)

set(library_folders api base core aitmc diag image nnrt)
set(allowed_base base)
set(allowed_image base image)
set(allowed_nnrt base nnrt)
set(allowed_aitmc base image nnrt diag aitmc)
set(allowed_diag base image nnrt core diag)
set(allowed_core base image nnrt aitmc diag core)
# The only headers of aitmc/ that core/ may include.
set(core_aitmc_headers aitmc/AiTmcInterface.h)

set(violations "")
foreach(folder IN ITEMS base image nnrt aitmc diag core)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" target "${line}")
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      set(bad FALSE)
      if(target IN_LIST library_folders AND NOT target IN_LIST allowed_${folder})
        set(bad TRUE)
      elseif(folder STREQUAL "core" AND target STREQUAL "aitmc" AND NOT header IN_LIST core_aitmc_headers)
        set(bad TRUE)
      endif()
      if(bad)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        string(APPEND violations "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(NOT violations STREQUAL "")
  message(FATAL_ERROR "includes against the folder graph:\n${violations}")
endif()
message("folder graph kept: base/ includes no library folder, image/ and nnrt/ only base/, aitmc/ no core/ "
        "or api/, diag/ no aitmc/ or api/, core/ only the instance interface of aitmc/ and no api/")
