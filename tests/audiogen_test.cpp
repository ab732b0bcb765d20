// Runs the real audiogen on the sources in assets/audio and checks what the
// game will load: the samples' headers, lengths and clean ends, the engine
// loop's seam, and that every MIDI piece ends together on a bar with no note
// left hanging when it loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty result, not an error; the parsers below then throw
// on their minimum-size check.
Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const fs::path& path) {
    Bytes b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

// The process id keeps test programs running at the same time apart. Within one process the same
// tag gives the same path, so whatever an earlier call left there is wiped first.
fs::path fresh_dir(const std::string& tag) {
    fs::path dir = fs::temp_directory_path() / ("audiogen_test_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs audiogen; returns its exit status and leaves its error output in `errors`.
int run_audiogen(const fs::path& out, const fs::path& sources, std::string* errors = nullptr) {
    // The error output goes beside the output directory, not into it, so it cannot be mistaken for
    // something audiogen wrote.
    fs::path err_file = out.parent_path() / (out.filename().string() + ".stderr");
    std::string cmd = std::string("\"") + AUDIOGEN_EXE + "\" \"" + out.string() + "\" \"" + sources.string() +
                      "\" 2>\"" + err_file.string() + "\"";
    // Callers only compare this with 0, which stands for a clean exit; the exact non-zero value
    // depends on how the platform encodes it.
    int status = std::system(cmd.c_str());
    if (errors) *errors = read_text(err_file);
    fs::remove(err_file);
    return status;
}

// Reads n bytes, at most 4, as a little-endian number, from the last byte down: 44 AC 00 00 in hex
// gives 0xAC44, or 44100. Reading past the end throws through at().
std::uint32_t le(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// The big-endian counterpart for MIDI files: 01 E0 in hex gives 480.
std::uint32_t be(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    return v;
}

struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<double> samples;  // -1..1
};

// Walks the chunks after the 12-byte RIFF header, taking the layout from "fmt " and the samples
// from "data", and skips other chunks. Throws on a structural fault, which fails the calling test;
// whether the values suit the game is left to the tests.
Wav parse_wav(const Bytes& b) {
    Wav w;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        throw std::runtime_error("not a RIFF WAVE file");
    // The stored size leaves out the tag and the size field itself, hence the 8.
    if (le(b, 4, 4) + 8 != b.size()) throw std::runtime_error("RIFF size does not match the file");
    std::size_t at = 12;
    bool have_fmt = false, have_data = false;
    while (at + 8 <= b.size()) {
        std::string tag(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        std::uint32_t size = le(b, at + 4, 4);
        std::size_t body = at + 8;
        if (body + size > b.size()) throw std::runtime_error("chunk " + tag + " runs past the end");
        if (tag == "fmt ") {
            w.format = static_cast<int>(le(b, body, 2));
            w.channels = static_cast<int>(le(b, body + 2, 2));
            w.rate = static_cast<int>(le(b, body + 4, 4));
            // Bytes per second must follow from the other fields: 22050 Hz, mono, 16 bits gives
            // 22050 * 1 * 2 = 44100.
            if (le(b, body + 8, 4) != static_cast<std::uint32_t>(w.rate * w.channels * (static_cast<int>(le(b, body + 14, 2)) / 8)))
                throw std::runtime_error("byte rate does not match");
            w.bits = static_cast<int>(le(b, body + 14, 2));
            have_fmt = true;
        } else if (tag == "data") {
            // The sample width comes from "fmt ", so the data cannot be cut into samples before it
            // is known.
            if (!have_fmt) throw std::runtime_error("data before fmt");
            int step = w.bits / 8;
            for (std::size_t i = 0; i + static_cast<std::size_t>(step) <= size; i += static_cast<std::size_t>(step)) {
                // 8-bit WAV samples are unsigned around 128, so 0 becomes -1 and 255 becomes
                // 127/128. 16-bit ones are signed, and the cast brings the sign back: 0x8000
                // becomes -1.
                if (w.bits == 8)
                    w.samples.push_back((static_cast<int>(b[body + i]) - 128) / 128.0);
                else
                    w.samples.push_back(static_cast<std::int16_t>(le(b, body + i, 2)) / 32768.0);
            }
            have_data = true;
        }
        // Chunks are padded to an even length and the pad byte is not counted in the size: a body
        // of 5 bytes is followed by the next chunk 6 bytes on.
        at = body + size + (size & 1);
    }
    if (!have_fmt || !have_data) throw std::runtime_error("fmt or data chunk missing");
    return w;
}

// What a MIDI file says when it is played.
struct Piece {
    int format = -1;
    int division = 0;
    std::vector<std::uint32_t> track_ends;        // tick of each track's end-of-track event
    std::set<int> note_channels;                  // channels (0-based) that play notes
    std::vector<std::string> faults;              // note on/off problems found
    std::uint32_t bar_ticks = 0;                  // from the time signature (4/4 if none)
    double seconds = 0.0;                         // playing time through the tempo map
};

// Reads a MIDI variable-length number and moves `at` past it. Each byte gives 7 bits, and a set
// top bit means another follows: 81 48 in hex is (1 << 7) | 0x48 = 200. Four bytes is the format's
// limit.
std::uint32_t varlen(const Bytes& b, std::size_t& at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t c = b.at(at++);
        v = (v << 7) | (c & 0x7f);
        if (!(c & 0x80)) return v;
    }
    throw std::runtime_error("variable-length number too long");
}

// Plays the file on paper: each track's events are walked once with a running tick, collecting
// note faults, end ticks and tempo changes, and the playing time is worked out after the last
// track. A broken structure throws, while note faults are gathered so that one run reports them
// together.
Piece parse_midi(const Bytes& b) {
    Piece p;
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd" || be(b, 4, 4) != 6)
        throw std::runtime_error("no MThd header");
    p.format = static_cast<int>(be(b, 8, 2));
    int tracks = static_cast<int>(be(b, 10, 2));
    p.division = static_cast<int>(be(b, 12, 2));
    // With the top bit set, the division counts SMPTE frames rather than ticks per quarter, and
    // the bar and time sums below would not hold.
    if (p.division & 0x8000) throw std::runtime_error("SMPTE timing");
    // Shared by the tracks, since a tempo change in one applies to the whole piece; the map also
    // keeps the changes in tick order for the sum at the end.
    std::map<std::uint32_t, std::uint32_t> tempos;  // tick -> microseconds per quarter
    std::size_t at = 14;
    for (int t = 0; t < tracks; ++t) {
        if (at + 8 > b.size() || std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4) != "MTrk")
            throw std::runtime_error("track " + std::to_string(t) + " has no MTrk chunk");
        std::size_t end = at + 8 + be(b, at + 4, 4);
        if (end > b.size()) throw std::runtime_error("track runs past the file end");
        at += 8;
        std::uint32_t tick = 0;
        std::uint8_t running = 0;
        bool ended = false;
        // Starts afresh for each track, so a note must be released in the track that struck it.
        std::map<std::pair<int, int>, int> sounding;  // (channel, key) -> notes on
        while (at < end && !ended) {
            tick += varlen(b, at);
            std::uint8_t status = b.at(at);
            // A byte without the top bit is already data: the previous channel status then still
            // applies, and `at` stays put so that the byte is read as the first data byte.
            if (status & 0x80) ++at; else if (running) status = running; else throw std::runtime_error("data without status");
            if (status == 0xff) {
                std::uint8_t type = b.at(at++);
                std::uint32_t len = varlen(b, at);
                if (type == 0x2f) { ended = true; p.track_ends.push_back(tick); }
                if (type == 0x51) tempos[tick] = be(b, at, 3);
                // The second byte holds the denominator as a power of two. With 480 ticks per
                // quarter, 3/4 is stored as 3 and 2, giving 480 * 4 * 3 / 4 = 1440 ticks a bar.
                if (type == 0x58) p.bar_ticks = static_cast<std::uint32_t>(p.division * 4 * b.at(at) / (1 << b.at(at + 1)));
                // The reads above did not move `at`, so the whole body is skipped here, whether or
                // not the event type was used.
                at += len;
                continue;
            }
            if (status == 0xf0 || status == 0xf7) { at += varlen(b, at); continue; }
            running = status;
            int kind = status & 0xf0, ch = status & 0x0f;
            int d1 = b.at(at++);
            // Program change and channel pressure carry a single data byte; reading a second would
            // swallow the start of the next event.
            int d2 = (kind == 0xc0 || kind == 0xd0) ? 0 : b.at(at++);
            // A note-on with velocity 0 means note-off in MIDI, so it falls through to the branch
            // below.
            if (kind == 0x90 && d2 > 0) {
                p.note_channels.insert(ch);
                // The count is tested before it goes up, so a fault is noted only when the key was
                // already on.
                if (sounding[{ch, d1}]++ > 0)
                    p.faults.push_back("track " + std::to_string(t) + " ch " + std::to_string(ch + 1) + " key " +
                                       std::to_string(d1) + " struck again while sounding at tick " + std::to_string(tick));
            } else if (kind == 0x80 || kind == 0x90) {
                if (sounding[{ch, d1}]-- <= 0)
                    p.faults.push_back("track " + std::to_string(t) + " note-off without note-on, key " + std::to_string(d1));
            }
        }
        if (!ended) throw std::runtime_error("track " + std::to_string(t) + " has no end-of-track event");
        // The loop stops at the end-of-track event, so any bytes left in the chunk show up as `at`
        // falling short of `end`; an event running over the chunk's edge is caught here too.
        if (at != end) throw std::runtime_error("events after end-of-track in track " + std::to_string(t));
        for (auto& [key, count] : sounding)
            if (count > 0)
                p.faults.push_back("track " + std::to_string(t) + " ch " + std::to_string(key.first + 1) + " key " +
                                   std::to_string(key.second) + " still sounding at the end");
    }
    if (p.bar_ticks == 0) p.bar_ticks = static_cast<std::uint32_t>(p.division * 4);
    std::uint32_t last = p.track_ends.empty() ? 0 : *std::max_element(p.track_ends.begin(), p.track_ends.end());
    // MIDI plays at 500000 microseconds per quarter, 120 beats a minute, until a tempo event says
    // otherwise.
    std::uint32_t tempo = 500000, from = 0;
    // Each stretch is charged at the tempo in force before the change that ends it. With 480 ticks
    // per quarter, a change to 1000000 at tick 960 and an end at 1920 give 1 s + 2 s = 3 s.
    // Changes at or after the last end are never heard and do not count.
    for (auto& [tick, us] : tempos) {
        if (tick >= last) break;
        p.seconds += static_cast<double>(tick - from) * tempo / 1e6 / p.division;
        from = tick;
        tempo = us;
    }
    p.seconds += static_cast<double>(last - from) * tempo / 1e6 / p.division;
    return p;
}

const char* const kWavNames[] = {"snd_game_loop", "snd_explosion", "snd_slot_delete", "snd_hit", "snd_laser", "snd_shot"};
const char* const kMidNames[] = {"mus_credits", "mus_jingle", "mus_mission", "mus_menu", "mus_duel"};

// Runs audiogen once for the whole suite, and the tests then only read its output. The run's
// status is kept rather than checked there, so SetUp can fail each test with audiogen's own error
// text.
class AudiogenOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        out_ = new fs::path(fresh_dir("out"));
        status_ = run_audiogen(*out_, AUDIO_SOURCE_DIR, &errors_);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*out_);
        delete out_;
    }
    void SetUp() override { ASSERT_EQ(status_, 0) << errors_; }

    static fs::path* out_;
    static int status_;
    static std::string errors_;
};

