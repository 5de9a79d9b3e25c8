# Calls by a method's name: the program calls another object's method only through a C++ type that the compiler
# checks (an interface the window implements, a member pointer, a lambda), never through the meta-object system by
# the method's name, where a renamed method, a changed argument or a window that never declared it compiles and then
# drops the call at run time. Included by the top CMakeLists.txt, it checks the layered directories of
# cmake/layers.txt whenever CMake configures and stops the configure with the list; run as a script, as the test
# "named-calls" does on every test run,
#   cmake [-DQUILLFIELD_SOURCE_DIR=<tree>] -P cmake/NamedCalls.cmake
# it checks the tree as it is; included by another script, it only defines quillfield_named_call_problems.
#
# What is read: every QMetaObject::invokeMethod( of a .h or .cpp outside line comments. Its second argument must start a
# lambda ("["), a member pointer ("&") or std::move( of a callable; a string, SLOT(...), a name or any other
# expression is refused. The tests may still fire a private signal such as QTimer::timeout by its name.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Layering.cmake)  # its reading of cmake/layers.txt and of the sources

# Sets <out> to one line per refused call, and <count> to the number of files read.
function(quillfield_named_call_problems root out count)
  # The layered directories, as cmake/layers.txt names them (the places of the "free:" line are not the program).
  quillfield_read_layers(${root} layer)
  set(tops)
  foreach(place IN LISTS layer_PLACES)
    if(NOT place IN_LIST layer_FREE)
      string(REGEX REPLACE "/.*" "" top "${place}")
      list(APPEND tops ${top})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES tops)
  quillfield_sources_under(${root} "${tops}" files)

  set(problems)
  foreach(file IN LISTS files)
    file(READ ${root}/${file} text)
    if(NOT text MATCHES "invokeMethod")
      continue()
    endif()
    # Line comments go (the house style has no others); a "//" inside a string only shortens what is read.
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    set(rest "${text}")
    set(offset 0)
    while(TRUE)
      string(REGEX MATCH "invokeMethod[ \t\r\n]*\\(" found "${rest}")
      if(found STREQUAL "")
        break()
      endif()
      string(FIND "${rest}" "${found}" at)
      string(LENGTH "${found}" found_length)
      math(EXPR start "${at} + ${found_length}")
      string(SUBSTRING "${rest}" ${start} 400 call)
      # Nested parentheses become one character until the first argument ends at its comma.
      while(call MATCHES "\\([^()]*\\)")
        string(REGEX REPLACE "\\([^()]*\\)" "_" call "${call}")
      endwhile()
      set(second "")
      if(call MATCHES "^[^,)]*,[ \t\r\n]*([^ \t\r\n][^\r\n]*)")
        set(second "${CMAKE_MATCH_1}")
      endif()
      if(NOT second MATCHES "^(\\[|&|std::move_)")
        math(EXPR position "${offset} + ${at}")
        string(SUBSTRING "${text}" 0 ${position} before)
        string(REGEX REPLACE "[^\n]" "" newlines "${before}")
        string(LENGTH "${newlines}" line)
        math(EXPR line "${line} + 1")
        string(REGEX REPLACE "[,)].*" "" shown "${second}")
        list(APPEND problems "${file}:${line}: invokeMethod calls ${shown} by its name")
      endif()
      string(SUBSTRING "${rest}" ${start} -1 rest)
      math(EXPR offset "${offset} + ${start}")
    endwhile()
  endforeach()
  list(LENGTH files read)
  set(${out} ${problems} PARENT_SCOPE)
  set(${count} ${read} PARENT_SCOPE)
endfunction()

function(quillfield_report_named_calls problems)
  list(JOIN problems "\n  " lines)
  message(FATAL_ERROR "Methods called by their names; call them through an interface the object implements, a "
                      "member pointer or a lambda (docs/ARCHITECTURE.md, \"An instrument window\"):\n  ${lines}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT QUILLFIELD_SOURCE_DIR)
    get_filename_component(QUILLFIELD_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
  endif()
  quillfield_named_call_problems(${QUILLFIELD_SOURCE_DIR} problems files)
  if(problems)
    quillfield_report_named_calls("${problems}")
  endif()
  message(STATUS "named-calls: no method of ${files} files is called by its name")
elseif(NOT CMAKE_SCRIPT_MODE_FILE)
  quillfield_named_call_problems(${PROJECT_SOURCE_DIR} problems files)
  if(problems)
    quillfield_report_named_calls("${problems}")
  endif()
endif()
