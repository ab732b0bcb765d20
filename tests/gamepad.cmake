# A gamepad behind joystick 0: the joystick driver's record of it (unit tests
# with a stand-in driver).
add_executable(gamepad_tests gamepad_record_test.cpp)
target_link_libraries(gamepad_tests PRIVATE veltrano_core GTest::gtest_main)
gtest_discover_tests(gamepad_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 30 PROPERTIES LABELS headless)

# The stand-in gamepad the desktop tests load into the game (LD_PRELOAD; see
# pad_standin.cpp and desktop_pad_lib.sh).
add_library(pad_standin MODULE pad_standin.cpp)
target_link_libraries(pad_standin PRIVATE ${CMAKE_DL_LIBS})

# Leaving the real game in every way with the stand-in pad plugged in. Each
# run has its own display and scratch folder.
foreach(way ende close TERM INT HUP datafile)
  string(TOLOWER "${way}" way_name)
  add_test(NAME desktop.pad_present_leaving_by_${way_name}
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_pad_leave.sh ${GAME_DIR} $<TARGET_FILE:pad_standin> ${way}
                   $<TARGET_FILE:x11_close>)
  set_tests_properties(desktop.pad_present_leaving_by_${way_name} PROPERTIES LABELS desktop TIMEOUT 60)
endforeach()
