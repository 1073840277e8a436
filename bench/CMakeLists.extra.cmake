# The unpack benchmark compares with libyuv (benchmark only; the library never links it).
find_library(KORVEL_LIBYUV yuv REQUIRED)
find_path(KORVEL_LIBYUV_INCLUDE libyuv.h REQUIRED)
target_include_directories(unpack_bench PRIVATE "${KORVEL_LIBYUV_INCLUDE}")
target_link_libraries(unpack_bench PRIVATE "${KORVEL_LIBYUV}")
