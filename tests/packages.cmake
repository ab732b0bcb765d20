# The window as the desktop sees it: class, process id and icon (xprop).
add_test(NAME desktop.window_class_pid_and_icon
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_window_identity.sh ${GAME_DIR} ${CMAKE_BINARY_DIR}/icons
                 ${PROJECT_SOURCE_DIR}/assets/veltrano.desktop.in)
set_tests_properties(desktop.window_class_pid_and_icon PROPERTIES LABELS desktop TIMEOUT 300)

# The Debian package made, installed, played from its menu entry and removed,
# all in a private root (an overlay of / in a mount namespace of its own): the
# machine's own dpkg and its lock are never touched, so it shares the machine
# with anything.
add_test(NAME desktop.debian_package_installs_plays_and_removes
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_package.sh ${CMAKE_BINARY_DIR})
set_tests_properties(desktop.debian_package_installs_plays_and_removes PROPERTIES
  LABELS desktop TIMEOUT 900 COST 60 SKIP_RETURN_CODE 77)
