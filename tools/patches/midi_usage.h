#pragma once
// Which General MIDI instruments and drum keys a standard MIDI file plays.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct midi_usage {
    std::set<int> programs;   // instruments (0-based General MIDI programs) that sound a note
    std::set<int> drums;      // keys struck on the drum channel (channel 10)
};

// Adds what the file's notes use to `usage`. A channel's notes play the
// program it was last given at that moment (0 before any), over all tracks in
// time order. Returns "" or what is wrong with the file.
std::string scan_midi(const std::vector<std::uint8_t> &file, midi_usage &usage);