fs::path* AudiogenOutput::out_ = nullptr;
// Starts as a failure, so no test can pass unless the suite's set-up has stored a real status.
int AudiogenOutput::status_ = -1;
std::string AudiogenOutput::errors_;

// Comparing whole sets catches a stray extra file as well as a missing one.
TEST_F(AudiogenOutput, WritesExactlyTheGameFiles) {
    std::set<std::string> expected, found;
    for (const char* n : kWavNames) expected.insert(std::string(n) + ".wav");
    for (const char* n : kMidNames) expected.insert(std::string(n) + ".mid");
    for (const auto& entry : fs::directory_iterator(*out_)) found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);
}

TEST_F(AudiogenOutput, SamplesHaveSaneHeadersLengthsAndCleanEnds) {
    struct Case {
        const char* name;
        double min_s, max_s;  // length in seconds
        bool looped;          // played looped by the game
    };
    const Case cases[] = {
        {"snd_game_loop", 0.5, 2.0, true},    {"snd_explosion", 0.5, 0.8, false},
        {"snd_slot_delete", 0.1, 0.5, false}, {"snd_hit", 0.08, 0.35, false},
        {"snd_laser", 0.3, 0.6, false},       {"snd_shot", 0.1, 0.2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wav w = parse_wav(read_bytes(*out_ / (std::string(c.name) + ".wav")));
        // Format 1 is plain PCM, the encoding parse_wav's conversion assumes.
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_TRUE(w.bits == 8 || w.bits == 16) << w.bits;
        EXPECT_TRUE(w.rate >= 11025 && w.rate <= 44100) << w.rate;
        ASSERT_GT(w.rate, 0);
        double seconds = static_cast<double>(w.samples.size()) / w.rate;
        EXPECT_GE(seconds, c.min_s);
        EXPECT_LE(seconds, c.max_s);
        // Stops here on a near-empty sample, since front() and back() below need at least one
        // value.
        ASSERT_GT(w.samples.size(), 100u);

        double peak = 0.0, energy = 0.0;
        for (double s : w.samples) {
            peak = std::max(peak, std::fabs(s));
            energy += s * s;
        }
        EXPECT_GT(peak, 0.3) << "too quiet to be heard in the game";
        // A 16-bit sample at full scale is 32767/32768, about 0.99997, so even one that reaches
        // the limit fails.
        EXPECT_LT(peak, 0.9999) << "clipped";
        // The root mean square guards against a sample that is one loud click and otherwise
        // silence, which would pass the peak check.
        EXPECT_GT(std::sqrt(energy / w.samples.size()), 0.03) << "hardly any sound";

        // A looped sample may start and end at any level; what matters there is the join, which
        // the next test checks.
        if (!c.looped) {
            // A one-shot starts and ends near silence, so it neither clicks on nor off.
            EXPECT_LT(std::fabs(w.samples.front()), 0.05);
            EXPECT_LT(std::fabs(w.samples.back()), 0.02);
        }
    }
}

// Checks the join in two ways: the single step from last sample to first, which would be heard as
// a click, and the loudness around it, which would be heard as a pulse on each pass.
TEST_F(AudiogenOutput, EngineLoopJoinsItsEndToItsStart) {
    Wav w = parse_wav(read_bytes(*out_ / "snd_game_loop.wav"));
    ASSERT_GT(w.samples.size(), 1000u);
    // Step sizes inside the sound; the jump from the last sample back to the
    // first must look like one of them, not like a break.
    std::vector<double> steps;
    for (std::size_t i = 1; i < w.samples.size(); ++i) steps.push_back(std::fabs(w.samples[i] - w.samples[i - 1]));
    std::sort(steps.begin(), steps.end());
    // The 95th percentile rather than the largest step, so that a few sharp jumps inside the sound
    // cannot excuse a bad seam; with 1000 steps it is entry 950 of the sorted list.
    double typical = steps[steps.size() * 95 / 100];
    double seam = std::fabs(w.samples.front() - w.samples.back());
    EXPECT_LE(seam, typical) << "seam jump " << seam << ", 95% of steps are below " << typical;
    // The level across the seam matches the level elsewhere (no dip or swell at the join).
    auto rms = [&](std::size_t from, std::size_t n) {
        double e = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            // Indices wrap as in looped playback, so a window may start near the end and go on at
            // the beginning.
            double s = w.samples[(from + i) % w.samples.size()];
            e += s * s;
        }
        return std::sqrt(e / n);
    };
    // A twentieth of a second: at 22050 Hz that is 1102 samples, so the window across the seam
    // takes 551 from the end and 551 from the start.
    std::size_t window = static_cast<std::size_t>(w.rate) / 20;
    double across = rms(w.samples.size() - window / 2, window);
    double middle = rms(w.samples.size() / 2 - window / 2, window);
    EXPECT_NEAR(across, middle, middle * 0.35);
}

