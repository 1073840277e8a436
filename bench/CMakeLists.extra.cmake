# The unpack benchmark compares with libyuv (benchmark only; the library never links it).
find_library(KORVEL_LIBYUV yuv REQUIRED)
find_path(KORVEL_LIBYUV_INCLUDE libyuv.h REQUIRED)
target_include_directories(unpack_bench PRIVATE "${KORVEL_LIBYUV_INCLUDE}")
target_link_libraries(unpack_bench PRIVATE "${KORVEL_LIBYUV}")
# The networks benchmark times the host runtime's pre-processing emulation and its DNN forward on
# their own: it builds those sources of the runtime in beside the library.
if(TARGET nnx)
  set(bench_runtime_sources "${PROJECT_SOURCE_DIR}/platform/nnx/src/AippImage.cpp"
                            "${PROJECT_SOURCE_DIR}/platform/nnx/src/AippParallel.cpp"
                            "${PROJECT_SOURCE_DIR}/platform/nnx/src/OnnxSignature.cpp"
                            "${CMAKE_CURRENT_SOURCE_DIR}/HostPreprocessing.cpp"
                            "${CMAKE_CURRENT_SOURCE_DIR}/DnnForward.cpp")
  target_sources(networks_bench PRIVATE ${bench_runtime_sources})
  set_source_files_properties(${bench_runtime_sources} PROPERTIES
                              INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/platform/nnx/src;${PROJECT_SOURCE_DIR}/platform/nnx/include")
  set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/DnnForward.cpp" PROPERTIES
                              COMPILE_DEFINITIONS "KORVEL_BENCH_MODEL_DIR=\"${PROJECT_SOURCE_DIR}/assets/cnnmodel\"")
  target_link_libraries(networks_bench PRIVATE korvel_opencv_dnn korvel_opencv_core)
endif()
