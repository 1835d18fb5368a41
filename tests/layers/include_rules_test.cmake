# The include check itself, on small trees of its own:
#   cmake -DCHECK=<include_rules.cmake> -DWORK_DIR=<a folder of the build> -P include_rules_test.cmake
# A tree that keeps every rule passes; a tree with one wrong include fails,
# and names that include.

# Writes a tree of files under `tree`; each argument is "path|line".
function(write_tree tree)
  file(REMOVE_RECURSE "${tree}")
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} path)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${entry}" ${after} -1 line)
    file(APPEND "${tree}/${path}" "${line}\n")
  endforeach()
endfunction()

function(run_check tree result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

set(failures)

# Every layer with what it may include, the lower subsystems among them.
set(right_tree
  "dos/screen.h|#include <cstdint>"
  "dos/machine.h|#include \"dos/screen.h\""
  "kit/window_kit.h|#include \"dos/machine.h\""
  "batch/batch_file.h|#include \"dos/machine.h\""
  "help/help_settings.h|#include \"kit/window_kit.h\""
  "menu/menu_store.h|#include \"help/help_settings.h\""
  "menu/path_menu.cpp|  #  include \"batch/batch_file.h\"  // the batch file"
  "info/info_pager.cpp|#include \"batch/batch_file.h\""
  "driver/dispatch.cpp|#include \"menu/menu_store.h\""
  "driver/posix_main.cpp|#include \"host/posix/machine.h\""
  "host/shared/host_dos.h|#include \"dos/dos_services.h\""
  "host/shared/host_dos.cpp|#include <unistd.h>"
  "host/posix/machine.h|#include \"host/shared/host_dos.h\""
  "host/posix/machine.cpp|#include <termios.h>"
  "host/windows/machine.h|#include <windows.h>"
  "host/virtual/machine.h|#include \"host/shared/host_dos.h\""
  "host/beos/beos_machine.h|#include \"host/shared/host_dos.h\"")
write_tree("${WORK_DIR}/right" ${right_tree})
run_check("${WORK_DIR}/right" result output)
if(NOT result EQUAL 0)
  list(APPEND failures "a tree that keeps the rules failed:\n${output}")
endif()

# One wrong include a case: "the file|its include|what the check must say".
set(wrong_cases
  "environment/size_report.cpp|#include \"driver/path_commands.h\"|reaches driver"
  "batch/batch_file.cpp|#include \"menu/menu_store.h\"|reaches menu"
  "help/help_text.cpp|#include \"host/posix/machine.h\"|reaches host/posix"
  "kit/window_kit.cpp|#include \"batch/batch_file.h\"|reaches batch"
  "dos/screen.cpp|#include \"kit/window_kit.h\"|reaches kit"
  "dos/screen.cpp|#include <unistd.h>|<unistd.h> is not the standard library's"
  "menu/path_menu.cpp|#include <windows.h>|<windows.h> is not the standard library's"
  "driver/dispatch.cpp|#include \"host/posix/machine.h\"|reaches host/posix"
  "driver/windows_main.cpp|#include \"host/posix/machine.h\"|reaches host/posix"
  "host/posix/machine.cpp|#include \"host/windows/give_back.h\"|reaches host/windows"
  "host/windows/screen.cpp|#include \"kit/window_kit.h\"|reaches kit"
  "host/posix/screen.cpp|#include \"menu/path_menu.h\"|reaches menu"
  "host/shared/host_dos.cpp|#include \"host/posix/machine.h\"|reaches host/posix"
  "host/virtual/machine.cpp|#include \"driver/dispatch.h\"|reaches driver"
  "kit/pick_list.cpp|#include \"window_kit.h\"|names no folder"
  "widgets/button.cpp|#include \"dos/screen.h\"|a folder with no include rule")
set(case_number 0)
foreach(case IN LISTS wrong_cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 path)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  math(EXPR case_number "${case_number} + 1")
  set(tree "${WORK_DIR}/wrong_${case_number}")
  # The wrong include among right ones: only it is named.
  write_tree("${tree}" ${right_tree} "${path}|#include <string>" "${path}|${line}")
  run_check("${tree}" result output)
  string(FIND "${output}" "${path}: #include" named)
  string(FIND "${output}" "${expected}" said)
  string(REGEX MATCHALL "[^\n]*(reaches|is not the|names no|no include rule)[^\n]*" faults "${output}")
  list(LENGTH faults fault_count)
  if(result EQUAL 0)
    list(APPEND failures "${path} with ${line} passed the check")
  elseif(said LESS 0 OR (named LESS 0 AND NOT expected MATCHES "folder with no"))
    list(APPEND failures "${path} with ${line}: the check did not say \"${expected}\" of it:\n${output}")
  elseif(NOT fault_count EQUAL 1)
    list(APPEND failures "${path} with ${line}: the check named ${fault_count} faults, not one:\n${output}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
