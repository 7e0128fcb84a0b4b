# Cross-build the Linux programs for 64-bit ARM with Debian's aarch64-linux-gnu toolchain, against
# the multiarch :arm64 libraries (libpng, Xlib, Xext) installed beside the machine's own. The
# programs and tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VINTRELLA_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VINTRELLA_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VINTRELLA_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VINTRELLA_CROSS_TRIPLET})

# The toolchain's own tree, and the multiarch one: /usr/include and /usr/lib/aarch64-linux-gnu.
set(CMAKE_FIND_ROOT_PATH /usr/${VINTRELLA_CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the :arm64 packages' descriptions only, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VINTRELLA_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# The programs run under user-mode emulation on the machine's multiarch :arm64 runtime, as on an
# arm64 Debian: its loader, libc and libstdc++ from /lib/aarch64-linux-gnu. Not the cross
# toolchain's copies in /usr/aarch64-linux-gnu: its loader would find the multiarch libc of
# another build first, and a child process then hangs after fork.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