TEST_F(AudiogenOutput, PiecesLoopCleanlyAndLastTheirIntendedTime) {
    struct Case {
        const char* name;
        double min_s, max_s;  // one pass, in seconds
    };
    const Case cases[] = {
        {"mus_credits", 60.0, 95.0}, {"mus_jingle", 4.0, 10.0}, {"mus_mission", 30.0, 180.0},
        {"mus_menu", 20.0, 180.0},   {"mus_duel", 20.0, 180.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Piece p = parse_midi(read_bytes(*out_ / (std::string(c.name) + ".mid")));
        EXPECT_TRUE(p.format == 0 || p.format == 1);
        ASSERT_FALSE(p.track_ends.empty());
        // A track ending early or off the bar would make the repeat stumble. With 1920 ticks a
        // bar, an end at 15360 is 8 whole bars and passes, while 15400 leaves 40 and fails.
        for (std::uint32_t end : p.track_ends) {
            EXPECT_EQ(end, p.track_ends.front()) << "tracks end at different ticks";
            EXPECT_EQ(end % p.bar_ticks, 0u) << "the loop does not end on a bar line";
        }
        for (const std::string& f : p.faults) ADD_FAILURE() << f;
        // Channels are stored from 0, so 9 is channel 10, the percussion channel of General MIDI.
        EXPECT_TRUE(p.note_channels.count(9)) << "no drums on channel 10";
        EXPECT_GE(p.note_channels.size(), 3u) << "needs at least melody, bass and drums";
        EXPECT_GE(p.seconds, c.min_s);
        EXPECT_LE(p.seconds, c.max_s);
    }
}

// Two separate runs must agree byte for byte, so nothing such as the time or an unseeded random
// number may reach the output. A file missing from the second run reads as empty and so differs
// from any with content.
TEST(Audiogen, OutputIsTheSameOnEveryRun) {
    fs::path a = fresh_dir("run_a"), b = fresh_dir("run_b");
    ASSERT_EQ(run_audiogen(a, AUDIO_SOURCE_DIR), 0);
    ASSERT_EQ(run_audiogen(b, AUDIO_SOURCE_DIR), 0);
    for (const auto& entry : fs::directory_iterator(a)) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_TRUE(read_bytes(entry.path()) == read_bytes(b / entry.path().filename()));
    }
    fs::remove_all(a);
    fs::remove_all(b);
}

