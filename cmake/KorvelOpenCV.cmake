# OpenCV for the host runtime, the host tools, benchmarks and tests; never for libKorvel.so.
# Debian ships no OpenCVConfig.cmake for these packages, so each module is found here once and
# offered as the interface target korvel_opencv_MODULE (headers as system headers, the library).
# A module that is not installed leaves no target: korvel_require_opencv fails the configuration
# for a part that cannot do without it, and an optional part tests if(TARGET ...).
set(KORVEL_OPENCV_MODULES core dnn imgproc imgcodecs videoio photo)
find_path(KORVEL_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
foreach(module IN LISTS KORVEL_OPENCV_MODULES)
  find_library(KORVEL_OPENCV_${module}_LIBRARY opencv_${module})
  if(KORVEL_OPENCV_INCLUDE_DIR AND KORVEL_OPENCV_${module}_LIBRARY)
    add_library(korvel_opencv_${module} INTERFACE)
    target_include_directories(korvel_opencv_${module} SYSTEM INTERFACE "${KORVEL_OPENCV_INCLUDE_DIR}")
    target_link_libraries(korvel_opencv_${module} INTERFACE "${KORVEL_OPENCV_${module}_LIBRARY}")
  endif()
endforeach()

# korvel_require_opencv(WHAT MODULE...): WHAT cannot be built without these modules.
function(korvel_require_opencv what)
  foreach(module IN LISTS ARGN)
    if(NOT TARGET korvel_opencv_${module})
      message(FATAL_ERROR "${what} needs OpenCV's ${module} module (scripts/setup.sh installs it)")
    endif()
  endforeach()
endfunction()
