# A gamepad behind joystick 0: the joystick driver's record of it (unit tests
# with a stand-in driver).
add_executable(gamepad_tests gamepad_record_test.cpp)
target_link_libraries(gamepad_tests PRIVATE veltrano_core GTest::gtest_main)
gtest_discover_tests(gamepad_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 30 PROPERTIES LABELS headless)
