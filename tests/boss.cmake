# Tests of the final boss and the end credits: their steps called directly on
# the headless back end with the built game files (the campaign's mission rig),
# mission 4 flown whole by the campaign's pilot, and the flow through the real
# program.

add_executable(boss_tests
  ${CMAKE_CURRENT_LIST_DIR}/boss_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ending_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boss_mission_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boss_flow_test.cpp)
target_link_libraries(boss_tests PRIVATE campaign_pilot GTest::gtest_main)
gtest_discover_tests(boss_tests TEST_PREFIX "scenario." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 120)
if(TARGET game_assets)
  add_dependencies(boss_tests game_assets)
endif()

# The real executable under Xvfb: a slot holding mission 5 shows the credits
# and comes back to the main menu.
add_test(NAME desktop.credits_from_a_mission_5_slot
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_credits.sh ${GAME_DIR})
set_tests_properties(desktop.credits_from_a_mission_5_slot PROPERTIES LABELS desktop TIMEOUT 600 COST 55)
