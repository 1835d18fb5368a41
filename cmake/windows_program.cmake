# The Windows build beside this one, for the tests that run it under wine:
# trelvane.exe, PATH.HLP and the Windows unit tests, built with mingw-w64 in
# windows/ whenever the cross compiler is installed. Without it (or in the
# sanitizer build, whose findings a mingw program cannot add to) the Windows
# tests are skipped and say why.
find_program(TRELVANE_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)
set(TRELVANE_WINDOWS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
set(TRELVANE_WINDOWS_BUILT OFF)
if(TRELVANE_MINGW_CXX AND NOT TRELVANE_SANITIZE)
  include(ExternalProject)
  ExternalProject_Add(windows_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${TRELVANE_WINDOWS_BUILD_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
               -DTRELVANE_HOST_HELP_COMPILER=$<TARGET_FILE:tl-helpc>
    DEPENDS tl-helpc
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(TRELVANE_WINDOWS_BUILT ON)
  set(trelvane_windows_skip_reason "")
elseif(TRELVANE_SANITIZE)
  set(trelvane_windows_skip_reason "the sanitizer build leaves the Windows build to the plain build")
else()
  set(trelvane_windows_skip_reason "the cross compiler x86_64-w64-mingw32-g++-posix (mingw-w64) is not installed")
endif()
