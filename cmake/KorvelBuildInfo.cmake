# korvel_build_info: an INTERFACE target whose consumers include "KorvelBuildInfo.h" with
# KORVEL_VERSION_TEXT (the project version) and KORVEL_COMMIT_TEXT (the git commit of the source
# tree, "unknown" outside a checkout). The header is refreshed on every build, but rewritten only
# when its text changes, so a new HEAD recompiles only the files that include it.
set(KORVEL_BUILD_INFO_DIR "${PROJECT_BINARY_DIR}/generated/build-info")
set(KORVEL_BUILD_INFO_HEADER "${KORVEL_BUILD_INFO_DIR}/KorvelBuildInfo.h")
find_package(Git QUIET)
set(korvel_build_info_command
    "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DGIT=${GIT_EXECUTABLE}"
    "-DVERSION=${PROJECT_VERSION}" "-DTEMPLATE=${PROJECT_SOURCE_DIR}/cmake/KorvelBuildInfo.h.in"
    "-DOUTPUT=${KORVEL_BUILD_INFO_HEADER}" -P "${PROJECT_SOURCE_DIR}/cmake/GenerateBuildInfo.cmake")
# At configure time as well, so that the header exists before the first build needs it.
execute_process(COMMAND ${korvel_build_info_command} RESULT_VARIABLE korvel_build_info_result)
if(NOT korvel_build_info_result EQUAL 0)
  message(FATAL_ERROR "cannot write ${KORVEL_BUILD_INFO_HEADER}")
endif()
add_custom_target(korvel_build_info_header COMMAND ${korvel_build_info_command} BYPRODUCTS "${KORVEL_BUILD_INFO_HEADER}"
                  COMMENT "build info: version and commit" VERBATIM)
add_library(korvel_build_info INTERFACE)
target_include_directories(korvel_build_info INTERFACE "${KORVEL_BUILD_INFO_DIR}")
add_dependencies(korvel_build_info korvel_build_info_header)
