# The include rules of the layers, checked over a source tree:
#   cmake -DSOURCE_DIR=<the tree, src/> -P include_rules.cmake
#
# A file's layer is its folder under the tree (two folders deep under
# host/). A quoted include names its file from the top of the tree
# ("kit/window_kit.h"), so its first folder says the layer it reaches.
#   dos                    the standard library only
#   kit                    dos
#   a subsystem            kit, dos and the subsystems before it in the
#                          order below; never the driver or a host
#   driver                 the subsystems, kit and dos; only <host>_main.cpp
#                          includes a host, and only host/<host>
#   host/shared            dos
#   host/<any other>       host/shared and dos; never another host, the
#                          kit or a subsystem
# Outside host/ an include in angle brackets is a header of the C++
# standard library: only the hosts know the system they run on.
#
# Fails with one line for each include that breaks a rule, and for each file
# in a folder that has no rule.

if(NOT DEFINED SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<source tree> -P include_rules.cmake")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# The subsystems from the lowest up: each may include the ones before it.
set(subsystems batch help environment info menu)

set(standard_headers
  algorithm any array atomic barrier bit bitset charconv chrono compare complex concepts condition_variable
  coroutine deque exception execution expected filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
  memory_resource mutex new numbers numeric optional ostream print queue random ranges ratio regex
  scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
  streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
  unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
  cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)

# The layer of a path in the tree ("kit/pick_list.h": kit), empty for a
# file at the top.
function(layer_of path out)
  string(REPLACE "/" ";" parts "${path}")
  list(LENGTH parts count)
  if(count LESS 2)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  list(GET parts 0 layer)
  if(layer STREQUAL "host" AND count GREATER 2)
    list(GET parts 1 host)
    set(layer "host/${host}")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# What a file of `layer` named `name` may include, itself included; sets
# `known` false for a folder that has no rule.
function(allowed_layers layer name out known)
  set(${known} TRUE PARENT_SCOPE)
  list(FIND subsystems "${layer}" position)
  if(layer STREQUAL "dos")
    set(allowed dos)
  elseif(layer STREQUAL "kit")
    set(allowed kit dos)
  elseif(position GREATER_EQUAL 0)
    set(allowed ${layer} kit dos)
    if(position GREATER 0)
      list(SUBLIST subsystems 0 ${position} lower)
      list(APPEND allowed ${lower})
    endif()
  elseif(layer STREQUAL "driver")
    set(allowed driver ${subsystems} kit dos)
    if(name MATCHES "^(.+)_main\\.cpp$")
      list(APPEND allowed "host/${CMAKE_MATCH_1}")
    endif()
  elseif(layer STREQUAL "host/shared")
    set(allowed host/shared dos)
  elseif(layer MATCHES "^host/")
    set(allowed ${layer} host/shared dos)
  else()
    set(allowed)
    set(${known} FALSE PARENT_SCOPE)
  endif()
  set(${out} "${allowed}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp"
     "${SOURCE_DIR}/*.cc")
list(SORT files)
set(faults)
foreach(file IN LISTS files)
  layer_of("${file}" layer)
  get_filename_component(name "${file}" NAME)
  allowed_layers("${layer}" "${name}" allowed known)
  if(NOT known)
    list(APPEND faults "${file}: a folder with no include rule (give it its place in cmake/include_rules.cmake)")
    continue()
  endif()
  list(JOIN allowed ", " allowed_text)
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    set(directive "")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*(<[^>]+>|\"[^\"]+\")")
      set(directive "${CMAKE_MATCH_1}")
    endif()
    if(directive MATCHES "^<([^>]+)>$")
      set(header "${CMAKE_MATCH_1}")
      if(layer MATCHES "^host/")
        continue()
      endif()
      list(FIND standard_headers "${header}" standard)
      if(standard LESS 0)
        list(APPEND faults "${file}: #include ${directive} is not the standard library's (only a host includes the system's headers)")
      endif()
    elseif(directive MATCHES "^\"([^\"]+)\"$")
      layer_of("${CMAKE_MATCH_1}" reached)
      if(reached STREQUAL "")
        list(APPEND faults "${file}: #include ${directive} names no folder (name the file by its path from the top of the tree)")
        continue()
      endif()
      list(FIND allowed "${reached}" fits)
      if(fits LESS 0)
        list(APPEND faults "${file}: #include ${directive} reaches ${reached} (${layer} includes only ${allowed_text})")
      endif()
    else()
      list(APPEND faults "${file}: an include the check cannot read: ${line}")
    endif()
  endforeach()
endforeach()

list(LENGTH files file_count)
if(faults)
  foreach(fault IN LISTS faults)
    message("${fault}")
  endforeach()
  list(LENGTH faults fault_count)
  message(FATAL_ERROR "the ${fault_count} line(s) above break the layers' include rules")
endif()
message(STATUS "Every include of the ${file_count} files keeps to the layers' rules")
