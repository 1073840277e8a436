# Installs the device component alone into a staging prefix, checks that no installed ELF file
# carries a RUNPATH or RPATH, builds the C consumer against the stage twice (find_package,
# pkg-config) with nothing but the package files to tell the linker where the libraries are, and
# runs both builds, each creating and destroying a handle. Then adds the host component and checks
# its device tree.
# -D: BUILD_DIR, STAGE, CONSUMER_DIR, C_COMPILER, C_FLAGS, READELF, SKIP_RUN_REASON (empty: run)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${result}): ${command}\n${out}${err}")
  endif()
  set(run_output "${out}${err}" PARENT_SCOPE)
endfunction()

function(check_no_search_path)
  file(GLOB_RECURSE libraries "${STAGE}/*.so")
  foreach(library IN LISTS libraries)
    run("${READELF}" -d "${library}")
    if(run_output MATCHES "(RUNPATH|RPATH)[^\n]*")
      message(FATAL_ERROR "installed ${library} keeps a search path: ${CMAKE_MATCH_0}")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE "${STAGE}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}" --component device)
file(GLOB_RECURSE installed_libraries "${STAGE}/*.so")
file(GLOB_RECURSE pc_files "${STAGE}/*/korvel.pc")
file(GLOB_RECURSE config_files "${STAGE}/*/KorvelConfigVersion.cmake")
if(NOT EXISTS "${STAGE}/include/Korvel.h" OR NOT installed_libraries MATCHES "/libKorvel\\.so" OR NOT pc_files
   OR NOT config_files)
  message(FATAL_ERROR "the device install lacks Korvel.h, libKorvel.so, korvel.pc or KorvelConfigVersion.cmake: "
                      "${installed_libraries}")
endif()
check_no_search_path()
get_filename_component(libdir "${pc_files}" DIRECTORY)
get_filename_component(libdir "${libdir}" DIRECTORY)
# Nothing but the package files may tell the linker where libKorvel.so and what it needs are.
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{LIBRARY_PATH})

# find_package, the stage being the only place it may look.
set(cmake_build "${STAGE}-find-package")
file(REMOVE_RECURSE "${cmake_build}")
# No build RPATH either: CMake would otherwise point the linker at the stage's library folder.
run("${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${cmake_build}" "-DCMAKE_PREFIX_PATH=${STAGE}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_SKIP_RPATH=ON "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_C_FLAGS=${C_FLAGS}")
if(NOT run_output MATCHES "Korvel package: ${STAGE}/")
  message(FATAL_ERROR "find_package took Korvel from outside the stage:\n${run_output}")
endif()
run("${CMAKE_COMMAND}" --build "${cmake_build}")

# pkg-config, with the stage's folder as its only search path.
set(ENV{PKG_CONFIG_LIBDIR} "${libdir}/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
run(pkg-config --cflags --libs korvel)
string(STRIP "${run_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
set(pc_build "${STAGE}-pkg-config")
file(MAKE_DIRECTORY "${pc_build}")
run("${C_COMPILER}" ${c_flags} "${CONSUMER_DIR}/consumer.c" ${pc_flags} -o "${pc_build}/consumer")

# The host component adds the runtime stand-in and the device tree.
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}" --component host)
foreach(expected IN ITEMS chip_prod/etc/camera/cnnmodel/korvel/NetConfigLtmAiOff.txt data/vendor/camera/img)
  if(NOT EXISTS "${STAGE}/${expected}")
    message(FATAL_ERROR "the host install lacks ${expected}")
  endif()
endforeach()
check_no_search_path()

if(NOT SKIP_RUN_REASON STREQUAL "")
  message("consumer run skipped: ${SKIP_RUN_REASON}")
  return()
endif()
# The installed library has no RUNPATH: the loader finds it and the log stand-in beside it as a
# system's would find them in its library folder.
set(ENV{LD_LIBRARY_PATH} "${libdir}")
foreach(consumer IN ITEMS "${cmake_build}/consumer" "${pc_build}/consumer")
  run("${consumer}")
  message("${consumer}: ${run_output}")
endforeach()
