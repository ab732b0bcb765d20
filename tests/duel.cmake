# Tests of the duel: the line-up, fights and whole matches driven headless on
# the built game files, and the duel in the real window.

add_library(duel_stage STATIC ${CMAKE_CURRENT_LIST_DIR}/duel_stage.cpp)
target_link_libraries(duel_stage PUBLIC veltrano_harness)
# Pilots that fly both ships from the fight's state (records, the sync test).
add_library(duel_pilot STATIC ${CMAKE_CURRENT_LIST_DIR}/duel_pilot.cpp)
target_link_libraries(duel_pilot PUBLIC veltrano_harness)

add_executable(duel_tests
  ${CMAKE_CURRENT_LIST_DIR}/duel_fight_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/duel_lineup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/duel_match_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/duel_weapons_test.cpp)
target_link_libraries(duel_tests PRIVATE duel_stage GTest::gtest_main)
gtest_discover_tests(duel_tests TEST_PREFIX "scenario." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 120)
if(TARGET game_assets)
  add_dependencies(duel_tests game_assets)
endif()

# The duel in the real window: both players' keys at once on one keyboard.
add_test(NAME desktop.duel_arena_both_players_and_leaving
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_duel.sh ${GAME_DIR})
# Alone: how far the ships fly while keys are held for a fixed time depends
# on the game's pace (it failed twice in seven runs beside up to 24 others).
set_tests_properties(desktop.duel_arena_both_players_and_leaving PROPERTIES
                     LABELS desktop TIMEOUT 480 RUN_SERIAL TRUE)

# Catches what the window shows only briefly (the laser beam's 100 ms).
add_executable(x11_colour_watch ${CMAKE_CURRENT_LIST_DIR}/x11_colour_watch.cpp)
target_link_libraries(x11_colour_watch PRIVATE X11::X11)
add_test(NAME desktop.duel_techno_shield_and_laser
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_duel_weapons.sh ${GAME_DIR} $<TARGET_FILE:x11_colour_watch>)
# Alone: the beam is on screen for 100 ms, which a watcher starved of the
# processor can miss (seen on a machine ten times oversubscribed).
set_tests_properties(desktop.duel_techno_shield_and_laser PROPERTIES
                     LABELS desktop TIMEOUT 600 COST 50 RUN_SERIAL TRUE)
