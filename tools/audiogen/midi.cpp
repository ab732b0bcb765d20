/*
 * Serialises a song as a Standard MIDI File: the header, a conductor track with title, time
 * signature and tempo, then one chunk per song track. Events carry absolute ticks, which put_chunk
 * turns into the deltas the format stores.
 */
#include "midi.hpp"

#include <cmath>

namespace audiogen {

static void put_be(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}

// Seven bits per byte, high group first, with the top bit set on all but the last byte. The groups
// come out low first, hence the buffer: 200 becomes 81 48 in hex.
static void put_varlen(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7f;
    while (v >>= 7) buf[n++] = static_cast<std::uint8_t>((v & 0x7f) | 0x80);
    while (n > 0) out.push_back(buf[--n]);
}

static void put_chunk(std::vector<std::uint8_t>& out, const std::vector<MidiEvent>& events, std::uint32_t end) {
    // Built apart because the chunk's length has to be written before its contents.
    std::vector<std::uint8_t> body;
    std::uint32_t now = 0;
    for (const MidiEvent& e : events) {
        // Ticks must not decrease along the list, since the unsigned difference would wrap to a
        // huge delta.
        put_varlen(body, e.tick - now);
        now = e.tick;
        if (e.bytes[0] == 0xff) {
            // meta: ff, type, then length-prefixed data
            body.push_back(0xff);
            // Meta events are held without their length, which is worked out here from the bytes
            // after the type.
            body.push_back(e.bytes[1]);
            put_varlen(body, static_cast<std::uint32_t>(e.bytes.size() - 2));
            body.insert(body.end(), e.bytes.begin() + 2, e.bytes.end());
        } else {
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        }
    }
    // The end marker sits at the given end tick, which must not lie before the last event.
    put_varlen(body, end - now);
    body.push_back(0xff);
    body.push_back(0x2f);
    body.push_back(0x00);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    put_be(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
}

static MidiEvent meta_text(std::uint8_t type, const std::string& text) {
    MidiEvent e;
    e.bytes = {0xff, type};
    e.bytes.insert(e.bytes.end(), text.begin(), text.end());
    return e;
}

std::vector<std::uint8_t> encode_midi(const Song& song) {
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'M', 'T', 'h', 'd'});
    put_be(out, 6, 4);
    put_be(out, 1, 2);
    // The extra one is the conductor track.
    put_be(out, static_cast<std::uint32_t>(song.tracks.size() + 1), 2);
    put_be(out, static_cast<std::uint32_t>(song.ppq), 2);

    std::vector<MidiEvent> conductor;
    conductor.push_back(meta_text(0x03, song.title));
    MidiEvent sig;
    // The format stores the beat unit as a power of two, so 8 becomes 3.
    std::uint8_t unit_log2 = 0;
    while ((1 << unit_log2) < song.beat_unit) ++unit_log2;
    sig.bytes = {0xff, 0x58, static_cast<std::uint8_t>(song.beats), unit_log2, 24, 8};
    conductor.push_back(sig);
    MidiEvent tempo;
    // Microseconds per quarter note: 120 bpm gives 500000, stored as 07 a1 20.
    std::uint32_t us = static_cast<std::uint32_t>(std::lround(60000000.0 / song.bpm));
    tempo.bytes = {0xff, 0x51, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
                   static_cast<std::uint8_t>(us)};
    conductor.push_back(tempo);
    put_chunk(out, conductor, song.length);

    for (const MidiTrack& track : song.tracks) {
        std::vector<MidiEvent> events;
        events.push_back(meta_text(0x03, track.name));
        events.insert(events.end(), track.events.begin(), track.events.end());
        // Sharing song.length makes all tracks end together.
        put_chunk(out, events, song.length);
    }
    return out;
}

}  // namespace audiogen
