# Recording a run and replaying it: the file's layout and faults, runs of the
# game recorded and replayed headless, the program's --replay on bad files,
# recorded runs in the real window, and a fuzz target for the reader.

add_executable(replay_tests
  ${CMAKE_CURRENT_LIST_DIR}/replay_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_run_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_viewer_test.cpp)
target_link_libraries(replay_tests PRIVATE veltrano_harness GTest::gtest_main)
# The program itself, for --replay on files.
target_compile_definitions(replay_tests PRIVATE VELTRANO_EXECUTABLE="${emulator} $<TARGET_FILE:veltrano>"
                           VELTRANO_GAME_VERSION="${PROJECT_VERSION}" VELTRANO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(CMAKE_CROSSCOMPILING_EMULATOR)
  # The emulator takes address space of its own (qemu: 128 MB for its translated code).
  target_compile_definitions(replay_tests PRIVATE VELTRANO_EMULATED=1)
endif()
add_dependencies(replay_tests veltrano)
gtest_discover_tests(replay_tests TEST_PREFIX "scenario." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 120)
if(TARGET game_assets)
  add_dependencies(replay_tests game_assets)
endif()

# Recorded in the real window under Xvfb, each with a display and a folder of its own.
add_test(NAME desktop.replay_of_a_recorded_campaign_run
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_replay.sh ${GAME_DIR})
set_tests_properties(desktop.replay_of_a_recorded_campaign_run PROPERTIES LABELS desktop TIMEOUT 600)
add_test(NAME desktop.replay_of_a_recorded_techno_duel
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_replay_duel.sh ${GAME_DIR})
set_tests_properties(desktop.replay_of_a_recorded_techno_duel PROPERTIES LABELS desktop TIMEOUT 480)
add_test(NAME desktop.replay_of_a_killed_recording
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_replay_killed.sh ${GAME_DIR})
set_tests_properties(desktop.replay_of_a_killed_recording PROPERTIES LABELS desktop TIMEOUT 300)

if(VELTRANO_FUZZ)
  # The reader is compiled into the target itself so that libFuzzer sees its branches.
  add_fuzz_target(fuzz_replay_reader
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_reader.cpp
    ${PROJECT_SOURCE_DIR}/src/replay/replay_file.cpp)
  target_include_directories(fuzz_replay_reader PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set(REPLAY_CORPUS ${CMAKE_BINARY_DIR}/fuzz-corpus/replay)
  add_executable(replay_seeds ${CMAKE_CURRENT_LIST_DIR}/replay_seeds.cpp ${PROJECT_SOURCE_DIR}/src/replay/replay_file.cpp)
  target_include_directories(replay_seeds PRIVATE ${PROJECT_SOURCE_DIR}/src)
  add_dependencies(fuzz_replay_reader replay_seeds)
  add_test(NAME fuzz.replay_seeds COMMAND replay_seeds ${REPLAY_CORPUS})
  set_tests_properties(fuzz.replay_seeds PROPERTIES LABELS fuzz TIMEOUT 30 FIXTURES_SETUP replay_corpus)
  # VELTRANO_FUZZ_SECONDS of fuzzing.
  add_test(NAME fuzz.replay_reader
           COMMAND fuzz_replay_reader -max_total_time=${VELTRANO_FUZZ_SECONDS} -max_len=4096 -artifact_prefix=${FUZZ_ARTIFACTS}/
                   ${REPLAY_CORPUS})
  set_tests_properties(fuzz.replay_reader PROPERTIES LABELS fuzz TIMEOUT 90 FIXTURES_REQUIRED replay_corpus)
endif()
