# libKorvel.so. All sources but the paths are compiled once; the paths file is compiled per
# device root, giving the real library (target Korvel) and a copy bound to the tests' device tree.
file(GLOB_RECURSE KORVEL_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/*.cpp")
list(REMOVE_ITEM KORVEL_SOURCES "${PROJECT_SOURCE_DIR}/src/core/KorvelPaths.cpp")

# Headers of the library for its own sources and for white-box tests.
add_library(korvel_headers INTERFACE)
target_include_directories(korvel_headers INTERFACE "${PROJECT_SOURCE_DIR}/include" "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(korvel_headers INTERFACE hilog PkgConfig::SAFEC ${CMAKE_DL_LIBS})

add_library(korvel_objects OBJECT ${KORVEL_SOURCES})
target_compile_options(korvel_objects PRIVATE ${KORVEL_COMMON_WARNINGS})
target_link_libraries(korvel_objects PUBLIC korvel_headers)

function(korvel_add_library target device_root)
  add_library(${target} SHARED "${PROJECT_SOURCE_DIR}/src/core/KorvelPaths.cpp")
  target_compile_definitions(${target} PRIVATE "KORVEL_DEVICE_ROOT=\"${device_root}\"")
  target_compile_options(${target} PRIVATE ${KORVEL_COMMON_WARNINGS})
  target_link_libraries(${target} PRIVATE korvel_objects PUBLIC korvel_headers)
  target_link_options(${target} PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/Korvel.map" -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/Korvel.map")
endfunction()

korvel_add_library(Korvel "${KORVEL_DEVICE_ROOT}")
korvel_add_library(KorvelTestRoot "${KORVEL_TEST_DEVICE_ROOT}")
