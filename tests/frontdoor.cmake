# The desktop program's front door: the command line, the settings file and
# the remappable controls; headless unit tests and the real window under Xvfb.

add_executable(frontdoor_tests
  ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_choice_test.cpp)
target_link_libraries(frontdoor_tests PRIVATE veltrano_core GTest::gtest_main)
gtest_discover_tests(frontdoor_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 30 PROPERTIES LABELS headless)

# The real program: --help, --version and mistakes, without a display, touching no file.
add_test(NAME headless.command_line_exit_status_and_no_files
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/command_line.sh $<TARGET_FILE:veltrano> ${PROJECT_VERSION})
set_tests_properties(headless.command_line_exit_status_and_no_files PROPERTIES LABELS headless TIMEOUT 30
  ENVIRONMENT "VELTRANO_EMULATOR=${emulator}")
target_compile_definitions(frontdoor_tests PRIVATE VELTRANO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The manual page: mandoc's lint has nothing to say about it.
find_program(MANDOC mandoc)
if(MANDOC)
  add_test(NAME headless.manual_page_lint COMMAND ${MANDOC} -T lint -W warning ${PROJECT_SOURCE_DIR}/docs/veltrano.6)
  set_tests_properties(headless.manual_page_lint PROPERTIES LABELS headless TIMEOUT 30)
endif()

# The real window under Xvfb, each test on a display and in a folder of its own.
add_test(NAME desktop.settings_move_b_to_k
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_remap.sh ${GAME_DIR} keys)
add_test(NAME desktop.settings_move_b_on_the_gamepad
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_remap.sh ${GAME_DIR} pad $<TARGET_FILE:pad_standin>)
set_tests_properties(desktop.settings_move_b_to_k desktop.settings_move_b_on_the_gamepad PROPERTIES
                     LABELS desktop TIMEOUT 420)
add_test(NAME desktop.settings_fullscreen_remembered_and_options
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_display_settings.sh ${GAME_DIR})
set_tests_properties(desktop.settings_fullscreen_remembered_and_options PROPERTIES LABELS desktop TIMEOUT 420)
add_test(NAME desktop.settings_remapped_players_in_a_duel
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_remap_duel.sh ${GAME_DIR})
set_tests_properties(desktop.settings_remapped_players_in_a_duel PROPERTIES LABELS desktop TIMEOUT 480)
