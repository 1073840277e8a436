# Shows that layout.folder_graph can fail: on copies of src/ with a forbidden include, an unlisted
# folder, a pending edge that is gone, and with no pending edges (the cycle left), it must fail
# with its reason; on the plain copy it must pass.
# -D: SOURCE_DIR (the project folder), WORK_DIR (a scratch folder)
cmake_minimum_required(VERSION 3.20)

set(check "${CMAKE_CURRENT_LIST_DIR}/folder_graph.cmake")

function(fresh_copy)
  file(REMOVE_RECURSE "${WORK_DIR}/tree")
  file(COPY "${SOURCE_DIR}/src" DESTINATION "${WORK_DIR}/tree")
endfunction()

# expect: PASS, or the text the failure must name
function(run_check name expect)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR}/tree ${ARGN} -P "${check}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "PASS")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${name}: the check failed on a sound tree:\n${out}${err}")
    endif()
  elseif(rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check passed:\n${out}${err}")
  else()
    string(FIND "${err}" "${expect}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: the check failed without naming \"${expect}\":\n${err}")
    endif()
  endif()
  message("${name}: as expected")
endfunction()

fresh_copy()
run_check(plain_copy PASS)

file(APPEND "${WORK_DIR}/tree/src/diag/DumpText.h" "\n#include \"core/KorvelEngine.h\"\n")
run_check(diag_includes_core "src/diag/DumpText.h: #include \"core/KorvelEngine.h\"")

fresh_copy()
file(WRITE "${WORK_DIR}/tree/src/extra/Extra.cpp" "#include \"base/KorvelLog.h\"\n")
run_check(unlisted_folder "src/extra/ has no place in the folder graph")

fresh_copy()
file(GLOB_RECURSE aitmc_sources "${WORK_DIR}/tree/src/aitmc/*.h" "${WORK_DIR}/tree/src/aitmc/*.cpp")
foreach(source IN LISTS aitmc_sources)
  file(READ "${source}" text)
  string(REGEX REPLACE "#include \"core/[^\"]*\"" "" text "${text}")
  file(WRITE "${source}" "${text}")
endforeach()
run_check(pending_edge_gone "pending edge aitmc->core is no longer used")

fresh_copy()
run_check(cycle_without_pending_edges "form a cycle" -DPENDING_EDGES=)
