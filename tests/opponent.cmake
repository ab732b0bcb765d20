# The computer opponent: its seat seam, its line-up answers and fights
# headless, the option and the setting, and a match recorded and replayed.
# Its benchmark (opponent_bench) is a program of its own outside the tests:
#   cmake --build build --target opponent_bench && build/tests/opponent_bench

add_library(opponent_match STATIC ${CMAKE_CURRENT_LIST_DIR}/opponent_match.cpp)
target_link_libraries(opponent_match PUBLIC duel_stage)

add_executable(opponent_tests
  ${CMAKE_CURRENT_LIST_DIR}/opponent_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opponent_choice_test.cpp)
target_link_libraries(opponent_tests PRIVATE opponent_match GTest::gtest_main)
gtest_discover_tests(opponent_tests TEST_PREFIX "scenario." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 120)
if(TARGET game_assets)
  add_dependencies(opponent_tests game_assets)
endif()

add_executable(opponent_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/opponent_bench.cpp)
target_link_libraries(opponent_bench PRIVATE opponent_match)
if(TARGET game_assets)
  add_dependencies(opponent_bench game_assets)
endif()

# The real window under Xvfb: a recorded Normal match against the computer,
# the first player driven with xdotool, to the winner screen and "Ende"; its
# replay with --fast matches.
add_test(NAME desktop.duel_against_the_computer
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_opponent.sh ${GAME_DIR})
set_tests_properties(desktop.duel_against_the_computer PROPERTIES LABELS desktop TIMEOUT 300 COST 120)
