# The real game under Xvfb with ALSA's default device written to a file: the
# title music must be heard (needs patches.dat from freepats and sox).
add_test(NAME desktop.title_music_audible
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_sound.sh ${GAME_DIR})
set_tests_properties(desktop.title_music_audible PROPERTIES
  LABELS desktop RUN_SERIAL TRUE TIMEOUT 90
  # No patches.dat was built: the game has no music to hear.
  SKIP_RETURN_CODE 77)

# patches.dat packs what the tunes play, no more and no less.
if(TARGET midi_patches AND MUSIC_MIDI)
  add_test(NAME assets.patches_are_the_ones_the_music_plays
           COMMAND ${CMAKE_COMMAND} -DUSED=${CMAKE_BINARY_DIR}/tools/patches/used_instruments.txt
                   -DINDEX=${CMAKE_BINARY_DIR}/tools/patches/freepats/default.cfg
                   -P ${CMAKE_CURRENT_LIST_DIR}/patches_index.cmake)
  set_tests_properties(assets.patches_are_the_ones_the_music_plays PROPERTIES LABELS headless TIMEOUT 30)
endif()
