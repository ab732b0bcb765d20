# The online duel's foundation: the fight's state taken and put back, the
# rollback back end (the game's clock with the energy tick, silent re-runs),
# the sync test over whole matches, and the input packets with a fuzz target
# for their reader.

add_library(net_fight STATIC ${CMAKE_CURRENT_LIST_DIR}/net_fight.cpp)
target_link_libraries(net_fight PUBLIC duel_stage duel_pilot)

add_executable(net_tests
  ${CMAKE_CURRENT_LIST_DIR}/net_packet_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_slot_check_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_sync_test.cpp)
target_link_libraries(net_tests PRIVATE net_fight GTest::gtest_main)
gtest_discover_tests(net_tests TEST_PREFIX "net." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 120)
if(TARGET game_assets)
  add_dependencies(net_tests game_assets)
endif()

# The connection on 127.0.0.1 through a lossy relay of our own: every test
# bounds its waits, the longest a few seconds.
add_library(net_relay STATIC ${CMAKE_CURRENT_LIST_DIR}/net_relay.cpp)
add_executable(net_link_tests ${CMAKE_CURRENT_LIST_DIR}/net_link_test.cpp)
target_link_libraries(net_link_tests PRIVATE veltrano_core net_relay GTest::gtest_main)
gtest_discover_tests(net_link_tests TEST_PREFIX "net." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 30)

# Two game instances, each a process of its own, through the relay.
add_library(net_peer STATIC ${CMAKE_CURRENT_LIST_DIR}/net_peer.cpp)
target_link_libraries(net_peer PUBLIC duel_stage duel_pilot net_relay)
add_executable(net_game_tests ${CMAKE_CURRENT_LIST_DIR}/net_game_test.cpp)
target_link_libraries(net_game_tests PRIVATE net_peer GTest::gtest_main)
gtest_discover_tests(net_game_tests TEST_PREFIX "net." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 120)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  # Under an emulator a game keeps the pace of 60 frames a second only roughly.
  target_compile_definitions(net_game_tests PRIVATE VELTRANO_EMULATED=1)
endif()
if(TARGET game_assets)
  add_dependencies(net_game_tests game_assets)
endif()

# The measurements (felt latency, rollbacks, processor time, 20 matches
# through 100 ms with loss): minutes, outside the tests.
#   cmake --build build --target net_bench && build/tests/net_bench [latency|matches]
add_executable(net_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/net_bench.cpp)
target_link_libraries(net_bench PRIVATE net_peer)

if(VELTRANO_FUZZ)
  # The readers are compiled into the target itself so that libFuzzer sees its branches.
  add_fuzz_target(fuzz_input_packet
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_input_packet.cpp
    ${PROJECT_SOURCE_DIR}/src/net/input_packet.cpp
    ${PROJECT_SOURCE_DIR}/src/net/messages.cpp)
  target_include_directories(fuzz_input_packet PRIVATE ${PROJECT_SOURCE_DIR}/src)
  # VELTRANO_FUZZ_SECONDS of fuzzing.
  add_test(NAME fuzz.input_packet
           COMMAND fuzz_input_packet -max_total_time=${VELTRANO_FUZZ_SECONDS} -max_len=256 -artifact_prefix=${FUZZ_ARTIFACTS}/)
  set_tests_properties(fuzz.input_packet PROPERTIES LABELS fuzz TIMEOUT 90)
endif()

# The real window: two games under Xvfb, host and join, a fight on both, the
# joining game killed mid-fight and the host back at the main menu.
add_test(NAME desktop.online_duel_host_join_and_the_other_killed
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_online.sh ${GAME_DIR})
set_tests_properties(desktop.online_duel_host_join_and_the_other_killed PROPERTIES LABELS desktop TIMEOUT 300)

# A whole "Techno" match online in the real window: host and join each hold
# their keys through five fights to the winner picture and "LEVELS", X there
# ends the online duel on both, and "Ende" leaves both with status 0. About a
# minute and a half on a busy machine: started first.
add_test(NAME desktop.online_match_techno_to_its_end_and_x_on_levels
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_online_match.sh ${GAME_DIR} $<TARGET_FILE:x11_colour_watch>)
set_tests_properties(desktop.online_match_techno_to_its_end_and_x_on_levels PROPERTIES
                     LABELS desktop TIMEOUT 240 COST 90)
