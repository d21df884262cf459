# Shared build helpers. Each area globs its own sources so that adding a class
# never means editing a list elsewhere.

# Build speed: a library of several sources compiles them against a precompiled header of the
# standard headers and of what the library names in PCH; the test programs share one
# precompiled header (tests/). Libraries added later get it through mw_add_library.
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without, to check that each file includes what it
# uses. MW_UNITY=ON compiles a library's sources a group at a time (mw_unity).
set(MW_PCH_STD <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <limits> <memory> <string> <string_view> <utility> <vector>)

# mw_precompile(TARGET SOURCE_COUNT [HEADERS...]) : the precompiled header above. It pays off
# only when several sources include it.
function(mw_precompile target count)
  if(count GREATER 2)
    target_precompile_headers(${target} PRIVATE ${MW_PCH_STD} ${ARGN})
  endif()
endfunction()

# mw_unity(TARGET SOURCES...) : with MW_UNITY, the target compiles its C++ sources in groups of
# eight that define no file-level name in common (scripts/source_groups.py), since most of a
# source's compile time is parsing the headers it shares with its neighbours. A file that must
# stand alone (a macro before an include, a using-directive, a source that a ThreadSanitizer
# program compiles again) is compiled by itself. The groups are formed at configure time, for
# every target at once by mw_unity_groups (one run of the script: starting Python is not free):
# a name added later that two files of a group share breaks the build until the next configure,
# which the test script runs every time.
function(mw_unity target)
  list(FILTER ARGN INCLUDE REGEX "\\.cpp$")
  list(LENGTH ARGN count)
  if(NOT MW_UNITY OR count LESS 2)
    return()
  endif()
  list(TRANSFORM ARGN PREPEND "${target} ")
  set_property(GLOBAL APPEND PROPERTY MW_UNITY_SOURCES ${ARGN})
endfunction()

# mw_source_groups(MODE ENTRIES OUT_VAR) : scripts/source_groups.py --MODE over ENTRIES (its
# input lines, kept in build/mw_unity/MODE.txt); OUT_VAR gets its output lines.
function(mw_source_groups mode entries out_var)
  set(list_file ${CMAKE_BINARY_DIR}/mw_unity/${mode}.txt)
  list(JOIN entries "\n" text)
  file(WRITE ${list_file} "${text}\n")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/source_groups.py 8
                          --${mode} ${list_file}
                  OUTPUT_VARIABLE lines COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${lines}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# mw_unity_groups() : called once at the end of the top folder's list, after every target. Each
