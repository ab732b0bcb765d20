# The window as the desktop sees it: class, process id and icon (xprop).
add_test(NAME desktop.window_class_pid_and_icon
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_window_identity.sh ${GAME_DIR} ${CMAKE_BINARY_DIR}/icons
                 ${PROJECT_SOURCE_DIR}/assets/veltrano.desktop.in)
set_tests_properties(desktop.window_class_pid_and_icon PROPERTIES LABELS desktop TIMEOUT 60 RUN_SERIAL TRUE)
