# Runs a unit-test program with the GN-built library loaded in place of the tests' copy it was
# linked against (the program's RUNPATH gives way to LD_LIBRARY_PATH), after checking that the
# loader really resolves it so.
# -D: TEST_PROGRAM, LIB_DIR (libKorvelTestRoot.so and libhilog.so, links to the GN builds), FILTER
set(ENV{LD_LIBRARY_PATH} "${LIB_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LD_TRACE_LOADED_OBJECTS=1 "${TEST_PROGRAM}" OUTPUT_VARIABLE loaded
                RESULT_VARIABLE result)
if(NOT loaded MATCHES "libKorvelTestRoot\\.so")
  message("gn unit run skipped: ${TEST_PROGRAM} does not load the library")
  return()
endif()
foreach(library IN ITEMS libKorvelTestRoot.so libhilog.so)
  if(NOT loaded MATCHES "${library} => ${LIB_DIR}/${library}")
    message(FATAL_ERROR "${TEST_PROGRAM} does not load ${LIB_DIR}/${library}:\n${loaded}")
  endif()
endforeach()
execute_process(COMMAND "${TEST_PROGRAM}" "--gtest_filter=${FILTER}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} failed against the GN library (${result})")
endif()
