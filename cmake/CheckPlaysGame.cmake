# cmake -DMW_TEST_ROOT=DIR -P CheckPlaysGame.cmake: prints, for each test source directly under
# DIR, whether mw_plays_game finds that it starts the game or plays a mission ("NAME plays" or
# "NAME does not play"), following the support headers it includes.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/MWHelpers.cmake)
file(GLOB sources ${MW_TEST_ROOT}/*.cpp)
list(SORT sources)
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME)
  mw_plays_game(plays ${source})
  if(plays)
    message("${name} plays")
  else()
    message("${name} does not play")
  endif()
endforeach()
