# Shared build helpers. Each area globs its own sources so that adding a class
# never means editing a list elsewhere.

# mw_add_library(NAME DIR [LINKS ...]) : a static library of every .cpp below DIR,
# leaving out any folder given by EXCLUDE.
function(mw_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINKS" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${ex}/")
  endforeach()
  if(NOT srcs)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "// nothing here yet\n")
    set(srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs})
  # Includes are rooted at code/ ("Platform/...", "ScriptCompiler/...") and at code/Game/
  # ("VCLIBNG/...", "World/...", "ScriptAPI/..."), so a layer crossing shows in the line itself.
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/code ${CMAKE_SOURCE_DIR}/code/Game ${ARG_DIRS})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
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

# mw_add_test(NAME SOURCES ... LIBS ... [GL] [AUDIO]) : one GoogleTest program, one CTest
# entry. GL tests share one window per program (tests/support/GLTestFixture); CTest runs
# under Xvfb from the test script.
function(mw_add_test name)
  cmake_parse_arguments(ARG "GL;AUDIO" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_GL)
    target_link_libraries(${name} PRIVATE mw_gltest)
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(env "SDL_AUDIODRIVER=dummy" "MW_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
  if(ARG_GL)
    set_tests_properties(${name} PROPERTIES LABELS gl)
  endif()
endfunction()

# mw_add_bench(NAME SOURCES ... LIBS ...) : a benchmark program in build/bench/, built by `bench`.
function(mw_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(bench ${name})
endfunction()
