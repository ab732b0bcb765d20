// Music sources: a small text notation of tempo, tracks, patterns and notes,
// turned into timed MIDI events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiogen {

// One MIDI event at a tick.
struct MidiEvent {
    std::uint32_t tick = 0;           // ticks from the start of the piece
    int order = 0;                    // at the same tick: lower first (note-offs before note-ons)
    std::vector<std::uint8_t> bytes;  // status and data bytes, or 0xff type data for a meta event
};

// One track of the piece.
struct MidiTrack {
    std::string name;                // shown as the track name
    std::vector<MidiEvent> events;   // sorted by tick and order
};

// A whole piece ready for writing.
struct Song {
    std::string title;               // name of the conductor track
    int ppq = 480;                   // ticks per quarter note
    double bpm = 120.0;              // quarter notes per minute
    int beats = 4;                   // time signature numerator
    int beat_unit = 4;               // time signature denominator
    std::uint32_t length = 0;        // ticks; every track ends here, on a bar line
    std::vector<MidiTrack> tracks;   // instrument tracks, without the conductor track
};

// Parses the text of a music source; throws SourceError on mistakes.
Song parse_song(const std::string& text, const std::string& file);

}  // namespace audiogen
