# The desktop program's front door: the command line, the settings file and
# the remappable controls; headless unit tests and the real window under Xvfb.

add_executable(frontdoor_tests
  ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp)
target_link_libraries(frontdoor_tests PRIVATE veltrano_core GTest::gtest_main)
gtest_discover_tests(frontdoor_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 30 PROPERTIES LABELS headless)

# The real program: --help, --version and mistakes, without a display, touching no file.
add_test(NAME headless.command_line_exit_status_and_no_files
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/command_line.sh $<TARGET_FILE:veltrano> ${PROJECT_VERSION})
set_tests_properties(headless.command_line_exit_status_and_no_files PROPERTIES LABELS headless TIMEOUT 30)
