# Shared build helpers. Each area globs its own sources so that adding a class
# never means editing a list elsewhere.

# Build speed: a library of several sources compiles them against a precompiled header of the
# standard headers and of what the library names in PCH; the test programs share one
# precompiled header (tests/). Libraries added later get it through mw_add_library.
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without, to check that each file includes what it
# uses. (No unity builds: many sources keep file-local constants of the same name.)
set(MW_PCH_STD <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <limits> <memory> <string> <string_view> <utility> <vector>)

# mw_precompile(TARGET SOURCE_COUNT [HEADERS...]) : the precompiled header above. It pays off
# only when several sources include it.
function(mw_precompile target count)
  if(count GREATER 2)
    target_precompile_headers(${target} PRIVATE ${MW_PCH_STD} ${ARGN})
  endif()
endfunction()

# mw_add_library(NAME DIRS ... [EXCLUDE ...] [LINKS ...] [PCH ...]) : a static library of every
# .cpp below DIRS, leaving out any folder given by EXCLUDE; a folder of headers only gives an
# INTERFACE library. LINKS are the libraries its headers and sources use, and nothing else. PCH
# are the heavy headers most of its sources include, precompiled with the standard ones.
function(mw_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINKS;PCH" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${ex}/")
  endforeach()
  # Includes are rooted at code/ ("Platform/...", "ScriptCompiler/...") and at code/Game/
  # ("VCLIBNG/...", "World/...", "ScriptAPI/..."), so a layer crossing shows in the line itself.
  set(roots ${CMAKE_SOURCE_DIR}/code ${CMAKE_SOURCE_DIR}/code/Game)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${roots})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${roots})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  list(LENGTH srcs count)
  mw_precompile(${name} ${count} ${ARG_PCH})
endfunction()

# mw_add_subdirectories(DIR): add every folder below DIR that holds a CMakeLists.txt.
function(mw_add_subdirectories root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()

# The environment of every test program. In a sanitizer build it carries the sanitizer options
# and the leak suppressions, so that a bare `ctest` in that build runs as the test script does.
function(mw_test_environment out)
  set(env "SDL_AUDIODRIVER=dummy" "MW_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(MW_SANITIZE)
    list(APPEND env
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  list(APPEND env "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# mw_test_code(TARGET): in the sanitizer tree, test code compiles at -O0. The code under test keeps
# the tree's -O1, and the sanitizers check both; the tests' own sources are most of the tree's
# compile time and gain nothing from the optimiser.
function(mw_test_code target)
  if(MW_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# mw_add_test(NAME SOURCES ... LIBS ... [GL] [AUDIO] [TSAN] [PER_CASE] [TIMEOUT s]) : one
# GoogleTest program. GL tests share one window per program (tests/support/GLTestFixture); CTest
# runs under Xvfb from the test script. TSAN builds the program with ThreadSanitizer (list the
# sources under test among SOURCES so that they are instrumented); it exists only in builds
# without the address sanitizer, since the two cannot share a program. PER_CASE gives every
# TEST of the sources its own CTest entry, so that a slow program's cases run in parallel.
function(mw_add_test name)
  cmake_parse_arguments(ARG "GL;AUDIO;TSAN;PER_CASE" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(ARG_TSAN AND MW_SANITIZE)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  mw_test_code(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mw_testsupport GTest::gtest GTest::gmock
                                        GTest::gtest_main)
  if(ARG_GL)
    target_link_libraries(${name} PRIVATE mw_gltest)
  endif()
  if(ARG_TSAN)
    target_compile_options(${name} PRIVATE -fsanitize=thread)
    target_link_options(${name} PRIVATE -fsanitize=thread)
  elseif(TARGET mw_testpch)
    # The header shared by every test built with the tree's own flags.
    target_precompile_headers(${name} REUSE_FROM mw_testpch)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_PER_CASE)
    gtest_add_tests(TARGET ${name} SOURCES ${ARG_SOURCES} TEST_LIST entries)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(entries ${name})
  endif()
  # Every entry runs in a folder of its own: CTest runs entries in parallel, and tests write
  # scratch files (levels, saves, payloads) under fixed names relative to where they run.
  foreach(entry IN LISTS entries)
    string(MAKE_C_IDENTIFIER "${entry}" folder)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/run/${folder})
    file(MAKE_DIRECTORY ${dir})
    set_tests_properties(${entry} PROPERTIES WORKING_DIRECTORY ${dir})
  endforeach()
  mw_test_environment(env)
  set(labels)
  if(ARG_GL)
    list(APPEND labels gl)
  endif()
  if(ARG_TSAN)
    list(APPEND labels tsan)
  endif()
  set_tests_properties(${entries} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
  if(labels)
    set_tests_properties(${entries} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# mw_add_bench(NAME SOURCES ... LIBS ...) : a benchmark program in build/bench/, built by `bench`.
# Each links the benchmark support (timer, filled pictures, the GL start-up that finds shaders/).
function(mw_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mw_benchsupport)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(bench ${name})
endfunction()
