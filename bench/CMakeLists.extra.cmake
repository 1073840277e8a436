# The unpack benchmark compares with libyuv (benchmark only; the library never links it).
find_library(KORVEL_LIBYUV yuv REQUIRED)
find_path(KORVEL_LIBYUV_INCLUDE libyuv.h REQUIRED)
target_include_directories(unpack_bench PRIVATE "${KORVEL_LIBYUV_INCLUDE}")
target_link_libraries(unpack_bench PRIVATE "${KORVEL_LIBYUV}")
# The networks benchmark times the host runtime's pre-processing emulation on its own: it builds
# that one source of the runtime in (no OpenCV needed) beside the library.
if(TARGET nnx)
  target_sources(networks_bench PRIVATE "${PROJECT_SOURCE_DIR}/platform/nnx/src/AippImage.cpp"
                                        "${CMAKE_CURRENT_SOURCE_DIR}/HostPreprocessing.cpp")
  set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/HostPreprocessing.cpp"
                              "${PROJECT_SOURCE_DIR}/platform/nnx/src/AippImage.cpp" PROPERTIES
                              INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/platform/nnx/src;${PROJECT_SOURCE_DIR}/platform/nnx/include")
endif()
