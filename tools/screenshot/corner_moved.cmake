# Copies the committed pictures, moves the top right corner of the path
# menu's frame one cell to the right, and expects the rendering check to
# fail on that picture alone, at that row. Without rsvg-convert it says so
# and the test is skipped.
if(RSVG_CONVERT STREQUAL "")
  message("rsvg-convert is not installed: the pictures are not rendered")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(COPY ${PICTURES}/ DESTINATION ${WORK}/pictures)
file(READ ${WORK}/pictures/path-menu.svg svg)
set(corner "<text x=\"775\" y=\"135\">╕</text>")
string(FIND "${svg}" "${corner}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the path menu's picture has no corner ${corner}")
endif()
string(REPLACE "${corner}" "<text x=\"785\" y=\"135\">╕</text>" svg "${svg}")
file(WRITE ${WORK}/pictures/path-menu.svg "${svg}")
execute_process(COMMAND ${CHECK} "${RSVG_CONVERT}" ${HELP_FILE} ${WORK}/pictures ${WORK}/rendered
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REGEX MATCHALL "[a-z-]*\\.svg, row [0-9]+" misplaced "${errors}")
list(REMOVE_DUPLICATES misplaced)
if(NOT result EQUAL 1 OR NOT misplaced STREQUAL "path-menu.svg, row 6")
  message(FATAL_ERROR "the check did not find the moved corner alone: exit ${result}\n${errors}")
endif()
