# `sanitize_tests` builds every test program whose tests carry the sanitize
# label, and what they run; the sanitizer build of scripts/test builds only
# that.
if(NOT TARGET sanitize_tests)
  add_custom_target(sanitize_tests)
endif()

# Every test program compiles with one precompiled header: GoogleTest and
# the standard headers most tests use. Parsing them took about half of each
# test file's compile time. The header is built once, in kv_test_pch, and the
# test programs reuse it, so they share its compile flags (_kv_test_program).
# ccache caches compiles that use it only with the sloppiness below; gcc's
# -fpch-preprocess lets ccache's preprocessor pass see the header as one.
set(_kv_test_headers <gtest/gtest.h> <string> <vector> <map> <memory> <filesystem> <fstream>
                     <sstream> <chrono> <thread>)

function(_kv_test_program name)
  kv_target_defaults(${name})
  # The code under test keeps the build's optimisation; the test programs'
  # own code is compiled without it, which takes less than half the time.
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE GTest::gtest)
  target_compile_definitions(${name} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             KV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fpch-preprocess)
  endif()
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${name} PROPERTY CXX_COMPILER_LAUNCHER
                 ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
                 ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  if(TARGET kv_test_pch AND NOT name STREQUAL "kv_test_pch")
    target_precompile_headers(${name} REUSE_FROM kv_test_pch)
  endif()
endfunction()

if(NOT TARGET kv_test_pch)
  add_library(kv_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  set_target_properties(kv_test_pch PROPERTIES EXCLUDE_FROM_ALL ON)
  _kv_test_program(kv_test_pch)
  target_precompile_headers(kv_test_pch PRIVATE ${_kv_test_headers})
endif()

# kv_add_tests(<name> <folder> <libraries...>)
# Builds one GoogleTest program from <folder>/tests/*.cpp and registers each test
# case with ctest. Every case has a time-out so that no test waits for ever.
function(kv_add_tests name folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/tests/*.cpp)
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
endfunction()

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
# server, and registers it as one ctest run by scripts/with-xvfb: one Xvfb
# for the whole program, not one per case. Label x11; not part of the
# sanitizer pass.
function(kv_add_x11_tests name folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/tests/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  _kv_test_program(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS x11)
endfunction()
