# Runs in cpack after the install into the staging folder, before the
# package is made of it: the tree becomes what Debian's policy asks for.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(debian_dir "${CMAKE_CURRENT_LIST_DIR}/debian")
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
find_program(TRELVANE_GZIP gzip REQUIRED)

# gzip -9n: the strongest compression, and no name or time stamp in the file,
# so that two builds of the same tree give the same package.
function(trelvane_gzip source target)
  execute_process(COMMAND "${TRELVANE_GZIP}" -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
endfunction()

file(GLOB manual_pages "${usr}/share/man/man*/*.[1-9]")
foreach(page IN LISTS manual_pages)
  trelvane_gzip("${page}" "${page}.gz")
  file(REMOVE "${page}")
endforeach()

set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${debian_dir}/copyright" "${doc}/copyright")
trelvane_gzip("${debian_dir}/changelog" "${doc}/changelog.gz")

# Debian's zsh reads packaged completions from vendor-completions, not from
# site-functions (which is for /usr/local).
set(zsh "${usr}/share/zsh")
if(EXISTS "${zsh}/site-functions")
  file(MAKE_DIRECTORY "${zsh}/vendor-completions")
  file(GLOB functions "${zsh}/site-functions/*")
  foreach(function IN LISTS functions)
    get_filename_component(name "${function}" NAME)
    file(RENAME "${function}" "${zsh}/vendor-completions/${name}")
  endforeach()
  file(REMOVE_RECURSE "${zsh}/site-functions")
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" OR entry MATCHES "/usr/bin/[^/]+$")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
