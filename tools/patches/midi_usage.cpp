/*
 * Finds the instruments and drum keys that the notes of a MIDI file use. scan_midi checks the
 * header, walks the track chunks and lets read_track gather program changes and struck notes from
 * each into one list. That list is sorted by time and replayed with one current program per
 * channel, because a program set in one track also applies to notes in another. The result sets
 * are touched only in the replay, so a faulty file adds nothing to them.
 */
#include "midi_usage.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr int DRUM_CHANNEL = 9;

struct channel_event {
    long tick;        // from the start of the piece
    int track;        // file order breaks ties between tracks
    int order;        // and the order in the track
    int status;       // 0xC0 program change or 0x90 note on, with the channel
    int data;         // program or key
};

// A cursor over one track's bytes; end keeps reads inside the track even when more of the file
// follows.
struct reader {
    const std::vector<std::uint8_t> &bytes;
    std::size_t at;
    std::size_t end;

    bool more() const { return at < end; }
    int next() { return at < end ? bytes[at++] : -1; }
    // A variable-length number; -1 when it runs past the end.
    long number()
    {
        long value = 0;
        for (int i = 0; i < 4; i++) {
            int b = next();
            if (b < 0)
                return -1;
            // Seven bits a byte, highest first, with the top bit set while more follow: 0x81 0x48
            // gives (1 << 7) | 0x48 = 200. A fourth byte that still has the top bit set also
            // yields -1.
            value = (value << 7) | (b & 0x7f);
            if (!(b & 0x80))
                return value;
        }
        return -1;
    }
};

// Does no bounds check: callers make sure that at + count lies within b.
long big_endian(const std::vector<std::uint8_t> &b, std::size_t at, int count)
{
    long value = 0;
    for (int i = 0; i < count; i++)
        value = (value << 8) | b[at + i];
    return value;
}

// The channel events of one track; "" or what is wrong.
std::string read_track(reader r, int track, std::vector<channel_event> &events)
{
    long tick = 0;
    int running = 0, order = 0;
    while (r.more()) {
        long delta = r.number();
        if (delta < 0)
            return "a delta time runs past the track's end";
        // Added before the event is looked at, since skipped events move time on too.
        tick += delta;
        int status = r.next();
        if (status < 0)
            return "an event runs past the track's end";
        if (status < 0x80) {
            if (!running)
                return "data byte without a status";
            r.at--;   // running status: this byte is the first data byte
            status = running;
        }
        if (status == 0xff) {
            r.next();   // meta type
            long length = r.number();
            // A missing type byte is caught here as well, because number() then fails at the same
            // end.
            if (length < 0 || r.at + length > r.end)
                return "a meta event runs past the track's end";
            r.at += length;
            continue;
        }
        if (status == 0xf0 || status == 0xf7) {
            long length = r.number();
            if (length < 0 || r.at + length > r.end)
                return "a system exclusive event runs past the track's end";
            r.at += length;
            continue;
        }
        if (status >= 0xf0)
            return "unknown system event";
        // Set only by channel events; meta and system exclusive events leave it as it was.
        running = status;
        int kind = status & 0xf0;
        int first = r.next();
        // Program change and channel pressure carry one data byte; the 0 stands in for the second
        // and passes the check below.
        int second = (kind == 0xc0 || kind == 0xd0) ? 0 : r.next();
        if (first < 0 || second < 0)
            return "a channel event runs past the track's end";
        // A note on with velocity 0 is a note off, so it counts as no use.
        if (kind == 0xc0 || (kind == 0x90 && second > 0))
            events.push_back({tick, track, order++, status, first & 0x7f});
    }
    return "";
}

} // namespace

std::string scan_midi(const std::vector<std::uint8_t> &file, midi_usage &usage)
{
    if (file.size() < 14 || std::string(file.begin(), file.begin() + 4) != "MThd")
        return "not a standard MIDI file";
    std::size_t header_length = big_endian(file, 4, 4);
    long tracks = big_endian(file, 10, 2);
    // Uses the stated header length, so a header longer than the usual 6 bytes is stepped over.
    std::size_t at = 8 + header_length;
    std::vector<channel_event> events;
    for (int track = 0; track < tracks; track++) {
        if (at + 8 > file.size() || std::string(file.begin() + at, file.begin() + at + 4) != "MTrk")
            return "track " + std::to_string(track + 1) + " is missing";
        std::size_t length = big_endian(file, at + 4, 4);
        if (at + 8 + length > file.size())
            return "track " + std::to_string(track + 1) + " runs past the file's end";
        std::string fault = read_track(reader{file, at + 8, at + 8 + length}, track, events);
        if (!fault.empty())
            return "track " + std::to_string(track + 1) + ": " + fault;
        at += 8 + length;
    }
    // At equal ticks the earlier track goes first: a program change in track 0 at tick 480 takes
    // effect before a note in track 1 at tick 480.
    std::stable_sort(events.begin(), events.end(), [](const channel_event &a, const channel_event &b) {
        return std::tie(a.tick, a.track, a.order) < std::tie(b.tick, b.track, b.order);
    });
    int program[16] = {};
    for (const channel_event &e : events) {
        int channel = e.status & 0x0f;
        // A program counts only once a note sounds with it. Notes on the drum channel record their
        // key and ignore the channel's program.
        if ((e.status & 0xf0) == 0xc0)
            program[channel] = e.data;
        else if (channel == DRUM_CHANNEL)
            usage.drums.insert(e.data);
        else
            usage.programs.insert(program[channel]);
    }
    return "";
}
