# The Windows console build (cmake/mingw-w64.cmake): the program
# trelvane.exe, PATH.HLP, tl.cmd and its trelvane-expand.exe side by side, the unit tests under wine,
# and `cpack -G ZIP`. Typing tl in cmd runs tl.cmd, which runs the program.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)

set(TRELVANE_INSTALL_PROGRAM_DIR .)
set(TRELVANE_INSTALL_HELP_DIR .)

# The wrapper for cmd.exe, beside the program in the build tree too.
configure_file(${PROJECT_SOURCE_DIR}/shell/tl.cmd ${CMAKE_BINARY_DIR}/tl.cmd COPYONLY)
install(FILES ${PROJECT_SOURCE_DIR}/shell/tl.cmd ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)

set(CPACK_PACKAGE_NAME trelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
