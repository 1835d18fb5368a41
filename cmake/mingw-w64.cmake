# Cross-compiles Trelvane for 64-bit Windows with Debian's mingw-w64 (the
# POSIX-threads GCC, for C++20 threads and std::filesystem), every program
# linked statically so that it runs on a bare Windows 10 or later:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(trelvane_mingw x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${trelvane_mingw}-gcc-posix ${trelvane_mingw}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${trelvane_mingw}-g++-posix ${trelvane_mingw}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${trelvane_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${trelvane_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
