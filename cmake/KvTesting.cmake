# `sanitize_tests` builds every test program whose tests carry the sanitize
# label, and what they run; the sanitizer build of scripts/test builds only
# that.
if(NOT TARGET sanitize_tests)
  add_custom_target(sanitize_tests)
endif()

# A precompiled header is parsed once per tree instead of once per file:
# parsing the standard headers took about 40% of a library file's compile
# time and half of a test file's. ccache caches compiles that use one only
# with the sloppiness below; gcc's -fpch-preprocess lets ccache's
# preprocessor pass see the header as one.
function(_kv_pch_for_ccache target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
                 ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
                 ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()

# With KV_PCH (the default; scripts/test sets it too), the libraries and
# programs share one precompiled header of the standard headers most of them
# include, built in kv_std_pch with their flags. A build with KV_PCH=OFF
# still fails on a file that misses an include of its own.
set(_kv_std_headers <string> <string_view> <vector> <memory> <algorithm> <functional> <optional>
                    <array> <cstdint> <cstddef> <cstdlib> <cstdio> <cstring> <utility> <span> <map>
                    <set> <unordered_map> <deque> <limits>)

function(_kv_standard_pch target)
  # C programs have no C++ header to share.
  get_target_property(_sources ${target} SOURCES)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  if(NOT _sources)
    return()
  endif()
  _kv_pch_for_ccache(${target})
  target_precompile_headers(${target} REUSE_FROM kv_std_pch)
  # libstdc++ 12 silences g++ 12's false bounds warnings about its own
  # inline string code with diagnostic pragmas, and a precompiled header
  # loses those pragmas (fixed in GCC 13): they are silenced here instead.
  # Builds without KV_PCH keep the warnings for our own code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)
  endif()
endfunction()

if(KV_PCH AND NOT TARGET kv_std_pch)
  add_library(kv_std_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  set_target_properties(kv_std_pch PROPERTIES EXCLUDE_FROM_ALL ON)
  kv_target_defaults(kv_std_pch NO_PCH)
  _kv_pch_for_ccache(kv_std_pch)
  target_precompile_headers(kv_std_pch PRIVATE ${_kv_std_headers})
endif()

# Every test program compiles with one precompiled header of its own:
# GoogleTest and the standard headers most tests use. The header is built
# once, in kv_test_pch, and the test programs reuse it, so they share its
# compile flags (_kv_test_program).
set(_kv_test_headers <gtest/gtest.h> <string> <vector> <map> <memory> <filesystem> <fstream>
                     <sstream> <chrono> <thread> [["cmake/kv_test_paths.h"]])

function(_kv_test_program name)
  kv_target_defaults(${name} NO_PCH)
  # The code under test keeps the build's optimisation; the test programs'
  # own code is compiled without it, which takes less than half the time.
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE GTest::gtest)
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    target_compile_definitions(${name} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               KV_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set_property(GLOBAL APPEND PROPERTY _KV_TEST_PROGRAMS ${name})
  endif()
  _kv_pch_for_ccache(${name})
  if(TARGET kv_test_pch AND NOT name STREQUAL "kv_test_pch")
    target_precompile_headers(${name} REUSE_FROM kv_test_pch)
  endif()
  # Every test program says, after a failure, when its disk is full.
  if(TARGET kv_test_causes AND NOT name STREQUAL "kv_test_pch" AND NOT name STREQUAL "kv_test_causes")
    target_link_libraries(${name} PRIVATE kv_test_causes)
  endif()
endfunction()

# A test program's paths (the definitions above, and those of the form
# NAME="path" that its folder adds, such as KV_KIVRASTO="$<TARGET_FILE:...>")
# do not stand on its compile lines: a path there made every test file's
# compile differ from one tree to the next, where ccache's base_dir rewrites
# only the names of files and folders given as arguments, so that a new tree
# compiled every test file again. Each one is given as kv_TestPath("NAME")
# instead (cmake/kv_test_paths.h), the same in every tree, and the paths go
# into one small file of the program written here, kv_test_paths/<program>.cpp
# in its folder's build tree: the one file of a program that a new tree
# compiles again. Runs once the whole tree is read, so that it sees the
# definitions a folder adds after creating the program. The build makes
# that file from the text configure wrote beside it (<program>.cpp.in, which
# no clean removes), so that a build after `--target clean` finds it again;
# a source written by configure alone is one that clean deletes.
function(_kv_test_paths)
  get_property(_programs GLOBAL PROPERTY _KV_TEST_PROGRAMS)
  foreach(_program IN LISTS _programs)
    get_target_property(_definitions ${_program} COMPILE_DEFINITIONS)
    get_target_property(_binary_dir ${_program} BINARY_DIR)
    set(_kept)
    set(_names)
    set(_table "")
    foreach(_definition IN LISTS _definitions)
      if(_definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(\".*\")$")
        set(_name "${CMAKE_MATCH_1}")
        if(NOT _name IN_LIST _names)
          list(APPEND _names "${_name}")
          string(APPEND _table "    {\"${_name}\", ${CMAKE_MATCH_2}},\n")
          list(APPEND _kept "${_name}=kv_TestPath(\"${_name}\")")
        endif()
      else()
        list(APPEND _kept "${_definition}")
      endif()
    endforeach()
    set_property(TARGET ${_program} PROPERTY COMPILE_DEFINITIONS ${_kept})
    set(_file "${_binary_dir}/kv_test_paths/${_program}.cpp")
    file(GENERATE OUTPUT "${_file}.in" CONTENT
"// Written by cmake/KvTesting.cmake: the paths this test program names.
#include <cstring>

#include \"cmake/kv_test_paths.h\"

extern \"C\" const char* kv_TestPath(const char* name) {
  struct Path {
    const char* name;
    const char* path;
  };
  static constexpr Path kPaths[] = {
${_table}  };
  for (const Path& path : kPaths) {
    if (std::strcmp(path.name, name) == 0) return path.path;
  }
  return \"\";
}
")
    add_custom_command(OUTPUT "${_file}" COMMAND ${CMAKE_COMMAND} -E copy "${_file}.in" "${_file}"
                       DEPENDS "${_file}.in" VERBATIM)
    # A source made by a command of this folder reaches a program of
    # another folder through a target of this one.
    add_custom_target(${_program}_paths DEPENDS "${_file}")
    add_dependencies(${_program} ${_program}_paths)
    target_sources(${_program} PRIVATE "${_file}")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _kv_test_paths)

if(NOT TARGET kv_test_pch)
  add_library(kv_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  set_target_properties(kv_test_pch PROPERTIES EXCLUDE_FROM_ALL ON)
  _kv_test_program(kv_test_pch)
  target_precompile_headers(kv_test_pch PRIVATE ${_kv_test_headers})
endif()

# The failure-causes listener (base/sys/tests/causes), compiled once.
if(NOT TARGET kv_test_causes)
  add_library(kv_test_causes OBJECT ${PROJECT_SOURCE_DIR}/base/sys/tests/causes/failure_causes.cpp)
  _kv_test_program(kv_test_causes)
endif()

# kv_add_tests(<name> <folders> <libraries...>)
# Builds one GoogleTest program from <folder>/tests/*.cpp of each folder (a
# list: the rooms of a subsystem may share one program) and registers each
# test case with ctest. Every case has a time-out so that no test waits for
# ever.
function(kv_add_tests name folders)
  set(_sources)
  foreach(_folder IN LISTS folders)
    file(GLOB _found CONFIGURE_DEPENDS ${_folder}/tests/*.cpp)
    list(APPEND _sources ${_found})
  endforeach()
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  _kv_test_program(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  # Folders whose tests also run under the sanitizers set KV_TEST_LABELS to
  # "sanitize" before calling this (one label: a list would not survive
  # the test discovery).
  set(_labels unit)
  if(KV_TEST_LABELS)
    set(_labels ${KV_TEST_LABELS})
  endif()
  if(_labels STREQUAL "sanitize")
    add_dependencies(sanitize_tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS "${_labels}")
  _kv_test_load(${name} ${_labels})
endfunction()

# How the test run shares the machine. Most tests compute: each takes a
# slot of the resource "cpu", of which scripts/test declares as many as it
# has jobs (ctest --resource-spec-file), so that they run no more at a time
# than there are cores. Tests labelled "wait" spend their time waiting (on
# a peer, a timer, a lock held by another process, an X server, the disk)
# rather than computing: they take no slot, and ctest runs them beside the
# others up to its larger -j. Without a resource file (a plain ctest -j N)
# the slots count for nothing.

# kv_tests_wait(<program> <regex>)
# The cases of <program> (made by kv_add_tests or kv_add_x11_tests) whose
# names match <regex> are such waiting tests: they get the label "wait"
# beside their own. A ctest entry made by add_test gets the label as usual
# (LABELS "unit;wait").
function(kv_tests_wait program regex)
  # A folder whose tests folder holds nothing yet has no program.
  if(NOT TARGET ${program})
    return()
  endif()
  get_target_property(_label ${program} KV_TEST_LABEL)
  if(NOT _label)
    message(FATAL_ERROR "kv_tests_wait: ${program} is no test program of kv_add_tests or kv_add_x11_tests")
  endif()
  set_property(TARGET ${program} PROPERTY KV_TESTS_WAIT "${regex}")
endfunction()

# The cases of a program are known only once it is built: ctest reads the
# list the test discovery wrote (<program>_TESTS), and this file, written at
# generation with the program's KV_TESTS_WAIT as the folder left it, gives
# each case its label "wait" or its slot of "cpu". The waiting ones cost
# more than the rest, which have no cost: where ctest has no times of its
# own yet (a fresh clone), it starts them first, and the computing tests,
# which fill the cores, end the run.
function(_kv_test_load program label)
  set_property(TARGET ${program} PROPERTY KV_TEST_LABEL ${label})
  # No case has an empty name: by default none waits.
  set_property(TARGET ${program} PROPERTY KV_TESTS_WAIT "^$")
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/${program}_load.cmake")
  file(GENERATE OUTPUT "${_file}" CONTENT
"foreach(_test IN LISTS ${program}_TESTS)
  if(_test MATCHES [==[$<TARGET_PROPERTY:${program},KV_TESTS_WAIT>]==])
    set_tests_properties(\"\${_test}\" PROPERTIES LABELS \"${label};wait\" COST 1)
  else()
    set_tests_properties(\"\${_test}\" PROPERTIES RESOURCE_GROUPS cpu:1)
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_file}")
endfunction()

# The same slot for an entry of add_test that computes:
#   set_tests_properties(NAME PROPERTIES TIMEOUT 60 LABELS unit ${KV_COMPUTES})
set(KV_COMPUTES RESOURCE_GROUPS cpu:1)

# kv_add_library(<name> <libraries...>)
# A static library of every *.cpp in the calling folder (not its tests).
function(kv_add_library name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    set(_sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_sources})
  kv_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# kv_add_x11_tests(<name> <folder> <libraries...>)
# Builds one GoogleTest program from <folder>/tests/*.cpp that needs an X
# server, and registers each of its cases with ctest as one run by
# scripts/x11-case: a fresh Xvfb for each case (it takes a fraction of a
# second), so that the cases run beside each other and each has its own
# time-out. Label x11; not part of the sanitizer pass. KV_X11_TIMEOUT, when
# the folder sets it, is each case's time-out in seconds (120 otherwise).
# A case takes a slot of "cpu" like any test; kv_tests_wait names those
# that mostly wait.
function(kv_add_x11_tests name folder)
  _kv_x11_test_program(${name} ${folder}/tests ${ARGN})
  if(NOT TARGET ${name})
    return()
  endif()
  # The test discovery runs the program through the same runner, which
  # lists the cases without a server.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/x11-case)
  set(_timeout 120)
  if(KV_X11_TIMEOUT)
    set(_timeout ${KV_X11_TIMEOUT})
  endif()
  # A case's parameter stands out of its name: some are structures whose
  # bytes hold addresses, which would name the case anew at each build.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT ${_timeout} LABELS x11)
  _kv_test_load(${name} x11)
endfunction()

# kv_add_x11_wm_tests(<name> <folder> <libraries...>)
# The same for <folder>/wm_tests/*.cpp, run under a window manager, but as
# one ctest entry run by scripts/with-xvfb --wm: one server and one manager
# for the whole program, which has learnt the manager's frame by the time
# its later cases make their windows.
function(kv_add_x11_wm_tests name folder)
  _kv_x11_test_program(${name} ${folder}/wm_tests ${ARGN})
  if(NOT TARGET ${name})
    return()
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb --wm $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS x11 ${KV_COMPUTES})
endfunction()

# The program of <sources>/*.cpp.
function(_kv_x11_test_program name sources)
  file(GLOB _sources CONFIGURE_DEPENDS ${sources}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  _kv_test_program(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
endfunction()
