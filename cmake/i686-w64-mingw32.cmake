# Cross-build for 32-bit Windows with Debian's MinGW-w64 (posix threading model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VINTRELLA_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VINTRELLA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VINTRELLA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VINTRELLA_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${VINTRELLA_MINGW_PREFIX}-objdump)
set(CMAKE_OBJCOPY ${VINTRELLA_MINGW_PREFIX}-objcopy)

set(CMAKE_FIND_ROOT_PATH /usr/${VINTRELLA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles in SSE registers, as on x86-64, so that a double is a double on every build; the
# extended-precision arithmetic is plain integers and needs no x87.
# Each function in its own section, so that the linker drops what nothing calls. Not each datum:
# for PE, GCC then puts zero-initialized objects into .data$ sections instead of .bss, and the
# sine table filled at first use would take its size of the file.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -ffunction-sections")

# One self-contained executable: the compiler runtime and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--gc-sections")

# Windows programs run under Wine in the project's private prefix.
get_filename_component(_vintrella_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_vintrella_root}/scripts/wine-run")
