# What libKorvel.so links besides the C and C++ libraries: the bounds-checked memory functions
# (korvel_bounds_check) and the platform log (korvel_log).

add_library(korvel_bounds_check INTERFACE)
if(KORVEL_BOUNDS_CHECK STREQUAL "safec")
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SAFEC REQUIRED IMPORTED_TARGET libsafec)
  target_link_libraries(korvel_bounds_check INTERFACE PkgConfig::SAFEC)
elseif(KORVEL_BOUNDS_CHECK STREQUAL "boundscheck")
  find_path(KORVEL_BOUNDSCHECK_INCLUDE_DIR securec.h)
  find_library(KORVEL_BOUNDSCHECK_LIBRARY boundscheck)
  if(NOT KORVEL_BOUNDSCHECK_INCLUDE_DIR OR NOT KORVEL_BOUNDSCHECK_LIBRARY)
    message(FATAL_ERROR "KORVEL_BOUNDS_CHECK=boundscheck: securec.h or libboundscheck not found; "
                        "set KORVEL_BOUNDSCHECK_INCLUDE_DIR and KORVEL_BOUNDSCHECK_LIBRARY")
  endif()
  target_include_directories(korvel_bounds_check INTERFACE "${KORVEL_BOUNDSCHECK_INCLUDE_DIR}")
  target_link_libraries(korvel_bounds_check INTERFACE "${KORVEL_BOUNDSCHECK_LIBRARY}")
  target_compile_definitions(korvel_bounds_check INTERFACE KORVEL_USE_BOUNDSCHECK)
else()
  message(FATAL_ERROR "KORVEL_BOUNDS_CHECK must be safec or boundscheck, not '${KORVEL_BOUNDS_CHECK}'")
endif()

add_library(korvel_log INTERFACE)
if(KORVEL_LOG_LIBRARY STREQUAL "")
  # The host stand-in from platform/hilog.
  target_link_libraries(korvel_log INTERFACE hilog)
else()
  if(KORVEL_LOG_INCLUDE_DIR STREQUAL "" OR NOT EXISTS "${KORVEL_LOG_INCLUDE_DIR}/hilog/log.h")
    message(FATAL_ERROR "KORVEL_LOG_INCLUDE_DIR must name the folder that holds hilog/log.h of KORVEL_LOG_LIBRARY")
  endif()
  # Tests, tools and benchmarks capture and filter lines through the stand-in's host controls.
  foreach(host_part IN ITEMS KORVEL_BUILD_TESTS KORVEL_BUILD_TOOLS KORVEL_BUILD_BENCH)
    if(${host_part})
      message(FATAL_ERROR "KORVEL_LOG_LIBRARY builds the library for the device: set ${host_part}=OFF")
    endif()
  endforeach()
  target_include_directories(korvel_log INTERFACE "${KORVEL_LOG_INCLUDE_DIR}")
  target_link_libraries(korvel_log INTERFACE "${KORVEL_LOG_LIBRARY}")
endif()
