# The include rules, checked over the whole tree (cmake -DMW_ROOT=<tree> -P CheckLayering.cmake):
# - no include climbs with "../", anywhere;
# - under code/, every quoted include is rooted at a layer folder ("Platform/...",
#   "VCLIBNG/...", "ScriptCompiler/...", or a game subsystem such as "World/..."), and no file
#   includes a layer above its own: platform < engine library < script runtime < game;
# - within the game, the common folder (code/Game/Common) includes no subsystem: only itself and
#   the layers below the game;
# - no header of the elements includes the world (the world's headers include the elements'; an
#   element header declares the world classes it names instead);
# - the profile folder (code/Game/Profile: the profiles, the save lists, the campaign) includes
#   only itself, the common folder and the layers below the game: the menus and the game flow
#   both stand on it;
# - the game flow (code/Game/Flow: the launcher and the running mission) is the game's top: no
#   other folder of the game includes it, only the program's entry does. The others read the
#   player's profile through the profile folder or the common folder's view of it, share the
#   launcher's screen waits from the common folder, and ask the running mission through hooks
#   that it installs;
# - the sound includes no other subsystem but the profile folder (whose campaign players it
#   defines): what it asks of the actors, the hostiles' alert and the loading screen goes through
#   hooks that they define;
# - the hostiles (code/Game/AI) include nothing of the view or the menus: their overlays fill
#   through the common folder's hook.
# Prints every offence as FILE:LINE and fails when there is one.
if(NOT MW_ROOT)
  message(FATAL_ERROR "set MW_ROOT to the source tree")
endif()

# The layer of a first include component or of a folder under code/: 0 platform, 1 engine
# library, 2 script runtime, 3 game (every folder of code/Game but the engine library).
function(mw_layer_of_component component out)
  if(component STREQUAL "Platform")
    set(${out} 0 PARENT_SCOPE)
  elseif(component STREQUAL "VCLIBNG")
    set(${out} 1 PARENT_SCOPE)
  elseif(component STREQUAL "ScriptCompiler")
    set(${out} 2 PARENT_SCOPE)
  elseif(IS_DIRECTORY "${MW_ROOT}/code/Game/${component}")
    set(${out} 3 PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The layer a file under code/ belongs to. The program's entry (Platform/Main) starts the game,
# so it sits on top.
function(mw_layer_of_file relative out)
  if(relative MATCHES "^code/Platform/Main/")
    set(${out} 3 PARENT_SCOPE)
  elseif(relative MATCHES "^code/Platform/")
    set(${out} 0 PARENT_SCOPE)
  elseif(relative MATCHES "^code/Game/VCLIBNG/")
    set(${out} 1 PARENT_SCOPE)
  elseif(relative MATCHES "^code/ScriptCompiler/")
    set(${out} 2 PARENT_SCOPE)
  else()
    set(${out} 3 PARENT_SCOPE)
  endif()
endfunction()

set(names "platform" "engine library" "script runtime" "game")
set(offences 0)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${MW_ROOT}
     ${MW_ROOT}/code/*.h ${MW_ROOT}/code/*.hpp ${MW_ROOT}/code/*.cpp ${MW_ROOT}/code/*.c
     ${MW_ROOT}/tests/*.h ${MW_ROOT}/tests/*.cpp ${MW_ROOT}/bench/*.h ${MW_ROOT}/bench/*.cpp
     ${MW_ROOT}/tools/*.h ${MW_ROOT}/tools/*.cpp)
list(SORT files)
foreach(file IN LISTS files)
  file(STRINGS ${MW_ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  if(NOT lines)
    continue()
  endif()
  # Line numbers: split the whole file into lines, taking out what CMake lists treat specially.
  file(READ ${MW_ROOT}/${file} text)
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" all "${text}")
  set(number 0)
  mw_layer_of_file(${file} own)
  foreach(line IN LISTS all)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    if(path MATCHES "(^|/)\\.\\./")
      message("${file}:${number}: include climbs with ../: ${path}")
      math(EXPR offences "${offences} + 1")
      continue()
    endif()
    if(NOT file MATCHES "^code/" OR NOT quote STREQUAL "\"")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" first "${path}")
    mw_layer_of_component("${first}" layer)
    if(layer STREQUAL "" OR NOT path MATCHES "/")
      message("${file}:${number}: include not rooted at a layer folder: ${path}")
      math(EXPR offences "${offences} + 1")
    elseif(layer GREATER own)
      list(GET names ${own} from)
      list(GET names ${layer} to)
      message("${file}:${number}: the ${from} includes the ${to}: ${path}")
      math(EXPR offences "${offences} + 1")
    elseif(file MATCHES "^code/Game/Common/" AND layer EQUAL 3 AND NOT first STREQUAL "Common")
      message("${file}:${number}: the common folder includes a game subsystem: ${path}")
      math(EXPR offences "${offences} + 1")
    elseif(file MATCHES "^code/Game/Profile/" AND layer EQUAL 3 AND NOT first MATCHES "^(Common|Profile)$")
      message("${file}:${number}: the profile folder includes a game subsystem: ${path}")
      math(EXPR offences "${offences} + 1")
    elseif(file MATCHES "^code/Game/Elements/.*\\.h(pp)?$" AND first STREQUAL "World")
      message("${file}:${number}: an element header includes the world (declare the class): ${path}")
      math(EXPR offences "${offences} + 1")
    elseif(file MATCHES "^code/Game/([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL "Flow" AND
           first STREQUAL "Flow")
      message("${file}:${number}: the ${CMAKE_MATCH_1} folder includes the game flow: ${path}")
      math(EXPR offences "${offences} + 1")
    elseif(file MATCHES "^code/Game/Sound/" AND layer EQUAL 3 AND NOT first MATCHES "^(Common|Profile|Sound)$")
      message("${file}:${number}: the sound includes a subsystem above it: ${path}")
      math(EXPR offences "${offences} + 1")
    elseif(file MATCHES "^code/Game/AI/" AND first MATCHES "^(UI|View)$")
      message("${file}:${number}: the hostiles include the ${first} folder: ${path}")
      math(EXPR offences "${offences} + 1")
    endif()
  endforeach()
endforeach()

if(offences GREATER 0)
  message(FATAL_ERROR "${offences} include(s) break the layering")
endif()
list(LENGTH files count)
message("layering holds over ${count} files")
