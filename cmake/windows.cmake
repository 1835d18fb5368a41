# The Windows console build (cmake/mingw-w64.cmake): the program
# trelvane.exe, PATH.HLP and tl.cmd side by side, the unit tests under wine,
# and `cpack -G ZIP` with a README of the ZIP's own for a Windows user. Typing tl in cmd runs tl.cmd, which runs the program.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)

set(TRELVANE_INSTALL_PROGRAM_DIR .)
set(TRELVANE_INSTALL_HELP_DIR .)

# The wrapper for cmd.exe, beside the program in the build tree too.
configure_file(${PROJECT_SOURCE_DIR}/shell/tl.cmd ${CMAKE_BINARY_DIR}/tl.cmd COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_SOURCE_DIR}/shell/tl.cmd ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_PACKAGE_NAME trelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
