# A gamepad behind joystick 0: the joystick driver's record of it (unit tests
# with a stand-in driver).
add_executable(gamepad_tests gamepad_record_test.cpp)
target_link_libraries(gamepad_tests PRIVATE veltrano_core GTest::gtest_main)
gtest_discover_tests(gamepad_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 30 PROPERTIES LABELS headless)

# The stand-in gamepad the desktop tests load into the game (LD_PRELOAD; see
# pad_standin.cpp and desktop_pad_lib.sh).
add_library(pad_standin MODULE pad_standin.cpp)
target_link_libraries(pad_standin PRIVATE ${CMAKE_DL_LIBS})

# Leaving the real game with the stand-in pad plugged in: the close button,
# the three signals, a damaged datafile. Each run has its own display and
# scratch folder.
foreach(way close TERM INT HUP datafile)
  string(TOLOWER "${way}" way_name)
  add_test(NAME desktop.pad_present_leaving_by_${way_name}
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_pad_leave.sh ${GAME_DIR} $<TARGET_FILE:pad_standin> ${way}
                   $<TARGET_FILE:x11_close>)
  set_tests_properties(desktop.pad_present_leaving_by_${way_name} PROPERTIES LABELS desktop TIMEOUT 300)
endforeach()

# The game played with the stand-in pad alone: start prompt, title, menus, a
# mission, "Ende".
add_test(NAME desktop.pad_menus_mission_and_ende
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_pad.sh ${GAME_DIR} $<TARGET_FILE:pad_standin>)
set_tests_properties(desktop.pad_menus_mission_and_ende PROPERTIES LABELS desktop TIMEOUT 420
  # The sanitizer build: leaks inside Allegro and ALSA are not the game's.
  ENVIRONMENT "ASAN_OPTIONS=fast_unwind_on_malloc=0;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_sound.supp:print_suppressions=0")

# Both duel players at once on the stand-in pad and the keyboard.
add_test(NAME desktop.pad_and_keyboard_duel
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_pad_duel.sh ${GAME_DIR} $<TARGET_FILE:pad_standin>)
set_tests_properties(desktop.pad_and_keyboard_duel PROPERTIES LABELS desktop TIMEOUT 420)
