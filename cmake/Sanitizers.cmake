# Sanitizer and fuzzing builds, with GCC or clang.
#
#   KORVEL_SANITIZE=ON          AddressSanitizer and UndefinedBehaviorSanitizer on everything
#   KORVEL_SANITIZE_THREAD=ON   ThreadSanitizer on everything (not together with KORVEL_SANITIZE)
#   KORVEL_BUILD_FUZZ=ON        clang only: the library and the host tools instrumented for
#                               libFuzzer, and the fuzz targets of fuzz/
option(KORVEL_SANITIZE_THREAD "Build everything with ThreadSanitizer" OFF)
option(KORVEL_BUILD_FUZZ "Build the libFuzzer targets of fuzz/ (clang)" OFF)

set(KORVEL_IS_CLANG OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(KORVEL_IS_CLANG ON)
endif()

if(KORVEL_SANITIZE AND KORVEL_SANITIZE_THREAD)
  message(FATAL_ERROR "KORVEL_SANITIZE and KORVEL_SANITIZE_THREAD cannot be combined")
endif()
if(KORVEL_BUILD_FUZZ AND NOT KORVEL_IS_CLANG)
  message(FATAL_ERROR "KORVEL_BUILD_FUZZ needs clang (CC=clang CXX=clang++)")
endif()

set(KORVEL_SANITIZER_FLAGS "")
if(KORVEL_SANITIZE)
  set(KORVEL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  if(NOT KORVEL_IS_CLANG)
    # GCC 12 reports false maybe-uninitialized warnings inside libstdc++ (std::regex, std::function)
    # once the sanitizers instrument it; the normal build keeps the warning as an error.
    list(APPEND KORVEL_COMMON_WARNINGS -Wno-error=maybe-uninitialized)
  endif()
elseif(KORVEL_SANITIZE_THREAD)
  set(KORVEL_SANITIZER_FLAGS -fsanitize=thread)
endif()

if(KORVEL_SANITIZER_FLAGS)
  add_compile_options(${KORVEL_SANITIZER_FLAGS} -fno-omit-frame-pointer)
  add_link_options(${KORVEL_SANITIZER_FLAGS})
  if(KORVEL_IS_CLANG)
    # clang links its sanitizer runtime statically into executables only; a shared library finds
    # it in the program that loads it. The libraries are linked with --no-undefined, which these
    # symbols would fail: -z undefs at the very end of each link line lifts it again (a shared
    # runtime instead would have to come first in every program, which libFuzzer's does not).
    string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -Wl,-z,undefs")
    string(APPEND CMAKE_C_STANDARD_LIBRARIES " -Wl,-z,undefs")
  endif()
endif()

if(KORVEL_BUILD_FUZZ)
  # Coverage feedback from every part a target drives; the targets themselves add libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
