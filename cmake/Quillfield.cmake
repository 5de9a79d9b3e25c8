# Helpers shared by every directory's CMakeLists.txt.
#
# Build cost: a clean build plus the whole test run (ccache off) must stay within 30 CPU-minutes, so that CI fits its
# 90 minutes on a two-core machine with the whole system built; scripts/test prints the figure at the end of every run.
# The cost must follow the code, not the number of targets: no precompiled headers (a per-target copy of whole Qt
# module headers once cost more than half the build), and every unit includes the headers it uses (<QString>,
# <QSqlQuery>), never a whole module header (<QtCore>, <QtWidgets>). Every target compiles its units in batches of
# eight (CMAKE_UNITY_BUILD, set in the top CMakeLists.txt), which parses the Qt headers once a batch and costs less
# than half of unit-by-unit compilation; so names at file scope in a .cpp (anonymous namespaces, statics, aliases)
# must be unique within their library or test executable.

# The sources of a directory (not its subdirectories), so adding a file needs no edit of the list.
function(quillfield_sources out dir)
  set(found)
  foreach(d ${dir} ${ARGN})
    file(GLOB more CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# quillfield_core(<name> [SOURCES ...] [QT ...] [LIBS ...])
# A core library: logic, data access and models. It links Qt Core/Sql/Network (and what QT adds) but never Widgets.
# Without SOURCES it takes every source file of the calling directory.
# SUBDIRS adds the source files of subdirectories (links/, drivers/). A directory without sources yet gives an
# interface library, so that others can link it before its first unit lands.
function(quillfield_core name)
  cmake_parse_arguments(ARG "" "" "SOURCES;QT;LIBS;SUBDIRS" ${ARGN})
  if(NOT ARG_SOURCES)
    set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(sub IN LISTS ARG_SUBDIRS)
      list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
    endforeach()
    quillfield_sources(ARG_SOURCES ${dirs})
  endif()
  if(NOT ARG_SOURCES)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Sql Qt6::Network ${ARG_LIBS})
  foreach(module IN LISTS ARG_QT)
    if(module STREQUAL "Widgets" OR module STREQUAL "PrintSupport" OR module STREQUAL "Charts")
      message(FATAL_ERROR "core library ${name} must not link Qt ${module}")
    endif()
    target_link_libraries(${name} PUBLIC Qt6::${module})
  endforeach()
endfunction()

# quillfield_forms(<name> [SOURCES ...] [LIBS ...]): windows and dialogs of a subsystem (default: every source file
# of the calling directory).
function(quillfield_forms name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    quillfield_sources(ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_SOURCES)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE Qt6::Widgets ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_LIBS})
endfunction()

# add_app_test(<name> LABEL <subsystem> [SOURCES ...] [LIBS ...] [SERIAL <gtest filter>] [SCALED <gtest filter>])
# One GoogleTest executable (default: every source file of the calling directory), linked with the shared
# fixtures, run on the offscreen platform. Tests matching SERIAL run as an entry of their own that CTest runs alone:
# they talk to a simulated instrument in real time, which a machine loaded by the other tests starves. Tests
# matching SCALED run as an entry of their own on a screen of 1920x1080 scaled to 150 % (1280x720 logical pixels,
# tests/support/screen-150.json), as Qt sees an X display set to 144 dpi.
function(add_app_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;SERIAL;SCALED" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    quillfield_sources(ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE testsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  # A fixture in an anonymous namespace is the norm for tests; batched into one unit, GCC would warn about every
  # test derived from one, which hides the warnings that matter.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(environment "QT_LOGGING_RULES=*.debug=false;LC_ALL=C.UTF-8")
  set(properties
    LABELS "${ARG_LABEL}"
    TIMEOUT ${ARG_TIMEOUT})
  set(apart "")
  foreach(filter ${ARG_SERIAL} ${ARG_SCALED})
    string(APPEND apart ":${filter}")
  endforeach()
  if(apart)
    string(SUBSTRING "${apart}" 1 -1 apart)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${apart})
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES ${properties} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${environment}")
  if(ARG_SERIAL)
    add_test(NAME ${name}_serial COMMAND ${name} --gtest_filter=${ARG_SERIAL})
    set_tests_properties(${name}_serial PROPERTIES ${properties} RUN_SERIAL TRUE
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${environment}")
  endif()
  if(ARG_SCALED)
    add_test(NAME ${name}_scaled COMMAND ${name} --gtest_filter=${ARG_SCALED})
    set_tests_properties(${name}_scaled PROPERTIES ${properties} ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/screen-150.json;${environment}")
  endif()
endfunction()

# An installation keeps the program, its helper programs and the report library together in one private directory:
# the program finds its helpers and the library beside its executable, as it does in the build's app/ folder.
set(QUILLFIELD_PRIVATE_DIR lib/quillfield)

# quillfield_helper(<target>): a helper program of the program (a decoder of outside files that runs apart from the
# program's process, the program-folder layout). It is built into the build's app/ folder beside the program, built
# whenever the program is, and installed into the private directory; the package test checks the package has it.
function(quillfield_helper target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app)
  # What --version answers (platform/ProgramOptions.h).
  target_compile_definitions(${target} PRIVATE QUILLFIELD_VERSION="${PROJECT_VERSION}")
  install(TARGETS ${target} RUNTIME DESTINATION ${QUILLFIELD_PRIVATE_DIR})
  set_property(GLOBAL APPEND PROPERTY QUILLFIELD_HELPERS ${target})
endfunction()