# group is a source of ours in build/mw_unity/ that includes its members by relative path (not
# CMake's unity build, whose absolute paths would differ in every clone and miss the compiler
# cache); the members stay in the target as headers.
function(mw_unity_groups)
  get_property(entries GLOBAL PROPERTY MW_UNITY_SOURCES)
  get_property(alone GLOBAL PROPERTY MW_UNITY_ALONE)
  foreach(source IN LISTS alone)
    list(FILTER entries EXCLUDE REGEX " ${source}$")
  endforeach()
  if(NOT entries)
    return()
  endif()
  set(folder ${CMAKE_BINARY_DIR}/mw_unity)
  mw_source_groups(targets "${entries}" lines)
  set(groups)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ([0-9]+) (.+)$")
      set(group ${CMAKE_MATCH_1}_${CMAKE_MATCH_2})
      file(RELATIVE_PATH path ${folder} ${CMAKE_MATCH_3})
      string(APPEND text_${group} "#include \"${path}\"\n")
      set_source_files_properties(${CMAKE_MATCH_3} TARGET_DIRECTORY ${CMAKE_MATCH_1}
                                  PROPERTIES HEADER_FILE_ONLY ON)
      if(NOT group IN_LIST groups)
        list(APPEND groups ${group})
        set(target_${group} ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  foreach(group IN LISTS groups)
    # Written only when it changes, so that a configure rebuilds nothing by itself.
    file(CONFIGURE OUTPUT ${folder}/${group}.cpp
         CONTENT "// Sources of ${target_${group}} compiled as one (MW_UNITY).\n${text_${group}}" @ONLY)
    target_sources(${target_${group}} PRIVATE ${folder}/${group}.cpp)
  endforeach()
endfunction()

# mw_unity_program_groups() : the shared compilations of the test programs
# (mw_test_program_group), made at the end of the tests' folder, where GoogleTest's targets are
# known. Programs are grouped only with programs that link the same libraries
# and compile with the same options; one with definitions or include folders of its own stays
# alone.
function(mw_unity_program_groups)
  get_property(entries GLOBAL PROPERTY MW_UNITY_PROGRAMS)
  set(lines)
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^([^ ]+) (.+)$" _ "${entry}")
    set(program ${CMAKE_MATCH_1})
    set(source ${CMAKE_MATCH_2})
    get_target_property(definitions ${program} COMPILE_DEFINITIONS)
    get_target_property(includes ${program} INCLUDE_DIRECTORIES)
    if(definitions OR includes)
      continue()
    endif()
    # The libraries of our tools (fixture writers) do not part programs: a group links them all.
    get_target_property(libraries ${program} LINK_LIBRARIES)
    set(core)
    set(tools_${program})
    foreach(library IN LISTS libraries)
      if(TARGET ${library})
        get_target_property(imported ${library} IMPORTED)
        get_target_property(dir ${library} SOURCE_DIR)
        if(NOT imported AND dir MATCHES "^${CMAKE_SOURCE_DIR}/tools/")
          list(APPEND tools_${program} ${library})
          continue()
        endif()
      endif()
      list(APPEND core ${library})
    endforeach()
    list(SORT core)
    get_target_property(options ${program} COMPILE_OPTIONS)
    string(MAKE_C_IDENTIFIER "${core}${options}" key)
    set(libraries_${key} "${core}")
    list(APPEND lines "${key} ${program} ${source}")
  endforeach()
  if(NOT lines)
    return()
  endif()
  set(folder ${CMAKE_BINARY_DIR}/mw_unity)
  mw_source_groups(programs "${lines}" lines)
  set(groups)
  set(count 0)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^ ]+) ([0-9]+) ([^ ]+) (.+)$")
      continue()
    endif()
    set(key ${CMAKE_MATCH_1})
    set(program ${CMAKE_MATCH_3})
    set(source ${CMAKE_MATCH_4})
    if(NOT DEFINED group_${key}_${CMAKE_MATCH_2})
      set(group_${key}_${CMAKE_MATCH_2} mw_tests_${count})
      set(library_${count} ${key})
      list(APPEND groups ${count})
      math(EXPR count "${count} + 1")
    endif()
    set(group ${group_${key}_${CMAKE_MATCH_2}})
    file(RELATIVE_PATH path ${folder} ${source})
    string(APPEND text_${group} "#include \"${path}\"\n")
    if(NOT program IN_LIST programs_${group})
      list(APPEND programs_${group} ${program})
      list(APPEND tools_${group} ${tools_${program}})
    endif()
  endforeach()
  foreach(index IN LISTS groups)
    set(group mw_tests_${index})
    file(CONFIGURE OUTPUT ${folder}/${group}.cpp
         CONTENT "// Test programs ${programs_${group}} compiled as one (MW_UNITY).\n${text_${group}}"
         @ONLY)
    add_executable(${group} ${folder}/${group}.cpp)
    mw_test_code(${group})
    # GCC takes an included source for a header, shared by several units, and warns of its
    # classes built on a type of its anonymous namespace; here each is read once.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${group} PRIVATE -Wno-subobject-linkage)
    endif()
    list(REMOVE_DUPLICATES tools_${group})
    target_link_libraries(${group} PRIVATE ${libraries_${library_${index}}} ${tools_${group}})
    # The members stay programs of their own, built only when asked for; their CTest entries
    # run the group's program.
    foreach(program IN LISTS programs_${group})
      set_target_properties(${program} PROPERTIES EXCLUDE_FROM_ALL ON MW_RUNNER ${group})
    endforeach()
  endforeach()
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
  mw_unity(${name} ${srcs})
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
  # Mesa's software renderer draws on the calling thread: CTest already runs a test per core,
  # and a rasteriser thread of its own in every GL test only adds switching between them. Nor
  # does it then hand its fences between threads, which now and then crashed a play under a full
  # machine (an abort in the rasteriser thread's lock, the game's thread waiting on its fence).
  set(env "SDL_AUDIODRIVER=dummy" "MW_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "LP_NUM_THREADS=0")
  if(MW_SANITIZE)
    list(APPEND env
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
      # use_tls=0: the leak scan of this compiler's runtime reads stale records of the
      # thread-local blocks of libraries that SDL loaded and unloaded (the GL driver), and now and
      # then crashes on one ("Tracer caught signal 11"). Leaving thread-local storage out of the
      # roots can only report more, never hide a leak.
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0:use_tls=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  list(APPEND env "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
  # The game program for the tests that start it: through the environment, so that their objects
  # do not depend on where the tree lies and a fresh clone finds them in the compiler cache.
  if(TARGET marshwind)
    list(APPEND env "MW_PROGRAM=$<TARGET_FILE:marshwind>")
  endif()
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

# mw_test_program_group(NAME FILTER_VAR SOURCES...) : with MW_UNITY, test programs that link the
# same libraries share their compilations: mw_unity_groups compiles the sources of up to eight
# such programs as one program (no two with a file-level name or a test suite in common), which
# each member's CTest entry runs with only that member's suites (FILTER_VAR); the members are
# built only when asked for. A test case written in a form that the suite
# pattern does not see would be left out of the filter without a word, so it stops the configure.
function(mw_test_program_group name filter_var)
  set(suites)
  foreach(source IN LISTS ARGN)
    get_filename_component(source ${source} ABSOLUTE)
    file(READ ${source} text)
    string(REGEX MATCHALL "(^|\n)TEST(_F)?\\([ \t]*[A-Za-z0-9_]+[ \t]*," found "${text}")
    string(REGEX MATCHALL "[^A-Za-z0-9_\"]TEST(_F|_P)?[ \t]*\\(" uses "\n${text}")
    list(LENGTH found found_count)
    list(LENGTH uses use_count)
    if(NOT found_count EQUAL use_count)
      message(FATAL_ERROR "${source}: a test case not at the start of a line as TEST(Suite, "
                          "...) or TEST_F(Suite, ...); the grouped test programs would miss it")
    endif()
    foreach(case IN LISTS found)
      string(REGEX REPLACE "^\n?TEST(_F)?\\([ \t]*([A-Za-z0-9_]+).*" "\\2" suite "${case}")
      list(APPEND suites ${suite})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY MW_UNITY_PROGRAMS "${name} ${source}")
  endforeach()
  list(REMOVE_DUPLICATES suites)
  list(JOIN suites ".*:" filter)
  set(${filter_var} "--gtest_filter=${filter}.*" PARENT_SCOPE)
endfunction()

# mw_plays_game(OUT SOURCES...) : OUT is true when a test's sources (with the tests' support
# headers they include, followed down) start the game's run loop or the launcher, or load our
# sample data's levels into the engine. Such a case can take minutes under the sanitizers on a
# loaded machine, so its program must give every case an entry of its own (mw_add_test).
function(mw_plays_game out)
  if(NOT MW_TEST_ROOT)
    set(MW_TEST_ROOT ${PROJECT_SOURCE_DIR}/tests)
  endif()
  set(pending ${ARGN})
  set(seen)
  set(plays FALSE)
  set(sample FALSE)
  set(engine FALSE)
  while(pending)
    list(POP_FRONT pending file)
    get_filename_component(file ${file} ABSOLUTE)
    if(file IN_LIST seen OR NOT EXISTS ${file})
      continue()
    endif()
    list(APPEND seen ${file})
    file(STRINGS ${file} includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      if(line MATCHES "\"Flow/(MWGame|Launcher)\\.h\"")
        set(plays TRUE)
      elseif(line MATCHES "\"SampleData/SampleData\\.h\"")
        set(sample TRUE)
      elseif(line MATCHES "\"World/MWEngine\\.h\"")
        set(engine TRUE)
      elseif(line MATCHES "\"(support/[^\"]+)\"")
        list(APPEND pending ${MW_TEST_ROOT}/${CMAKE_MATCH_1})
      endif()
    endforeach()
  endwhile()
  if(sample AND engine)
    set(plays TRUE)
  endif()
  set(${out} ${plays} PARENT_SCOPE)
endfunction()

# mw_add_test(NAME SOURCES ... LIBS ... [GL] [AUDIO] [TSAN] [PER_CASE] [PLAY] [TIMEOUT s]) : one
# GoogleTest program. GL tests share one window per program (tests/support/GLTestFixture); CTest
# runs under Xvfb from the test script. TSAN builds the program with ThreadSanitizer (list the
# sources under test among SOURCES so that they are instrumented); it exists only in builds
# without the address sanitizer, since the two cannot share a program. PER_CASE gives every
# TEST of the sources its own CTest entry, so that a slow program's cases run in parallel. PLAY
# marks a program whose cases play our sample missions from a recording or from input through
# the game's own queue (or the X server): its entries carry the label play, which
# scripts/coverage-play.sh runs to see what of the game the plays reach.
function(mw_add_test name)
  cmake_parse_arguments(ARG "GL;AUDIO;TSAN;PER_CASE;PLAY" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(ARG_TSAN AND MW_SANITIZE)
    return()
  endif()
  if(NOT ARG_PER_CASE)
    mw_plays_game(plays ${ARG_SOURCES})
    if(plays)
      message(SEND_ERROR "${name} starts the game or plays a mission: give it PER_CASE (and "
                          "TIMEOUT 900), so that its time limit holds one case, not all of them")
    endif()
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
    # The program compiles these sources itself and takes the rest from the libraries: each must
    # stay an archive member of its own there, or the linker would find it twice.
    foreach(source IN LISTS ARG_SOURCES)
      get_filename_component(source ${source} ABSOLUTE)
      set_property(GLOBAL APPEND PROPERTY MW_UNITY_ALONE ${source})
    endforeach()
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
    set(filter)
    if(MW_UNITY AND NOT ARG_TSAN)
      mw_test_program_group(${name} filter ${ARG_SOURCES})
    endif()
    if(MW_UNITY AND NOT ARG_TSAN)
      # The program that runs the entry: this one, or the group's (mw_unity_program_groups).
      set_target_properties(${name} PROPERTIES MW_RUNNER ${name})
      add_test(NAME ${name} COMMAND $<TARGET_FILE:$<TARGET_PROPERTY:${name},MW_RUNNER>> ${filter})
    else()
      add_test(NAME ${name} COMMAND ${name} ${filter})
    endif()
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
  if(ARG_PLAY)
    list(APPEND labels play)
    add_dependencies(mw_play_tests ${name})
  endif()
  if(mw_sampledata IN_LIST ARG_LIBS)
    # Our sample data, written once per run by the SampleDataWritten entry and copied by the
    # tests (tests/support/SampleDataCopy.h).
    list(APPEND env "MW_SAMPLE_DATA_DIR=${MW_SAMPLE_DATA_DIR}")
    set_tests_properties(${entries} PROPERTIES FIXTURES_REQUIRED MWSampleData)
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
  if(MW_BENCH_TESTS)
    # Its short mode as a test: one small iteration of each measurement, nothing judged. It
    # checks that the benchmark runs, not how fast: the limit leaves room for a loaded machine,
    # where the mission at scale takes minutes to set up.
    set(args)
    if("benchmark::benchmark" IN_LIST ARG_LIBS)
      set(args --benchmark_min_time=0)
    endif()
    add_test(NAME ${name}Short COMMAND ${name} ${args})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/run/${name}Short)
    file(MAKE_DIRECTORY ${dir})
    mw_test_environment(env)
    list(APPEND env MW_BENCH_SHORT=1)
    set_tests_properties(${name}Short PROPERTIES WORKING_DIRECTORY ${dir} TIMEOUT 600
                         ENVIRONMENT "${env}" LABELS bench)
  endif()
endfunction()
