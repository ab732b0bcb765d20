// Which instruments and drum keys a MIDI file plays: the patch packer keeps
// only those, so a missed one is a silent instrument in the game.

#include "midi_usage.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using bytes = std::vector<std::uint8_t>;

// A format-1 file of the given tracks (their events without the end marker).
bytes midi_file(std::initializer_list<bytes> tracks)
{
    bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<std::uint8_t>(tracks.size()), 0, 96};
    // Taken by value because the list's elements are constant and the end marker is added to the
    // copy.
    for (bytes track : tracks) {
        track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});
        // Measured after the marker is added, so the length covers it: the first case below has 7
        // bytes of events and gets 0, 0, 0, 11, highest byte first.
        std::size_t n = track.size();
        file.insert(file.end(), {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(n >> 24),
                                 static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                                 static_cast<std::uint8_t>(n)});
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

TEST(midi_usage, instruments_and_drum_keys_that_sound_a_note)
{
    struct usage_case {
        const char *what;
        bytes file;
        std::set<int> programs;
        std::set<int> drums;
    };
    // In the case with two tracks, the first plays at tick 50 with program 0 and again at 50 + 100
    // = 150, after the second has set program 40 at 100; read one track after the other, both
    // notes would play program 0. In the last case the delta time 0x81, 0x80, 0x00 is 1 * 128 *
    // 128 = 16384 ticks.
    const usage_case cases[] = {
        {"program change, then a note", midi_file({{0x00, 0xc0, 33, 0x00, 0x90, 60, 100}}), {33}, {}},
        {"a note before any program change plays program 0", midi_file({{0x00, 0x91, 60, 100, 0x10, 0xc1, 5}}),
         {0}, {}},
        {"programs given but never played are left out",
         midi_file({{0x00, 0xc0, 10, 0x00, 0xc0, 20, 0x00, 0x90, 60, 100, 0x00, 0xc0, 30}}), {20}, {}},
        {"note on at velocity 0 is a note off", midi_file({{0x00, 0xc0, 7, 0x00, 0x90, 60, 0}}), {}, {}},
        {"running status carries notes on",
         midi_file({{0x00, 0xc2, 48, 0x00, 0x92, 60, 90, 0x10, 62, 90, 0x00, 0xc2, 61, 0x00, 0x92, 64, 90, 0x10,
                     65, 90}}),
         {48, 61}, {}},
        {"channel 10 strikes drum keys, its program changes are no instrument",
         midi_file({{0x00, 0xc9, 25, 0x00, 0x99, 36, 100, 0x00, 38, 100, 0x08, 0x89, 36, 0}}), {}, {36, 38}},
        {"tracks in time order: the program another track gives later comes later",
         midi_file({{0x32, 0x93, 60, 100, 0x64, 0x93, 62, 100}, {0x64, 0xc3, 40}}), {0, 40}, {}},
        {"meta, system exclusive, controllers, pitch bend and aftertouch are passed over",
         midi_file({{0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xf0, 0x03, 0x7e, 0x7f, 0xf7, 0x00, 0xb0, 7,
                     100, 0x00, 0xe0, 0, 64, 0x00, 0xd0, 30, 0x00, 0xa0, 60, 10, 0x00, 0xc0, 80, 0x00, 0x90, 60,
                     100}}),
         {80}, {}},
        {"a long delta time", midi_file({{0x81, 0x80, 0x00, 0xc0, 94, 0x00, 0x90, 50, 64}}), {94}, {}},
    };
    for (const usage_case &c : cases) {
        // Fresh for each case, as scan_midi adds to what the sets already hold. The sets are
        // compared whole, so an extra instrument fails as a missing one does.
        midi_usage usage;
        EXPECT_EQ(scan_midi(c.file, usage), "") << c.what;
        EXPECT_EQ(usage.programs, c.programs) << c.what;
        EXPECT_EQ(usage.drums, c.drums) << c.what;
    }
}

TEST(midi_usage, several_files_add_up_and_a_broken_file_is_refused)
{
    // Shared by both scans, so program 4 of the first file must survive the second.
    midi_usage usage;
    ASSERT_EQ(scan_midi(midi_file({{0x00, 0xc0, 4, 0x00, 0x90, 60, 100}}), usage), "");
    ASSERT_EQ(scan_midi(midi_file({{0x00, 0xc5, 9, 0x00, 0x95, 60, 100, 0x00, 0x99, 42, 100}}), usage), "");
    EXPECT_EQ(usage.programs, (std::set<int>{4, 9}));
    EXPECT_EQ(usage.drums, (std::set<int>{42}));

    bytes whole = midi_file({{0x00, 0xc0, 4, 0x00, 0x90, 60, 100}});
    // The whole file is 33 bytes: a 14-byte header, 8 bytes that open the track and 11 in it. The
    // second cut leaves every note intact, but only 8 bytes where 11 are announced. The meta event
    // claims 127 bytes where 5 remain.
    const bytes broken[] = {
        bytes(whole.begin(), whole.begin() + 10),       // header cut short
        bytes(whole.begin(), whole.end() - 3),          // track cut short
        midi_file({{0x00, 60, 100}}),                   // data byte with no status before it
        midi_file({{0x00, 0xff, 0x01, 0x7f, 'a'}}),     // meta event longer than its track
        {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96},
    };
    for (const bytes &file : broken) {
        midi_usage ignored;
        // The size tells which file failed, since the five are 10, 30, 29, 31 and 14 bytes long.
        EXPECT_NE(scan_midi(file, ignored), "") << "a file of " << file.size() << " bytes";
    }
}

} // namespace
