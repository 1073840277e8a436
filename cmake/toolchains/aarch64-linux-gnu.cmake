# Cross build for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu. Libraries come from the
# arm64 builds of Debian's packages installed side by side (dpkg --add-architecture arm64), so no
# separate sysroot is needed; programs run under qemu-aarch64 (Debian's qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Find target libraries and packages only in their arm64 folders, programs on the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
list(APPEND CMAKE_PREFIX_PATH /usr/lib/aarch64-linux-gnu/cmake)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# try_run, CTest and gtest discovery start target programs through the emulator. The arm64 C and
# C++ runtimes are found in Debian's multi-arch folders by the arm64 loader.
find_program(KORVEL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${KORVEL_QEMU_AARCH64}")
