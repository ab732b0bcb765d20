# Tests of the profiles: the slot files (unit), the new game and the weapons
# shop driven headless (scenario), and a fuzz target for the two slot readers.

# Slot files: no game files needed.
add_executable(profile_tests ${CMAKE_CURRENT_LIST_DIR}/profile_test.cpp)
target_link_libraries(profile_tests PRIVATE veltrano_harness GTest::gtest_main)
gtest_discover_tests(profile_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES PROPERTIES LABELS headless)

# A save killed with SIGKILL at random moments, 1,000 times (a few seconds).
add_executable(killed_save_tests ${CMAKE_CURRENT_LIST_DIR}/killed_save_test.cpp)
target_link_libraries(killed_save_tests PRIVATE veltrano_harness GTest::gtest_main)
gtest_discover_tests(killed_save_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 240)

# The new game and the shop, headless, on the built game files.
add_executable(shop_tests ${CMAKE_CURRENT_LIST_DIR}/shop_test.cpp)
target_link_libraries(shop_tests PRIVATE veltrano_harness GTest::gtest_main)
gtest_discover_tests(shop_tests TEST_PREFIX "scenario." DISCOVERY_TIMEOUT 30 PROPERTIES LABELS headless)
if(TARGET game_assets)
  add_dependencies(shop_tests game_assets)
endif()

if(VELTRANO_FUZZ)
  # The readers are compiled into the target itself so that libFuzzer sees their branches.
  add_fuzz_target(fuzz_slot_readers
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_slot_readers.cpp
    ${PROJECT_SOURCE_DIR}/src/profile/profile.cpp)
  target_link_libraries(fuzz_slot_readers PRIVATE veltrano_core)
  # VELTRANO_FUZZ_SECONDS of fuzzing.
  add_test(NAME fuzz.slot_readers
           COMMAND fuzz_slot_readers -max_total_time=${VELTRANO_FUZZ_SECONDS} -max_len=64 -artifact_prefix=${FUZZ_ARTIFACTS}/)
  set_tests_properties(fuzz.slot_readers PROPERTIES LABELS fuzz TIMEOUT 120)
endif()
