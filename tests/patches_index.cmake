# patches.dat holds exactly the instruments and drum keys the game's tunes
# play: checks the patch index the build packed against the list the build
# read from the MIDI files.
#   cmake -DUSED=<used_instruments.txt> -DINDEX=<default.cfg> -P patches_index.cmake

file(STRINGS "${USED}" used_lines)
set(wanted "")
foreach(line IN LISTS used_lines)
  if(line MATCHES "^program ([0-9]+)$")
    math(EXPR number "${CMAKE_MATCH_1} + 1")   # the index counts programs from 1
    list(APPEND wanted "program ${number}")
  elseif(line MATCHES "^drum ([0-9]+)$")
    list(APPEND wanted "drum ${CMAKE_MATCH_1}")
  endif()
endforeach()

file(STRINGS "${INDEX}" index_lines)
set(packed "")
set(in_drums FALSE)
foreach(line IN LISTS index_lines)
  if(line MATCHES "^129 begin_multipatch")
    set(in_drums TRUE)
  elseif(line MATCHES "^end_multipatch")
    set(in_drums FALSE)
  elseif(line MATCHES "^([0-9]+) [^ ]+$")
    if(in_drums)
      list(APPEND packed "drum ${CMAKE_MATCH_1}")
    else()
      list(APPEND packed "program ${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()

list(SORT wanted)
list(SORT packed)
list(LENGTH used_lines used_count)
if(used_count EQUAL 0)
  message(FATAL_ERROR "${USED} lists nothing: the tunes play no instrument?")
endif()
if(NOT wanted STREQUAL packed)
  message(FATAL_ERROR "patch index and tunes disagree\n  played: ${wanted}\n  packed: ${packed}")
endif()
list(LENGTH packed count)
message(STATUS "${count} patches, each played by the music")
