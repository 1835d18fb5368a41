# The Debian package: `cpack -G DEB` in a build folder gives
# trelvane_VERSION_ARCH.deb, which installs to /usr.
set(TRELVANE_PACKAGE_MAINTAINER "The Trelvane developers <trelvane@example.org>"
    CACHE STRING "The Maintainer of the Debian package")

set(CPACK_PACKAGE_NAME trelvane)
set(CPACK_PACKAGE_VENDOR "The Trelvane developers")
set(CPACK_PACKAGE_CONTACT "${TRELVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PATH manager with a full-screen text interface")
set(CPACK_PACKAGE_DESCRIPTION [[
Trelvane keeps twenty stored paths in a menu and makes the one chosen the
shell's PATH. It also edits the current PATH in a one-line editor, adds or
deletes one directory, shows the PATH and reports on the command
processor's environment block.

It is a DOS utility rebuilt in C++ that behaves exactly as the DOS program
did, with the same screens, keys, files and exit codes, in a terminal.
Shell functions for sh, bash, zsh, dash, ksh and fish carry the chosen PATH
into the shell, and completions for bash, zsh and fish come with it.]])
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C library only (the C++ runtime is linked in), found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What Debian asks of a package beyond the install rules: the copyright file
# and the changelog, compressed manual pages, Debian's folder for zsh
# completions, and permissions that do not depend on the builder's umask.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_tree.cmake)
include(CPack)
