# The check of cmake/NamedCalls.cmake on a small tree of accepted and refused calls: exactly the refused ones are
# reported, each at its line. Run by the test "named-calls-fixture":
#   cmake -DQUILLFIELD_SOURCE_DIR=<source tree> -P tests/support/namedcalls/NamedCallsCheck.cmake
cmake_minimum_required(VERSION 3.25)
include(${QUILLFIELD_SOURCE_DIR}/cmake/NamedCalls.cmake)
quillfield_named_call_problems(${CMAKE_CURRENT_LIST_DIR}/tree problems files)
set(expected
    "app/Calls.cpp:4: invokeMethod calls \"ReceivePlateData\" by its name"
    "app/Calls.cpp:7: invokeMethod calls method by its name"
    "app/Calls.cpp:12: invokeMethod calls SLOT_ by its name"
    "app/Calls.cpp:13: invokeMethod calls first ? \"Start\" : \"Query\" by its name"
    "platform/Later.h:2: invokeMethod calls f by its name")
if(NOT problems STREQUAL expected OR NOT files EQUAL 2)
  list(JOIN problems "\n  " got)
  list(JOIN expected "\n  " wanted)
  message(FATAL_ERROR "${files} files read; refused:\n  ${got}\nexpected:\n  ${wanted}")
endif()
