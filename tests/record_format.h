#pragma once
// Whole-run records: the game's state at every presented frame, kept as text
// that stays small and reads well in a diff.
//
// A frame's state is a list of named integers ("tick", "ship_x", "e3.y" ...).
// The file does not repeat what can be foreseen: each value is predicted from
// its own last values (the same step as two frames before, the same step as
// in the frame before, or unchanged: the first that foresaw the last value),
// and a frame's line holds only the values that went otherwise. A line reads
//
//     1234 -e3 e7.kind=4 e7.x=40 e7.y=-15 ship_x=120 e2.shot_x!
//
// at frame 1234 the enemy in place 3 left the list (the later ones moved down
// one place, their histories with them), e7 is new, ship_x changed its pace,
// and e2 has no shot any more (its place was taken by a kind that does not fire). Frames in which everything went as foreseen
// have no line. Lines starting with '#' are comments; the last line
// "end N" gives the number of frames.

#include <deque>
#include <istream>
#include <map>
#include <string>
#include <vector>

struct record_field {
    std::string name;
    long value;
};
// One frame's state, in a fixed order of fields.
using record_state = std::vector<record_field>;

// What both sides keep: the last few values of every field present.
class record_history {
public:
    // The value foreseen for the field, false when it has no history.
    bool predict(const std::string &name, long &value) const;
    // Removes place `index` (from 1) of the list whose fields are named
    // prefix<index>.<field>; the later places move down one.
    void remove_place(const std::string &prefix, int index);
    // Drops a field that no longer exists.
    void forget(const std::string &name) { values.erase(name); }
    // The frame is over: these are its values.
    void push(const std::map<std::string, long> &state);
    const std::map<std::string, std::deque<long>> &all() const { return values; }

private:
    std::map<std::string, std::deque<long>> values;  // oldest first, at most 5
};

// Turns frames into lines.
class record_writer {
public:
    explicit record_writer(std::string list_prefix) : prefix(std::move(list_prefix)) {}
    // The line of this frame, empty when everything was foreseen.
    std::string add(const record_state &state);
    long frames() const { return frame; }

private:
    // Tokens for the state after removing `removed` places (in that order).
    std::vector<std::string> tokens(const record_state &state, const std::vector<int> &removed) const;
    std::string prefix;
    record_history history;
    long frame = 0;
};

// Reads the lines back, one frame at a time.
class record_reader {
public:
    record_reader(std::istream &in, std::string list_prefix);
    // The next frame's state; false past the last frame (or on a malformed line: see error()).
    bool next(std::map<std::string, long> &state);
    long frames() const { return total; }
    const std::string &error() const { return problem; }

private:
    bool read_line();
    std::istream &in;
    std::string prefix;
    record_history history;
    long frame = 0;
    long total = -1;               // from the "end" line
    long line_frame = -1;          // frame of the line read ahead, -1 none
    std::vector<std::string> line_tokens;
    std::string problem;
};

// Compares a run with its reference frame by frame.
class record_check {
public:
    record_check(std::istream &reference, const std::string &list_prefix) : reader(reference, list_prefix) {}
    // False once a frame differs (or the reference has no more frames); the
    // message names the first frame, the field and both values.
    bool add(const record_state &state, const std::string &where);
    // After the run: true when the reference had exactly as many frames.
    bool finish(long frames_run);
    const std::string &message() const { return failure; }

private:
    record_reader reader;
    long frame = 0;
    std::string failure;
};
