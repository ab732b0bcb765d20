# The real game under Xvfb with ALSA's default device written to a file: the
# title music must be heard (needs patches.dat from freepats and sox).
add_test(NAME desktop.title_music_audible
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_sound.sh ${GAME_DIR})
# The player's music volume from veltrano.cfg: off, and turned down.
add_test(NAME desktop.settings_music_off
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_sound.sh ${GAME_DIR} 0)
add_test(NAME desktop.settings_music_turned_down
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_sound.sh ${GAME_DIR} 3)
set_tests_properties(desktop.title_music_audible desktop.settings_music_off desktop.settings_music_turned_down
  PROPERTIES
  LABELS desktop TIMEOUT 420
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

# SIGTERM, SIGINT and SIGHUP with the music playing leave the game with status 0:
# on the title or in the main menu, and in mission 1.
foreach(case "TERM;title" "INT;menu" "TERM;mission" "INT;mission" "HUP;mission"
                 "TERM;duel" "INT;duel" "HUP;duel")
  list(GET case 0 sig)
  list(GET case 1 place)
  string(TOLOWER "${sig}" sig_name)
  add_test(NAME desktop.sig${sig_name}_on_the_${place}_leaves_like_ende
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_signals.sh ${GAME_DIR} ${sig} ${place})
  set_tests_properties(desktop.sig${sig_name}_on_the_${place}_leaves_like_ende PROPERTIES
    LABELS desktop TIMEOUT 420 SKIP_RETURN_CODE 77
    # The sanitizer build: leaks inside Allegro and ALSA are not the game's.
    # (The libraries have no frame pointers: only the slow unwinder sees the
    # calls the suppressions name.)
    ENVIRONMENT "ASAN_OPTIONS=fast_unwind_on_malloc=0;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_sound.supp:print_suppressions=0")
endforeach()
