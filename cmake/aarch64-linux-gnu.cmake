# Cross build for arm64 (aarch64) with Debian's cross compiler
# (g++-aarch64-linux-gnu) and the arm64 libraries unpacked by
# packaging/arm64_sysroot.sh. The tests run under qemu-aarch64.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DVELTRANO_ARM64_SYSROOT=<folder>/root
#         -DVELTRANO_GAME_FILES_FROM=<native build> ...

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The toolchain file is read again for every try-compile: the sysroot goes
# along through the environment.
if(VELTRANO_ARM64_SYSROOT)
  set(ENV{VELTRANO_ARM64_SYSROOT} "${VELTRANO_ARM64_SYSROOT}")
else()
  set(VELTRANO_ARM64_SYSROOT "$ENV{VELTRANO_ARM64_SYSROOT}")
endif()
if(NOT IS_DIRECTORY "${VELTRANO_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "VELTRANO_ARM64_SYSROOT (${VELTRANO_ARM64_SYSROOT}) holds no arm64 libraries: "
                      "make it with packaging/arm64_sysroot.sh")
endif()
set(sysroot "${VELTRANO_ARM64_SYSROOT}")

# The C library and the C++ runtime are the cross compiler's own; the other
# libraries and their headers come from the unpacked arm64 packages.
set(CMAKE_CXX_FLAGS_INIT "-isystem ${sysroot}/usr/include")
set(CMAKE_C_FLAGS_INIT "-isystem ${sysroot}/usr/include")
foreach(dir ${sysroot}/usr/lib/aarch64-linux-gnu ${sysroot}/lib/aarch64-linux-gnu)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -L${dir} -Wl,-rpath-link,${dir}")
endforeach()

set(CMAKE_FIND_ROOT_PATH ${sysroot} /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)   # the build's own tools (dat, pkg-config) run here
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)     # GoogleTest, built for arm64 into a prefix of the build's

# pkg-config reads the arm64 packages' .pc files and puts their paths under the sysroot.
set(ENV{PKG_CONFIG_LIBDIR} "${sysroot}/usr/lib/aarch64-linux-gnu/pkgconfig:${sysroot}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${sysroot}")
set(ENV{PKG_CONFIG_PATH} "")

# Test programs run under user-mode emulation, with the arm64 libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${sysroot})
