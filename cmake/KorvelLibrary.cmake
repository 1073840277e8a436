# libKorvel.so. All sources but the paths are compiled once; the paths file is compiled per
# device root, giving the real library (target Korvel) and a copy bound to the tests' device tree.
include(cmake/KorvelSources.cmake)
korvel_library_sources("${PROJECT_SOURCE_DIR}")

# Headers of the library for its own sources and for white-box tests.
add_library(korvel_headers INTERFACE)
target_include_directories(korvel_headers INTERFACE "${PROJECT_SOURCE_DIR}/include" "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(korvel_headers INTERFACE korvel_log korvel_bounds_check ${CMAKE_DL_LIBS})

# The library's own sources also warn on every implicit narrowing (an int16 field filled from a
# wider product wraps silently); a deliberate narrowing is written as a cast.
set(KORVEL_LIBRARY_WARNINGS ${KORVEL_COMMON_WARNINGS} -Wconversion)

add_library(korvel_objects OBJECT ${KORVEL_SOURCES})
target_compile_options(korvel_objects PRIVATE ${KORVEL_LIBRARY_WARNINGS})
target_link_libraries(korvel_objects PUBLIC korvel_headers)

# map: the version script naming what the library exports.
function(korvel_add_library target device_root map)
  add_library(${target} SHARED "${KORVEL_PATHS_SOURCE}" ${ARGN})
  target_compile_definitions(${target} PRIVATE "KORVEL_DEVICE_ROOT=\"${device_root}\"")
  target_compile_options(${target} PRIVATE ${KORVEL_LIBRARY_WARNINGS})
  # In-tree programs also see the library's own headers; an installed consumer sees Korvel.h only.
  target_link_libraries(${target} PRIVATE korvel_objects PUBLIC "$<BUILD_INTERFACE:korvel_headers>")
  target_include_directories(${target} INTERFACE "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
  target_link_options(${target} PRIVATE "-Wl,--version-script=${map}" -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS "${map}")
endfunction()

# The file and its SONAME stay libKorvel.so, the name the camera service loads: no version suffix.
korvel_add_library(Korvel "${KORVEL_DEVICE_ROOT}" "${PROJECT_SOURCE_DIR}/cmake/Korvel.map")
if(KORVEL_BUILD_TESTS)
  korvel_add_library(KorvelTestRoot "${KORVEL_TEST_DEVICE_ROOT}" "${PROJECT_SOURCE_DIR}/cmake/KorvelTestRoot.map"
                     ${KORVEL_TEST_ONLY_SOURCES})
endif()
set_target_properties(Korvel PROPERTIES PUBLIC_HEADER "${PROJECT_SOURCE_DIR}/include/Korvel.h" EXPORT_NAME Korvel)

include(cmake/KorvelInstall.cmake)
