# Runs tools/check_floors.cmake on small trees written here and checks what it reports.
#   cmake -DCHECK=tools/check_floors.cmake -DWORK=<scratch folder> -P tests/tools/check_floors_test.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DCHECK=<check_floors.cmake> -DWORK=<scratch folder> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

set(failures 0)

# floor_case(<name> EXPECT pass|fail FILES <path> <text> ... [SHOWS <text>...] [HIDES <text>...] [ARGS <-D...>...])
function(floor_case name)
  cmake_parse_arguments(PARSE_ARGV 1 c "" "EXPECT" "FILES;SHOWS;HIDES;ARGS")
  string(MAKE_C_IDENTIFIER "${name}" id)
  set(root "${WORK}/${id}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}/src")
  list(LENGTH c_FILES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET c_FILES ${i} path)
    list(GET c_FILES ${j} text)
    file(WRITE "${root}/${path}" "${text}")
  endforeach()

  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${root}" ${c_ARGS} -P "${CHECK}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(all "${out}${err}")
  set(problems "")
  if(c_EXPECT STREQUAL "pass" AND NOT rc EQUAL 0)
    list(APPEND problems "exited with ${rc}, expected success")
  elseif(c_EXPECT STREQUAL "fail" AND rc EQUAL 0)
    list(APPEND problems "succeeded, expected a failure")
  endif()
  foreach(s IN LISTS c_SHOWS)
    string(FIND "${all}" "${s}" at)
    if(at EQUAL -1)
      list(APPEND problems "does not show: ${s}")
    endif()
  endforeach()
  foreach(s IN LISTS c_HIDES)
    string(FIND "${all}" "${s}" at)
    if(NOT at EQUAL -1)
      list(APPEND problems "shows what it should not: ${s}")
    endif()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(NOTICE "FAIL ${name}:\n  ${text}\n--- its output:\n${all}---")
    math(EXPR f "${failures} + 1")
    set(failures ${f} PARENT_SCOPE)
  else()
    message(NOTICE "ok   ${name}")
  endif()
endfunction()

# Every include goes down or sideways: by root, beside the file, by "../" inside its own floor, to a package.
floor_case("a downhill tree passes" EXPECT pass
  FILES
    src/engine/world.h "#include <vector>\n"
    src/platform/ui/ui.h "#include \"engine/world.h\"\n#include \"DetourNavMesh.h\"\n"
    src/platform/ui/ui.cpp "#include \"ui.h\"\n#include \"platform/ui/ui.h\"\n"
    src/scene/scene_file.h "#include \"platform/ui/ui.h\"\n"
    src/game/state/state.h "#include \"engine/world.h\"\n"
    src/game/battle/spawn.h "#include \"game/state/state.h\"\n#include \"scene/scene_file.h\"\n"
    src/game/battle/spawn.cpp "#include \"../state/state.h\"\n#include \"spawn.h\"\n"
    src/game/screens/menu_ui.h "#include \"game/battle/spawn.h\"\n"
    src/game/game.cpp "#include \"game/screens/menu_ui.h\"\n#include \"game/state/state.h\"\n"
    src/game/shared/battle_view.h "#include \"game/state/state.h\"\n"
    src/frontend/frontend.h "#include \"platform/ui/ui.h\"\n"
    src/frontend/frontend.cpp "#include \"frontend.h\"\n#include \"game/shared/battle_view.h\"\n"
    src/app/main.cpp "#include \"game/game.h\"\n#include \"frontend/frontend.h\"\n"
  HIDES "src/" "loop")

floor_case("a layer including a floor above" EXPECT fail
  FILES
    src/engine/object.h "#pragma once\n#include \"frontend/gl.h\"\n"
    src/platform/log/log.cpp "// the log\n#include <mutex>\n\n#  include \"game/game.h\"\n#include \"engine/object.h\"\n"
    src/game/game.h "#include \"platform/log/log.h\"\n"
  SHOWS
    "src/engine/object.h:2: #include \"frontend/gl.h\": engine is below frontend"
    "src/platform/log/log.cpp:4: #include \"game/game.h\": platform is below game"
    "loop between platform, game: platform -> game -> platform"
    "2 offence(s) against the floors, 1 loop(s)"
  HIDES "engine/object.h\": " "src/game/game.h:")

# The include roots stop "game/game.h" in a platform target; a path beside the file does not go through them.
floor_case("an include climbing out by ../" EXPECT fail
  FILES
    src/platform/ui/ui.h "\n"
    src/platform/ui/ui.cpp "#include \"ui.h\"\n#include \"../../game/game.h\"\n"
    src/game/game.h "\n"
  SHOWS "src/platform/ui/ui.cpp:2: #include \"../../game/game.h\": platform is below game"
  HIDES "ui.cpp:1:")

