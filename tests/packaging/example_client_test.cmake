# Builds the example camera service (examples/) against a staged install as an integrator would:
# once with find_package and once with pkg-config, the package files being the only thing that
# tells the linker where the libraries are. Runs both, and both again built with the host log's
# DEBUG lines switched on through the installed <hilog/host_log.h>, and checks what each prints.
# -D: BUILD_DIR, STAGE, EXAMPLE_DIR, C_COMPILER, C_FLAGS, SKIP_RUN_REASON (empty: run)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${result}): ${command}\n${out}${err}")
  endif()
  set(run_stdout "${out}" PARENT_SCOPE)
  set(run_stderr "${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${STAGE}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}" --component device)
file(GLOB_RECURSE pc_files "${STAGE}/*/pkgconfig/korvel.pc")
if(NOT pc_files)
  message(FATAL_ERROR "the device install lacks korvel.pc")
endif()
get_filename_component(libdir "${pc_files}" DIRECTORY)
get_filename_component(libdir "${libdir}" DIRECTORY)
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{LIBRARY_PATH})

# find_package: the stage is the only place it may look, and no build RPATH points at the stage.
set(cmake_build "${STAGE}-find-package")
file(REMOVE_RECURSE "${cmake_build}")
run("${CMAKE_COMMAND}" -S "${EXAMPLE_DIR}" -B "${cmake_build}" "-DCMAKE_PREFIX_PATH=${STAGE}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_SKIP_RPATH=ON "-DCMAKE_C_COMPILER=${C_COMPILER}"
    "-DCMAKE_C_FLAGS=${C_FLAGS}")
if(NOT run_stdout MATCHES "Korvel package: ${STAGE}/")
  message(FATAL_ERROR "find_package took Korvel from outside the stage:\n${run_stdout}")
endif()
run("${CMAKE_COMMAND}" --build "${cmake_build}")
# The same with the host log's DEBUG lines switched on through the package's Korvel::hilog.
set(cmake_debug_build "${STAGE}-find-package-debug-log")
file(REMOVE_RECURSE "${cmake_debug_build}")
run("${CMAKE_COMMAND}" -S "${EXAMPLE_DIR}" -B "${cmake_debug_build}" "-DCMAKE_PREFIX_PATH=${STAGE}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_SKIP_RPATH=ON "-DCMAKE_C_COMPILER=${C_COMPILER}"
    "-DCMAKE_C_FLAGS=${C_FLAGS}" -DKORVEL_EXAMPLE_HOST_LOG=ON)
run("${CMAKE_COMMAND}" --build "${cmake_debug_build}")

# pkg-config, with the stage's folder as its only search path; C99 with warnings as errors.
set(ENV{PKG_CONFIG_LIBDIR} "${libdir}/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
run(pkg-config --cflags --libs korvel)
string(STRIP "${run_stdout}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
set(strict -std=c99 -Wall -Wextra -Wpedantic -Werror -O2)
set(pc_build "${STAGE}-pkg-config")
file(MAKE_DIRECTORY "${pc_build}")
run("${C_COMPILER}" ${strict} ${c_flags} "${EXAMPLE_DIR}/camera_service.c" ${pc_flags} -pthread -lm
    -o "${pc_build}/camera_service")
# The host log's controls come with the device component of a host build; -lhilog from korvel.pc.
if(NOT EXISTS "${STAGE}/include/hilog/host_log.h")
  message(FATAL_ERROR "the device install lacks include/hilog/host_log.h")
endif()
run("${C_COMPILER}" ${strict} ${c_flags} -DKORVEL_EXAMPLE_HOST_LOG "${EXAMPLE_DIR}/camera_service.c" ${pc_flags}
    -pthread -lm -o "${pc_build}/camera_service_debug_log")

if(NOT SKIP_RUN_REASON STREQUAL "")
  message("example run skipped: ${SKIP_RUN_REASON}")
  return()
endif()
# A staged prefix is not one of the loader's folders and installed files carry no RUNPATH, so the
# loader is told where libKorvel.so and the log stand-in it needs are, as a system's ld.so.conf would.
set(ENV{LD_LIBRARY_PATH} "${libdir}")
set(done "camera service: both cameras ran, were tone-mapped and torn down")
# A line of the library's log at a level: "... pid tid L D002BA9/KORVEL_V20240307: ...".
set(debug_line " D D002BA9/KORVEL_V20240307: ")
foreach(example IN ITEMS "${cmake_build}/camera_service" "${pc_build}/camera_service")
  run("${example}")
  message("${example}:\n${run_stdout}")
  if(NOT run_stdout MATCHES "${done}")
    message(FATAL_ERROR "${example} did not finish:\n${run_stdout}${run_stderr}")
  endif()
  if(run_stderr MATCHES "${debug_line}")
    message(FATAL_ERROR "${example} logged DEBUG lines without asking for them")
  endif()
endforeach()
foreach(example IN ITEMS "${cmake_debug_build}/camera_service" "${pc_build}/camera_service_debug_log")
  run("${example}")
  if(NOT run_stdout MATCHES "${done}" OR NOT run_stderr MATCHES "${debug_line}[^\n]*Korvel::process yuvframe")
    message(FATAL_ERROR "${example}: HostLogSetMinLevel(3) did not bring the library's DEBUG lines:\n${run_stderr}")
  endif()
  message("${example}: DEBUG lines on stderr")
endforeach()
