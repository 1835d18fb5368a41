# Every test runs with HOME and the XDG folders in the build folder, so that
# no test reads or writes the home folder of whoever runs it; the tests
# home_guard.before and home_guard.after, a fixture that every test
# requires, fail the run when that folder changed all the same. ctest adds
# the pair to any selection (-R) and runs the second after all the others
# (-j).
set(TRELVANE_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(trelvane_test_environment
  HOME=${TRELVANE_TEST_HOME}
  XDG_CONFIG_HOME=${TRELVANE_TEST_HOME}/.config
  XDG_DATA_HOME=${TRELVANE_TEST_HOME}/.local/share
  XDG_STATE_HOME=${TRELVANE_TEST_HOME}/.local/state
  XDG_CACHE_HOME=${TRELVANE_TEST_HOME}/.cache
  XDG_RUNTIME_DIR=${TRELVANE_TEST_HOME}/runtime)
set(trelvane_home_guard ${PROJECT_SOURCE_DIR}/tests/support/home_guard.sh)
set(trelvane_home_mark ${CMAKE_BINARY_DIR}/home-guard.mark)

function(trelvane_add_home_guard)
  add_test(NAME home_guard.before COMMAND sh ${trelvane_home_guard} --before ${trelvane_home_mark} ${TRELVANE_TEST_HOME})
  set_tests_properties(home_guard.before PROPERTIES FIXTURES_SETUP home)
  add_test(NAME home_guard.after COMMAND sh ${trelvane_home_guard} --after ${trelvane_home_mark} ${CMAKE_BINARY_DIR})
  set_tests_properties(home_guard.after PROPERTIES FIXTURES_CLEANUP home SKIP_RETURN_CODE 77 TIMEOUT 300)
endfunction()

# The tests add_test made in this directory so far.
function(trelvane_isolate_directory_tests)
  get_property(names DIRECTORY PROPERTY TESTS)
  list(REMOVE_ITEM names home_guard.before home_guard.after)
  if(names)
    set_property(TEST ${names} APPEND PROPERTY ENVIRONMENT ${trelvane_test_environment})
    set_property(TEST ${names} APPEND PROPERTY FIXTURES_REQUIRED home)
  endif()
endfunction()

# The tests gtest_discover_tests finds in TARGET when ctest runs, with the
# properties given (each value a list, as in set_tests_properties), which
# replace those passed to the discovery: its properties cannot carry a list.
function(trelvane_isolate_discovered_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS;FIXTURES_REQUIRED;TIMEOUT")
  set(fixtures home ${arg_FIXTURES_REQUIRED})
  set(properties "ENVIRONMENT [==[${trelvane_test_environment}]==] FIXTURES_REQUIRED [==[${fixtures}]==]")
  if(arg_LABELS)
    string(APPEND properties " LABELS [==[${arg_LABELS}]==]")
  endif()
  if(arg_TIMEOUT)
    string(APPEND properties " TIMEOUT ${arg_TIMEOUT}")
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_surroundings.cmake)
  file(WRITE ${file} "if(DEFINED ${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES ${properties})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
