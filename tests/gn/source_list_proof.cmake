# The source-list check fails when a source is in one build and not the other: on a scratch copy of
# the component, a new source that only CMake picks up, a source dropped from BUILD.gn only, one
# listed in BUILD.gn only, and a new file in the reference folder without its prebuilt target.
# -D: COMPONENT_DIR, STANDIN_DIR, WORK, GN, HOST_CC, HOST_CXX
set(copy "${WORK}/component")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${copy}/assets" "${copy}/cmake")
file(COPY "${COMPONENT_DIR}/src" "${COMPONENT_DIR}/include" DESTINATION "${copy}")
file(COPY "${COMPONENT_DIR}/assets/BUILD.gn" "${COMPONENT_DIR}/assets/cnnmodel" DESTINATION "${copy}/assets")
file(COPY "${COMPONENT_DIR}/BUILD.gn" "${COMPONENT_DIR}/bundle.json" DESTINATION "${copy}")
file(COPY "${COMPONENT_DIR}/cmake/KorvelSources.cmake" DESTINATION "${copy}/cmake")

function(check expect_pass expected_text)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DCOMPONENT_DIR=${copy}" "-DSTANDIN_DIR=${STANDIN_DIR}"
                          "-DROOT=${WORK}/root" "-DGN=${GN}" "-DHOST_CC=${HOST_CC}" "-DHOST_CXX=${HOST_CXX}"
                          -P "${CMAKE_CURRENT_LIST_DIR}/source_list.cmake"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_pass AND NOT result EQUAL 0)
    message(FATAL_ERROR "the unchanged copy fails the check:\n${out}${err}")
  endif()
  if(NOT expect_pass AND result EQUAL 0)
    message(FATAL_ERROR "the check passes although ${expected_text} is in one build only:\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${expected_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check does not name ${expected_text}:\n${out}${err}")
  endif()
  message("${expected_text}: ${out}${err}")
endfunction()

check(ON "library sources: the same")

file(WRITE "${copy}/src/core/OnlyInCMake.cpp" "// picked up by the CMake glob, not listed in BUILD.gn\n")
check(OFF "src/core/OnlyInCMake.cpp")
file(REMOVE "${copy}/src/core/OnlyInCMake.cpp")

file(READ "${copy}/BUILD.gn" build_gn)
string(REPLACE "    \"src/core/CurveFilter.cpp\",\n" "" dropped "${build_gn}")
if(dropped STREQUAL build_gn)
  message(FATAL_ERROR "BUILD.gn no longer lists src/core/CurveFilter.cpp: pick another source for this test")
endif()
file(WRITE "${copy}/BUILD.gn" "${dropped}")
check(OFF "src/core/CurveFilter.cpp")
file(WRITE "${copy}/BUILD.gn" "${build_gn}")

string(REPLACE "    \"src/core/CurveFilter.cpp\",\n" "    \"src/core/CurveFilter.cpp\",\n    \"src/core/OnlyInGn.cpp\",\n" added
               "${build_gn}")
file(WRITE "${copy}/BUILD.gn" "${added}")
check(OFF "src/core/OnlyInGn.cpp")
file(WRITE "${copy}/BUILD.gn" "${build_gn}")

file(WRITE "${copy}/assets/cnnmodel/NetConfigLtmExtra.txt" "netNum 9")
check(OFF "assets/cnnmodel/NetConfigLtmExtra.txt")
