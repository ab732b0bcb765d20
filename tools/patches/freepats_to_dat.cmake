# Packs a timidity-style patch set (Debian's freepats) into an Allegro patch
# datafile for the DIGMID software synth.
#
#   cmake -DCFG=<timidity .cfg> -DWORK=<scratch dir> -DPAT2DAT=<pat2dat>
#         -DOUT=<patches.dat> [-DUSED=<file>] [-DDEPFILE=<file>] -P freepats_to_dat.cmake
#
# USED (from midi_instruments) lists the instruments ("program N", 0-based)
# and drum keys ("drum K") the game's music plays; only those are packed.
#
# Timidity numbers the programs of "bank 0" from 0, Allegro's index from 1; the
# keys of "drumset 0" are MIDI note numbers in both, but Allegro wants them in a
# multipatch block on patch 129. Other banks and drum sets are not General MIDI
# and are left out, and so are timidity's per-patch options (amp=, pan=, ...),
# which Allegro's index has no words for.
#
# WORK gets flat links to the patch files and their index default.cfg, which
# pat2dat reads; OUT is replaced only when pat2dat succeeded. DEPFILE lists the
# files read, so the build packs again when one of them changes.

cmake_minimum_required(VERSION 3.20)

foreach(var CFG WORK PAT2DAT OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "freepats_to_dat.cmake: -D${var}=... is missing")
  endif()
endforeach()

get_filename_component(cfg_dir "${CFG}" DIRECTORY)
set(search_dirs "${cfg_dir}")   # timidity's "dir" lines are searched newest first
set(section "")                 # "bank" or "drumset" while in bank 0 / drumset 0
set(programs "")                # index lines for the instruments, Allegro numbering
set(drums "")                   # index lines for the drum keys
set(read_files "${CFG}")
set(link_names "")

set(used_programs "")
set(used_drums "")
if(DEFINED USED)
  file(STRINGS "${USED}" used_lines)
  foreach(used IN LISTS used_lines)
    if(used MATCHES "^program ([0-9]+)$")
      list(APPEND used_programs "${CMAKE_MATCH_1}")
    elseif(used MATCHES "^drum ([0-9]+)$")
      list(APPEND used_drums "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(APPEND read_files "${USED}")
endif()
set(packed_programs "")
set(packed_drums "")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# The patch file a config line names, searched like timidity does.
function(find_patch name out_var)
  set(candidates "${name}" "${name}.pat")
  if(IS_ABSOLUTE "${name}")
    set(dirs "/")
  else()
    set(dirs ${search_dirs})
  endif()
  foreach(dir IN LISTS dirs)
    foreach(candidate IN LISTS candidates)
      if(IS_ABSOLUTE "${candidate}")
        set(path "${candidate}")
      else()
        set(path "${dir}/${candidate}")
      endif()
      if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
        set(${out_var} "${path}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out_var} "" PARENT_SCOPE)
endfunction()

file(STRINGS "${CFG}" lines)
set(line_number 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(REGEX MATCHALL "[^ \t\r]+" words "${line}")
  list(LENGTH words word_count)
  if(word_count EQUAL 0)
    continue()
  endif()
  list(GET words 0 first)

  if(first STREQUAL "dir" AND word_count GREATER 1)
    list(GET words 1 dir)
    if(NOT IS_ABSOLUTE "${dir}")
      set(dir "${cfg_dir}/${dir}")
    endif()
    list(PREPEND search_dirs "${dir}")
  elseif((first STREQUAL "bank" OR first STREQUAL "drumset") AND word_count GREATER 1)
    list(GET words 1 number)
    if(number STREQUAL "0")
      set(section "${first}")
    else()
      set(section "")
    endif()
  elseif(first MATCHES "^[0-9]+$" AND word_count GREATER 1 AND NOT section STREQUAL "")
    if(first GREATER 127)
      message(WARNING "${CFG}:${line_number}: number ${first} is not a MIDI program or key, line left out")
      continue()
    endif()
    if(DEFINED USED AND section STREQUAL "bank" AND NOT first IN_LIST used_programs)
      continue()
    endif()
    if(DEFINED USED AND section STREQUAL "drumset" AND NOT first IN_LIST used_drums)
      continue()
    endif()
    list(GET words 1 name)
    find_patch("${name}" path)
    if(path STREQUAL "")
      message(WARNING "${CFG}:${line_number}: patch ${name} not found, line left out")
      continue()
    endif()
    # One flat name per patch file: Tone_000/000_Acoustic_Grand_Piano.pat
    # becomes Tone_000-000_Acoustic_Grand_Piano, the name inside patches.dat.
    string(REGEX REPLACE "\\.pat$" "" link "${name}")
    string(REGEX REPLACE "[/\\\\]+" "-" link "${link}")
    string(REGEX REPLACE "^-" "" link "${link}")
    if(NOT link IN_LIST link_names)
      list(APPEND link_names "${link}")
      list(APPEND read_files "${path}")
      file(CREATE_LINK "${path}" "${WORK}/${link}.pat" SYMBOLIC COPY_ON_ERROR)
    endif()
    if(section STREQUAL "bank")
      list(APPEND packed_programs "${first}")
      math(EXPR program "${first} + 1")
      string(APPEND programs "${program} ${link}\n")
    else()
      list(APPEND packed_drums "${first}")
      string(APPEND drums "${first} ${link}\n")
    endif()
  endif()
endforeach()

foreach(program IN LISTS used_programs)
  if(NOT program IN_LIST packed_programs)
    message(WARNING "${CFG}: no patch for program ${program} (0-based), which the music plays: it stays silent")
  endif()
endforeach()
foreach(drum IN LISTS used_drums)
  if(NOT drum IN_LIST packed_drums)
    message(WARNING "${CFG}: no patch for drum key ${drum}, which the music plays: it stays silent")
  endif()
endforeach()

if(programs STREQUAL "")
  message(FATAL_ERROR "${CFG}: no instruments in bank 0")
endif()

set(index "# Patch index for Allegro's DIGMID driver, made from ${CFG}\n")
string(APPEND index "${programs}")
if(NOT drums STREQUAL "")
  string(APPEND index "129 begin_multipatch default blank\n${drums}end_multipatch\n")
endif()
file(WRITE "${WORK}/default.cfg" "${index}")

execute_process(
  COMMAND "${PAT2DAT}" -o "${WORK}/patches.dat" "${WORK}/default.cfg"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/patches.dat")
  message(FATAL_ERROR "pat2dat failed (${result}):\n${output}")
endif()
file(SIZE "${WORK}/patches.dat" size)
if(size EQUAL 0)
  message(FATAL_ERROR "pat2dat wrote an empty ${WORK}/patches.dat:\n${output}")
endif()
file(RENAME "${WORK}/patches.dat" "${OUT}")

if(DEFINED DEPFILE)
  set(deps "")
  foreach(file IN LISTS read_files)
    string(REPLACE " " "\\ " file "${file}")
    string(APPEND deps " \\\n  ${file}")
  endforeach()
  file(WRITE "${DEPFILE}" "${OUT}:${deps}\n")
endif()
