# The sources of libKorvel.so, for the CMake build and for the check that BUILD.gn lists the same.
# korvel_library_sources(ROOT): sets in the caller
#   KORVEL_SOURCES            every library source under ROOT/src but the two below
#   KORVEL_PATHS_SOURCE       the fixed paths, compiled once per device root
#   KORVEL_TEST_ONLY_SOURCES  byte-by-byte references of the fast unpacks: only the tests' copy
macro(korvel_library_sources root)
  # A new source re-runs the configuration; a script (the GN check) just globs.
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB_RECURSE KORVEL_SOURCES "${root}/src/*.cpp")
  else()
    file(GLOB_RECURSE KORVEL_SOURCES CONFIGURE_DEPENDS "${root}/src/*.cpp")
  endif()
  set(KORVEL_PATHS_SOURCE "${root}/src/base/KorvelPaths.cpp")
  set(KORVEL_TEST_ONLY_SOURCES "${root}/src/image/Yuv10BitUnpackReference.cpp")
  list(REMOVE_ITEM KORVEL_SOURCES "${KORVEL_PATHS_SOURCE}" ${KORVEL_TEST_ONLY_SOURCES})
endmacro()
