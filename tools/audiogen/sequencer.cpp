/*
 * Turns a text music source into a Song in stages. The lines between a pattern or track header and
 * its "end" are first gathered as tokens, then a track's tokens are expanded into a flat run of
 * words, and last a writer walks those words with a running tick and emits MIDI events. Expansion
 * starts after the whole text has been read, so a track may call a pattern defined below it.
 * Channel, velocity, gate and the rest of the writer's state start afresh for each track. All
 * tracks must fill whole bars and have equal length, and mistakes leave as SourceError with the
 * line they came from.
 */
#include "sequencer.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "text.hpp"

namespace audiogen {

namespace {

// A word of note data with where it came from.
struct Token {
    std::string text;   // the word
    int line = 0;       // source line
    int transpose = 0;  // semitones added by the pattern calls around it
};

using Patterns = std::map<std::string, std::vector<Token>>;

// General MIDI percussion keys by the names the music sources use.
const std::map<std::string, int>& drum_keys() {
    static const std::map<std::string, int> keys = {
        {"kick", 36},  {"kick2", 35}, {"rim", 37},    {"snare", 38},  {"clap", 39},   {"snare2", 40},
        {"tom4", 41},  {"hat", 42},   {"tom3", 43},   {"phat", 44},   {"tom2", 45},   {"ohat", 46},
        {"tom1", 48},  {"crash", 49}, {"tom0", 50},   {"ride", 51},   {"china", 52},  {"bell", 53},
        {"tamb", 54},  {"splash", 55}, {"cowbell", 56}, {"crash2", 57}, {"ride2", 59}, {"shaker", 70},
    };
    return keys;
}

// Expands repeats "[ ... ]x3" and pattern calls "@name" or "@name^-5" into plain words.
void expand(const std::vector<Token>& in, int transpose, const Patterns& patterns, int depth,
            const std::string& file, std::vector<Token>& out) {
    // Stops a pattern that calls itself, directly or through others, which would otherwise recurse
    // without end. Repeats use up levels too: a track's own words are depth 0, and a 17th nested
    // level throws.
    if (depth > 16) throw SourceError(file, in.empty() ? 0 : in.front().line, "patterns call each other too deeply");
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        if (t.text == "[") {
            // Finds the bracket that closes this one by counting inner pairs. The end is tested by
            // its first character because it may carry a count, as in "]x3".
            int nesting = 1;
            std::size_t j = i + 1;
            for (; j < in.size(); ++j) {
                if (in[j].text == "[") ++nesting;
                if (in[j].text[0] == ']' && --nesting == 0) break;
            }
            if (j == in.size()) throw SourceError(file, t.line, "'[' without its ']'");
            // A bare "]" plays the body twice. For "]x3" the text after the "x" gives 3.
            int count = 2;
            const std::string& close = in[j].text;
            if (close.size() > 1) {
                if (close[1] != 'x') throw SourceError(file, in[j].line, "write a repeat's end as ']' or ']x3'");
                count = parse_int(close.substr(2), 1, 64, file, in[j].line);
            }
            std::vector<Token> body(in.begin() + static_cast<long>(i) + 1, in.begin() + static_cast<long>(j));
            // Inner repeats and calls are resolved afresh on each pass, with the transposition
            // passed on unchanged because brackets add none.
            for (int k = 0; k < count; ++k) expand(body, transpose, patterns, depth + 1, file, out);
            // Leaves i on the closing word, so the loop's own increment moves past the whole
            // repeat.
            i = j;
        } else if (t.text[0] == ']') {
            throw SourceError(file, t.line, "']' without its '['");
        } else if (t.text[0] == '@') {
            // Splits "@bass^-5" into the name "bass" and a shift of -5. Without "^" the shift
            // stays 0.
            std::string name = t.text.substr(1);
            int shift = 0;
            std::string::size_type caret = name.find('^');
            if (caret != std::string::npos) {
                shift = parse_int(name.substr(caret + 1), -48, 48, file, t.line);
                name.erase(caret);
            }
            auto it = patterns.find(name);
            if (it == patterns.end()) throw SourceError(file, t.line, "no pattern called '" + name + "'");
            // Shifts of nested calls add up: a pattern called with ^-5 that itself calls another
            // with ^12 plays the inner one 7 semitones up.
            expand(it->second, transpose + t.transpose + shift, patterns, depth + 1, file, out);
        } else {
            // Works on a copy, since the same stored pattern may be expanded again with another
            // shift.
            Token copy = t;
            copy.transpose += transpose;
            out.push_back(copy);
        }
    }
}

// Reads a duration such as "4", "8.", "8t", "2+8" in ticks.
std::uint32_t parse_duration(const std::string& text, int ppq, const std::string& file, int line) {
    // Sums the terms joined by "+". With 480 ticks per quarter, "2+8" is 960 + 240 = 1200.
    std::uint32_t total = 0;
    std::string::size_type start = 0;
    // The test includes the end of the text so that an empty text or a trailing "+" yields an
    // empty term, which is then rejected for having no digits.
    while (start <= text.size()) {
        std::string::size_type plus = text.find('+', start);
        std::string term = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        std::size_t digits = 0;
        while (digits < term.size() && std::isdigit(static_cast<unsigned char>(term[digits]))) ++digits;
        if (digits == 0) throw SourceError(file, line, "'" + text + "' is not a duration");
        int base = parse_int(term.substr(0, digits), 1, 64, file, line);
        // A power of two shares no bit with the number below it, so this is zero for 8 & 7 but 8
        // for 12 & 11, and 12 is refused.
        if (base & (base - 1)) throw SourceError(file, line, "note values are 1, 2, 4, 8, 16, 32 or 64");
        std::uint32_t whole = static_cast<std::uint32_t>(ppq) * 4;
        if (whole % static_cast<std::uint32_t>(base)) throw SourceError(file, line, "'" + text + "' is too short");
        std::uint32_t ticks = whole / static_cast<std::uint32_t>(base);
        std::uint32_t add = ticks;
        for (std::size_t k = digits; k < term.size(); ++k) {
            if (term[k] == '.') {
                // Each further dot adds half of what the one before added: "4.." is 480 + 240 +
                // 120 = 840.
                add /= 2;
                ticks += add;
            } else if (term[k] == 't' && k == term.size() - 1) {
                // A triplet takes two thirds of the value, so "8t" is 240 * 2 / 3 = 160. The
                // remainder test refuses values that would not give whole ticks, which would push
                // later notes off the bar lines.
                if ((ticks * 2) % 3) throw SourceError(file, line, "'" + text + "' is too short for a triplet");
                ticks = ticks * 2 / 3;
            } else {
                throw SourceError(file, line, "'" + text + "' is not a duration");
            }
        }
        total += ticks;
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return total;
}

// Reads one pitch: "c4", "f#3", "bb2" (C4 is key 60), "n42", or a drum name.
int parse_pitch(const std::string& text, int transpose, const std::string& file, int line) {
    // Drum names come first because many start with a note letter, such as "clap" or "bell". They
    // return before transposition is added, as does the "n42" form below, so a shifted pattern
    // keeps its drums.
    auto drum = drum_keys().find(text);
    if (drum != drum_keys().end()) return drum->second;
    if (text.size() >= 2 && text[0] == 'n' && std::isdigit(static_cast<unsigned char>(text[1])))
        return parse_int(text.substr(1), 0, 127, file, line);
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (text.empty() || text[0] < 'a' || text[0] > 'g')
        throw SourceError(file, line, "'" + text + "' is not a note, a rest or a drum name");
    int key = steps[text[0] - 'a'];
    std::size_t i = 1;
    // The first letter is the note and any later "b" is a flat, so "bb2" is 11 - 1 = 10, then 10 +
    // 36 = key 46. Signs may be stacked.
    for (; i < text.size() && (text[i] == '#' || text[i] == 'b'); ++i) key += text[i] == '#' ? 1 : -1;
    if (i == text.size()) throw SourceError(file, line, "'" + text + "' needs an octave, like c4");
    int octave = parse_int(text.substr(i), 0, 9, file, line);
    key += 12 * (octave + 1) + transpose;
    // Checked after transposition, so a note that is valid in its pattern can still fail in a call
    // that shifts it too far. The highest untransposed key that passes is g9, 7 + 120 = 127.
    if (key < 0 || key > 127) throw SourceError(file, line, "'" + text + "' is outside the MIDI range");
    return key;
}

// Walks a track's words and produces its MIDI events.
class TrackWriter {
public:
    // Keeps references to both arguments, so they must outlive the writer.
    TrackWriter(const Song& song, const std::string& file) : song_(song), file_(file) {}

    // Plays the words in order, then releases whatever still sounds, since a release is written
    // when a later word or the end of the track calls for it.
    void run(const std::vector<Token>& tokens, MidiTrack& track) {
        track_ = &track;
        for (const Token& t : tokens) step(t);
        flush();
        std::stable_sort(track.events.begin(), track.events.end(), [](const MidiEvent& a, const MidiEvent& b) {
            // Releases sort before note-ons at the same tick. With gate=100 a repeated key ends
            // exactly where it starts again, and the other order would cut off the new note. The
            // stable sort keeps settings at one tick as written.
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
    }

    // Counts rests and the silent part after a gated note, so it can lie beyond the last event.
    std::uint32_t length() const { return tick_; }

private:
    // In ticks: 4/4 gives 480 * 4 * 4 / 4 = 1920, and 6/8 gives 480 * 4 * 6 / 8 = 1440.
    std::uint32_t bar() const { return static_cast<std::uint32_t>(song_.ppq * 4 * song_.beats / song_.beat_unit); }

    void emit(std::uint32_t tick, int order, std::vector<std::uint8_t> bytes) {
        MidiEvent e;
        e.tick = tick;
        e.order = order;
        e.bytes = std::move(bytes);
        track_->events.push_back(std::move(e));
    }

    // Joins the message kind in the high four bits with the channel in the low four, so kind 0x90
    // after ch=10 gives 0x99. Throws while no channel has been set.
    std::uint8_t status(int kind, int line) const {
        if (channel_ < 0) throw SourceError(file_, line, "set the track's channel (ch=N) before its notes");
        return static_cast<std::uint8_t>(kind | channel_);
    }

    // Ends the sounding notes: each is released after its gate share of its length.
    void flush() {
        if (held_.empty()) return;
        // A gate of 90 lets 480 ticks sound for 432. At least one tick is kept, because a release
        // at the note's own start would be sorted ahead of its note-on.
        std::uint32_t sound = std::max<std::uint32_t>(1, held_length_ * static_cast<std::uint32_t>(gate_) / 100);
        for (int key : held_) emit(held_start_ + sound, 0, {status(0x80, 0), static_cast<std::uint8_t>(key), 64});
        held_.clear();
    }

    void setting(const Token& t) {
        std::string::size_type eq = t.text.find('=');
        std::string key = t.text.substr(0, eq);
        std::string value = t.text.substr(eq + 1);
        // Releases sounding notes before anything changes, so they end on the channel and with the
        // gate they were played under. It also means a "~" after a setting has nothing to tie.
        flush();
        auto control = [&](int number) {
            int v = parse_int(value, 0, 127, file_, t.line);
            emit(tick_, 1, {status(0xb0, t.line), static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(v)});
        };
        if (key == "ch") {
            channel_ = parse_int(value, 1, 16, file_, t.line) - 1;
        } else if (key == "prog") {
            // Programs are written 1..128 and sent as 0..127.
            int v = parse_int(value, 1, 128, file_, t.line) - 1;
            emit(tick_, 1, {status(0xc0, t.line), static_cast<std::uint8_t>(v)});
        } else if (key == "vol") {
            control(7);
        } else if (key == "pan") {
            control(10);
        } else if (key == "expr") {
            control(11);
        } else if (key == "rev") {
            control(91);
        } else if (key == "cho") {
            control(93);
        } else if (key == "vel") {
            // Starts at 1 because MIDI reads a note-on with velocity 0 as a release.
            velocity_ = parse_int(value, 1, 127, file_, t.line);
        } else if (key == "gate") {
            gate_ = parse_int(value, 1, 100, file_, t.line);
        } else if (key == "tr") {
            transpose_ = parse_int(value, -48, 48, file_, t.line);
        } else {
            throw SourceError(file_, t.line, "unknown setting '" + key + "'");
        }
    }

    void step(const Token& t) {
        if (t.text == "|") {
            // A check that emits nothing and leaves sounding notes alone, so a tie may cross it,
            // as in "c4:1 | ~:4".
            if (tick_ % bar() != 0)
                throw SourceError(file_, t.line, "bar line falls " + std::to_string(tick_ % bar()) +
                                                     " ticks into a bar (" + std::to_string(song_.ppq) +
                                                     " ticks per quarter)");
            return;
        }
        if (t.text.find('=') != std::string::npos) {
            setting(t);
            return;
        }
        std::string::size_type colon = t.text.find(':');
        std::string head = t.text.substr(0, colon);
        // The duration stays in force for later words that give none, including ties and rests.
        if (colon != std::string::npos) duration_ = parse_duration(t.text.substr(colon + 1), song_.ppq, file_, t.line);
        if (head == "~") {
            if (held_.empty()) throw SourceError(file_, t.line, "'~' ties nothing: no note is sounding");
            // Lengthens the held notes without a new note-on. The gate later applies to the sum,
            // so two tied quarters at gate 90 sound for 864 of 960 ticks.
            held_length_ += duration_;
            tick_ += duration_;
            return;
        }
        // Must come before the new notes are started, because held_, held_start_ and held_length_
        // describe a single chord at a time.
        flush();
        if (head == "r") {
            tick_ += duration_;
            return;
        }
        std::string::size_type start = 0;
        while (true) {
            std::string::size_type plus = head.find('+', start);
            std::string one = head.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            int key = parse_pitch(one, transpose_ + t.transpose, file_, t.line);
            // A key named twice in one chord, as in "c4+c4", is started once and so gets one
            // release.
            if (std::find(held_.begin(), held_.end(), key) == held_.end()) {
                held_.push_back(key);
                emit(tick_, 2, {status(0x90, t.line), static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity_)});
            }
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
        // Stored before tick_ moves on; flush later works out the release from this start and
        // length.
        held_start_ = tick_;
        held_length_ = duration_;
        tick_ += duration_;
    }

    const Song& song_;
    const std::string& file_;
    MidiTrack* track_ = nullptr;
    std::uint32_t tick_ = 0;
    // Used by words that come before any duration: a quarter note at the default resolution.
    std::uint32_t duration_ = 480;
    int channel_ = -1;
    int velocity_ = 96;
    int gate_ = 90;
    int transpose_ = 0;
    // Keys of the chord that has no release yet; empty after a rest or a setting.
    std::vector<int> held_;
    std::uint32_t held_start_ = 0;
    std::uint32_t held_length_ = 0;
};

std::vector<Token> tokens_of(const SourceLine& line) {
    std::vector<Token> out;
    for (const std::string& w : line.words) out.push_back(Token{w, line.number, 0});
    return out;
}

}  // namespace

Song parse_song(const std::string& text, const std::string& file) {
    Song song;
    Patterns patterns;
    struct TrackSource {
        std::string name;
        int line;
        std::vector<Token> tokens;
    };
    std::vector<TrackSource> tracks;
    // Points into the pattern map or at the last track. Map entries do not move when others are
    // added, and no track is added while this is set, so it stays valid until "end".
    std::vector<Token>* body = nullptr;  // the pattern or track being read
    bool have_tempo = false;

    for (const SourceLine& line : split_lines(text)) {
        const std::string& key = line.words[0];
        if (body) {
            // Closes the body when it stands alone on its line. With other words beside it, the
            // line is read as note data.
            if (key == "end" && line.words.size() == 1) {
                body = nullptr;
                continue;
            }
            std::vector<Token> more = tokens_of(line);
            // Lines are joined into one list, so a repeat may open on one line and close on
            // another.
            body->insert(body->end(), more.begin(), more.end());
            continue;
        }
        if (key == "title") {
            song.title.clear();
            for (std::size_t i = 1; i < line.words.size(); ++i) song.title += (i > 1 ? " " : "") + line.words[i];
        } else if (key == "tempo" && line.words.size() == 2) {
            song.bpm = parse_number(line.words[1], file, line.number);
            if (song.bpm < 20.0 || song.bpm > 400.0) throw SourceError(file, line.number, "tempo must be 20..400");
            have_tempo = true;
        } else if (key == "time" && line.words.size() == 2) {
            std::string::size_type slash = line.words[1].find('/');
            if (slash == std::string::npos) throw SourceError(file, line.number, "write the time signature as 4/4");
            song.beats = parse_int(line.words[1].substr(0, slash), 1, 16, file, line.number);
            song.beat_unit = parse_int(line.words[1].substr(slash + 1), 1, 16, file, line.number);
            if (song.beat_unit & (song.beat_unit - 1)) throw SourceError(file, line.number, "beat unit must be 1, 2, 4, 8 or 16");
        } else if (key == "pattern" && line.words.size() == 2) {
            // The check must come before the next line, whose lookup creates the entry.
            if (patterns.count(line.words[1])) throw SourceError(file, line.number, "pattern '" + line.words[1] + "' is defined twice");
            body = &patterns[line.words[1]];
        } else if (key == "track" && line.words.size() >= 2) {
            std::string name;
            for (std::size_t i = 1; i < line.words.size(); ++i) name += (i > 1 ? " " : "") + line.words[i];
            tracks.push_back(TrackSource{name, line.number, {}});
            body = &tracks.back().tokens;
        } else {
            throw SourceError(file, line.number, "expected title, tempo, time, pattern NAME or track NAME");
        }
    }
    if (body) throw SourceError(file, 0, "the last pattern or track has no 'end'");
    if (!have_tempo) throw SourceError(file, 0, "the piece has no tempo");
    if (tracks.empty()) throw SourceError(file, 0, "the piece has no track");

    // Taken once the whole text is read, so the last time signature applies to all tracks,
    // wherever it stands between them.
    const std::uint32_t bar = static_cast<std::uint32_t>(song.ppq * 4 * song.beats / song.beat_unit);
    for (const TrackSource& source : tracks) {
        std::vector<Token> flat;
        expand(source.tokens, 0, patterns, 0, file, flat);
        MidiTrack track;
        track.name = source.name;
        TrackWriter writer(song, file);
        writer.run(flat, track);
        std::uint32_t length = writer.length();
        // Zero needs its own test, because an empty track would pass the remainder test.
        if (length == 0 || length % bar != 0)
            throw SourceError(file, source.line, "track '" + source.name + "' does not end on a bar line (" +
                                                     std::to_string(length) + " ticks, bars of " + std::to_string(bar) + ")");
        // The first track sets the length that the others must match.
        if (song.tracks.empty()) {
            song.length = length;
        } else if (length != song.length) {
            throw SourceError(file, source.line, "track '" + source.name + "' lasts " + std::to_string(length / bar) +
                                                     " bars, the first track " + std::to_string(song.length / bar));
        }
        song.tracks.push_back(std::move(track));
    }
    return song;
}

}  // namespace audiogen
