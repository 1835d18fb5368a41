# The C++ of the tree in the shape the root's .clang-format gives it:
#   cmake -DSOURCE_DIR=<project> -DCLANG_FORMAT=<clang-format> -P code_format.cmake
# Fails naming each file clang-format would change.

if(NOT CLANG_FORMAT OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<project> -DCLANG_FORMAT=<clang-format> -P code_format.cmake")
endif()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h"
     "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h" "${SOURCE_DIR}/tools/*.cpp" "${SOURCE_DIR}/tools/*.h")
list(SORT files)
set(unformatted)
foreach(file IN LISTS files)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror "${file}" WORKING_DIRECTORY "${SOURCE_DIR}"
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  if(NOT code EQUAL 0)
    list(APPEND unformatted "${file}")
  endif()
endforeach()
if(unformatted)
  list(JOIN unformatted "\n  " text)
  message(FATAL_ERROR "clang-format would change these files (clang-format -i FILE puts them in shape):\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "The ${count} C++ files are in .clang-format's shape")
