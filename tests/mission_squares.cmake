# The mission in the real window under Xvfb, grabbed as fast as the X server
# allows: the ship never stands on a black square. It starts a display of its
# own, so it may run beside other tests.

add_executable(x11_square_watch ${CMAKE_CURRENT_LIST_DIR}/x11_square_watch.cpp)
target_link_libraries(x11_square_watch PRIVATE X11::X11)
add_test(NAME desktop.mission_ship_never_on_a_black_square
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_mission_squares.sh ${GAME_DIR} $<TARGET_FILE:x11_square_watch>)
set_tests_properties(desktop.mission_ship_never_on_a_black_square PROPERTIES LABELS desktop TIMEOUT 420)