set(loop_tree
    src/game/analytics/events.cpp "#include \"game/battle/spawn.h\"\n"
    src/game/battle/spawn.h "#include \"game/state/state.h\"\n#include \"game/screens/menu_ui.h\"\n"
    src/game/screens/menu_ui.h "#include \"game/analytics/events.h\"\n#include \"game/battle/spawn.h\"\n"
    src/game/state/state.h "\n")
floor_case("the game's order and a loop between its folders" EXPECT fail
  FILES ${loop_tree}
  SHOWS
    "src/game/analytics/events.cpp:1: #include \"game/battle/spawn.h\": game/analytics is below game/battle (state < shared < analytics"
    "src/game/battle/spawn.h:2: #include \"game/screens/menu_ui.h\": game/battle is below game/screens"
    "loop between game/analytics, game/battle, game/screens: game/analytics -> game/battle -> game/screens -> game/analytics"
    "2 offence(s) against the floors, 1 loop(s)"
  HIDES "menu_ui.h:" "spawn.h:1:")

floor_case("the include graph as a table" EXPECT fail ARGS -DGRAPH=1
  FILES ${loop_tree}
  SHOWS
    "game/battle       -> game/state 1, game/screens 1 UP\n"
    "game/screens      -> game/analytics 1, game/battle 1\n"
    "game/state        -> (nothing)\n")

floor_case("the include graph as a dot graph" EXPECT fail ARGS -DGRAPH=dot
  FILES ${loop_tree}
  SHOWS
    "digraph floors {"
    "\"game/battle\" -> \"game/screens\" [label=1, color=red, fontcolor=red];"
    "\"game/screens\" -> \"game/battle\" [label=1];")

# The front end reads the fight through game/shared alone: no other game folder, not the game's top, not
# by "../" either, and only from its sources, its headers staying clear of the game. The app above it may
# include any of them.
floor_case("the front end reaching past game/shared" EXPECT fail ARGS -DGRAPH=1
  FILES
    src/game/state/state.h "\n"
    src/game/shared/battle_view.h "#include \"game/state/state.h\"\n"
    src/game/battle/enemy.h "#include \"game/shared/battle_view.h\"\n"
    src/game/game.h "#include \"game/battle/enemy.h\"\n"
    src/frontend/overlay.cpp "#include \"game/shared/battle_view.h\"\n#include \"game/battle/enemy.h\"\n"
    src/frontend/gather.cpp "#include \"../game/state/state.h\"\n"
    src/frontend/view.h "#include \"game/game.h\"\n"
    src/frontend/overlay.h "#include \"engine/world.h\"\n#include \"game/shared/battle_view.h\"\n"
    src/engine/world.h "\n"
    src/app/main.cpp "#include \"game/battle/enemy.h\"\n#include \"game/state/state.h\"\n#include \"frontend/view.h\"\n"
  SHOWS
    "src/frontend/overlay.cpp:2: #include \"game/battle/enemy.h\": the front end sees the game only through game/shared"
    "src/frontend/gather.cpp:1: #include \"../game/state/state.h\": the front end sees the game only through"
    "src/frontend/view.h:1: #include \"game/game.h\": the front end sees the game only through"
    "src/frontend/overlay.h:2: #include \"game/shared/battle_view.h\": a front-end header includes nothing of the game"
    "frontend          -> engine 1, game/state 1 SHUT, game/shared 2 SHUT, game/battle 1 SHUT, game 1 SHUT\n"
    "4 offence(s) against the floors, 0 loop(s)"
  HIDES "overlay.cpp:1:" "src/app/")

floor_case("a game folder reaching the game's top, and folders with no place" EXPECT fail
  FILES
    src/tools/probe.cpp "#include \"game/game.h\"\n"
    src/game/state/state.h "#include \"game/game.h\"\n"
    src/game/extras/bonus.h "#include \"game/state/state.h\"\n"
    src/game/screens/shop.h "#include \"game/extras/bonus.h\"\n"
    src/game/game.h "#include \"game/screens/shop.h\"\n"
  SHOWS
    "src/game/state/state.h:1: #include \"game/game.h\": game/state is below the game's top"
    "src/game/screens/shop.h:1: #include \"game/extras/bonus.h\": game/extras has no place in the game's order"
    "src/game/extras: a game folder with no place in the game's order"
    "src/tools: a folder with no place among the layers"
    "4 offence(s) against the floors"
  HIDES "bonus.h:1:")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
