# Tests of the campaign: the spawn tables (unit), the mission frame's combat
# and the campaign flow driven headless (scenario), whole missions flown by a
# small pilot, and the desktop run of a mission.

add_executable(campaign_unit_tests ${CMAKE_CURRENT_LIST_DIR}/campaign_schedule_test.cpp)
target_link_libraries(campaign_unit_tests PRIVATE veltrano_harness GTest::gtest_main)
gtest_discover_tests(campaign_unit_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 60)

# The pilot that flies whole missions, shared by the campaign's, the boss's
# and the records' tests.
add_library(campaign_pilot STATIC ${CMAKE_CURRENT_LIST_DIR}/campaign_pilot.cpp)
target_link_libraries(campaign_pilot PUBLIC veltrano_harness)

add_executable(campaign_tests
  ${CMAKE_CURRENT_LIST_DIR}/campaign_combat_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign_flow_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/campaign_mission_test.cpp)
target_link_libraries(campaign_tests PRIVATE campaign_pilot GTest::gtest_main)
gtest_discover_tests(campaign_tests TEST_PREFIX "scenario." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 120)
if(TARGET game_assets)
  add_dependencies(campaign_tests game_assets)
endif()

# The real executable under Xvfb: a new game on slot 1, the mission scrolls, R leaves.
add_test(NAME desktop.campaign_new_game_mission_and_r
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_campaign.sh ${GAME_DIR})
set_tests_properties(desktop.campaign_new_game_mission_and_r PROPERTIES LABELS desktop TIMEOUT 480)
