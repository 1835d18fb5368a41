# Copies the committed pictures, changes one glyph of the path menu's (the
# first "/" of the first entry becomes "\"), and expects the check to fail
# on that picture alone.
file(REMOVE_RECURSE ${WORK})
file(COPY ${PICTURES}/ DESTINATION ${WORK})
file(READ ${WORK}/path-menu.svg svg)
set(glyph "<text x=\"55\" y=\"155\">/</text>")
string(FIND "${svg}" "${glyph}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the path menu's picture shows no entry beginning with / at row 7, column 5")
endif()
string(REPLACE "${glyph}" "<text x=\"55\" y=\"155\">\\</text>" svg "${svg}")
file(WRITE ${WORK}/path-menu.svg "${svg}")
execute_process(COMMAND ${SCREENSHOT} --check ${HELP_FILE} ${WORK} RESULT_VARIABLE result ERROR_VARIABLE errors)
string(REGEX MATCHALL "[^/]*\\.svg is not" stale "${errors}")
if(NOT result EQUAL 1 OR NOT stale STREQUAL "path-menu.svg is not")
  message(FATAL_ERROR "the check did not find the one changed cell: exit ${result}\n${errors}")
endif()