// Each case breaks one file in an otherwise real set of sources, so the failure has to come from
// that file. The expected text is searched for within the error output; where it stops after the
// line number, the wording is left free.
TEST(Audiogen, RejectsBrokenSourcesNamingFileAndLine) {
    struct Case {
        const char* file;      // source replaced in a copy of the real sources
        const char* text;      // its broken content
        const char* message;   // expected in the error output
    };
    const Case cases[] = {
        {"snd_shot.sfx", "length 0.1\nvoice kazoo\n", "snd_shot.sfx:2: unknown wave"},
        {"snd_hit.sfx", "length 0.1\nvoice sine\n  pitch 0:440 0.1:-3\n", "snd_hit.sfx:3:"},
        {"mus_menu.mus", "tempo 120\ntrack A\n ch=1\n c4:4 d4 e4 |\nend\n", "mus_menu.mus:4: bar line"},
        {"mus_duel.mus", "tempo 120\ntrack A\n ch=1 c4:1\nend\ntrack B\n ch=2 c4:1 c4:1\nend\n", "mus_duel.mus:5:"},
        {"mus_jingle.mus", "tempo 120\ntrack A\n ch=1 [ c4:1 \nend\n", "mus_jingle.mus:3: '[' without"},
        {"mus_credits.mus", "tempo 120\ntrack A\n c4:1\nend\n", "mus_credits.mus:3:"},
        {"mus_mission.mus", "tempo 120\ntrack A\n ch=1 @verse\nend\n", "no pattern called 'verse'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Made anew for each case, so the file broken by the case before is gone and copy_file,
        // which refuses to overwrite, finds an empty directory.
        fs::path sources = fresh_dir("src");
        for (const auto& entry : fs::directory_iterator(AUDIO_SOURCE_DIR))
            fs::copy_file(entry.path(), sources / entry.path().filename());
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before audiogen reads it.
        std::ofstream(sources / c.file, std::ios::trunc) << c.text;
        fs::path out = fresh_dir("bad_out");
        std::string errors;
        EXPECT_NE(run_audiogen(out, sources, &errors), 0);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        fs::remove_all(sources);
        fs::remove_all(out);
    }
    fs::path out = fresh_dir("missing_out");
    std::string errors;
    // The source path lies inside a directory just created empty, so it is certain not to exist.
    EXPECT_NE(run_audiogen(out, out / "no_such_dir", &errors), 0);
    EXPECT_NE(errors.find("cannot open"), std::string::npos) << errors;
    fs::remove_all(out);
}

}  // namespace
