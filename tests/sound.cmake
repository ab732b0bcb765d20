# The real game under Xvfb with ALSA's default device written to a file: the
# title music must be heard (needs patches.dat from freepats and sox).
add_test(NAME desktop.title_music_audible
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_sound.sh ${GAME_DIR})
set_tests_properties(desktop.title_music_audible PROPERTIES
  LABELS desktop RUN_SERIAL TRUE TIMEOUT 90
  # No patches.dat was built: the game has no music to hear.
  SKIP_RETURN_CODE 77)
