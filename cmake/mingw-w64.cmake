# Cross-building the Windows screen saver on Linux with MinGW-w64 (Debian: g++-mingw-w64-x86-64,
# binutils-mingw-w64-x86-64):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake && cmake --build build-windows
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELLOMAR_MINGW_PREFIX x86_64-w64-mingw32)
# Debian offers the compiler in a -win32 and a -posix flavour; the posix one has std::thread and friends.
find_program(CMAKE_CXX_COMPILER NAMES ${VELLOMAR_MINGW_PREFIX}-g++-posix ${VELLOMAR_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${VELLOMAR_MINGW_PREFIX}-gcc-posix ${VELLOMAR_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VELLOMAR_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${VELLOMAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the C++ runtime, libgcc and winpthread linked in, so that nothing beyond the
# DLLs Windows itself ships is needed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
