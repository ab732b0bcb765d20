/*
 * Stores the named values of a run frame by frame as short text, and compares a later run with
 * that text. Writer and reader each keep a record_history and foresee the next values from it, so
 * only what goes otherwise than foreseen is written. This works only while both sides treat the
 * history alike: list removals first, then the predictions, then the push of the frame's full
 * state. A change to the ways of foreseeing therefore changes what existing records mean.
 * record_check reads the reference in step with the run and keeps the first difference.
 */
#include "record_format.h"

#include <cctype>
#include <sstream>

namespace {

// The value that the k-th way of foreseeing gives after the values h[0..n-1]
// (oldest first); false when there are too few.
bool foresee(const std::deque<long> &h, size_t n, int k, long &value)
{
    switch (k) {
    case 0:  // unchanged
        if (n < 1)
            return false;
        value = h[n - 1];
        return true;
    case 1:  // the same step as in the frame before
        if (n < 2)
            return false;
        value = 2 * h[n - 1] - h[n - 2];
        return true;
    default:  // the same step as two frames before (things that move every other frame)
        if (n < 4)
            return false;
        value = 2 * h[n - 2] - h[n - 4];
        return true;
    }
}

// The third way needs four values, and predict tests it against a fifth, the latest; with fewer
// kept it would never be chosen.
constexpr size_t KEPT_VALUES = 5;

// Splits "e12.x" into place 12 and field "x" when it belongs to the list.
bool list_place(const std::string &name, const std::string &prefix, int &place, std::string &field)
{
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t i = prefix.size(), start = i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
        i++;
    if (i == start || i >= name.size() || name[i] != '.')
        return false;
    place = std::stoi(name.substr(start, i - start));
    field = name.substr(i + 1);
    return true;
}

} // namespace

// Tests each way on the values before the latest, then applies it to all of them. After 10 10 12
// 12 14 the third way gives 2 * 12 - 10 = 14, which is right, so the next value is again 2 * 12 -
// 10 = 14. When no way fits, the latest value is repeated; an unknown name gives false.
bool record_history::predict(const std::string &name, long &value) const
{
    auto it = values.find(name);
    if (it == values.end() || it->second.empty())
        return false;
    const std::deque<long> &h = it->second;
    const size_t n = h.size();
    // The first way that foresaw the latest value foresees the next one; the
    // step of two frames before comes first, as it also covers the others.
    for (int k = 2; k >= 0; k--) {
        long before;
        if (foresee(h, n - 1, k, before) && before == h[n - 1])
            return foresee(h, n, k, value);
    }
    value = h[n - 1];
    return true;
}

// Drops the histories at the place and moves later ones down by one: removing 2 hands the history
// of e3.x to e2.x. With several removals, each index counts in the list left by the one before.
void record_history::remove_place(const std::string &prefix, int index)
{
    std::map<std::string, std::deque<long>> moved;
    for (auto &entry : values) {
        int place;
        std::string field;
        if (!list_place(entry.first, prefix, place, field)) {
            moved.emplace(entry.first, std::move(entry.second));
        } else if (place > index) {
            moved.emplace(prefix + std::to_string(place - 1) + "." + field, std::move(entry.second));
        } else if (place < index) {
            moved.emplace(entry.first, std::move(entry.second));
        }
    }
    values = std::move(moved);
}

void record_history::push(const std::map<std::string, long> &state)
{
    // A name missing from this frame loses its history, so it starts anew if it comes back.
    for (auto it = values.begin(); it != values.end();)
        it = state.count(it->first) ? std::next(it) : values.erase(it);
    for (const auto &entry : state) {
        std::deque<long> &h = values[entry.first];
        h.push_back(entry.second);
        if (h.size() > KEPT_VALUES)
            h.pop_front();
    }
}

// --- writing

std::vector<std::string> record_writer::tokens(const record_state &state, const std::vector<int> &removed) const
{
    // Works on a copy, so that add can try out removals without touching the real history.
    record_history h = history;
    std::vector<std::string> out;
    for (int place : removed) {
        h.remove_place(prefix, place);
        out.push_back("-" + prefix + std::to_string(place));
    }
    std::map<std::string, long> now;
    for (const record_field &f : state)
        now[f.name] = f.value;
    // These names come after the removals because they use the places as already moved down.
    for (const auto &entry : h.all())
        if (!now.count(entry.first))
            out.push_back(entry.first + "!");
    for (const record_field &f : state) {
        long foreseen;
        if (!h.predict(f.name, foreseen) || foreseen != f.value)
            out.push_back(f.name + "=" + std::to_string(f.value));
    }
    return out;
}

std::string record_writer::add(const record_state &state)
{
    frame++;
    // Places in the list before this frame.
    int places = 0;
    for (const auto &entry : history.all()) {
        int place;
        std::string field;
        if (list_place(entry.first, prefix, place, field) && place > places)
            places = place;
    }
    // Which places left the list: whatever explains the frame in the fewest
    // tokens, looked for only when more than one value of the list went
    // otherwise than foreseen.
    std::vector<int> removed;
    std::vector<std::string> best = tokens(state, removed);
    int list_tokens = 0;
    for (const std::string &t : best)
        list_tokens += t.size() > prefix.size() && t.compare(0, prefix.size(), prefix) == 0 &&
                       std::isdigit(static_cast<unsigned char>(t[prefix.size()]));
    // Each round adds the one removal that saves the most. A removal costs a token itself, so it
    // must save at least two others; on a tie the lowest place wins.
    while (places > 0 && list_tokens > 1) {
        std::vector<int> best_removed;
        for (int p = 1; p <= places; p++) {
            std::vector<int> trial = removed;
            trial.push_back(p);
            std::vector<std::string> t = tokens(state, trial);
            if (t.size() < best.size()) {
                best = t;
                best_removed = trial;
            }
        }
        if (best_removed.empty())
            break;
        removed = best_removed;
        places--;
    }
    // The real history takes the same removals in the order written, as the reader will.
    for (int place : removed)
        history.remove_place(prefix, place);
    std::map<std::string, long> now;
    for (const record_field &f : state)
        now[f.name] = f.value;
    history.push(now);
    // A frame that went as foreseen needs no line; the gap in the frame numbers tells the reader
    // to rely on its predictions.
    if (best.empty())
        return "";
    std::string line = std::to_string(frame);
    for (const std::string &t : best)
        line += " " + t;
    return line;
}

// --- reading

record_reader::record_reader(std::istream &input, std::string list_prefix) : in(input), prefix(std::move(list_prefix))
{
    // One line is always read ahead, so next can tell whether the coming frame has one.
    read_line();
}

bool record_reader::read_line()
{
    line_frame = -1;
    line_tokens.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "end") {
            words >> total;
            return false;
        }
        try {
            line_frame = std::stol(first);
        } catch (const std::exception &) {
            problem = "a line that is not a frame: " + line;
            return false;
        }
        for (std::string t; words >> t;)
            line_tokens.push_back(t);
        return true;
    }
    // Without the total, a reference cut short would look like one whose last frames were all
    // foreseen.
    if (total < 0 && problem.empty())
        problem = "the reference has no \"end\" line";
    return false;
}

bool record_reader::next(std::map<std::string, long> &state)
{
    if (!problem.empty() || (total >= 0 && frame >= total))
        return false;
    frame++;
    std::map<std::string, long> written;
    if (line_frame == frame) {
        for (const std::string &t : line_tokens) {
            if (t[0] == '-' && t.size() > prefix.size() + 1 && t.compare(1, prefix.size(), prefix) == 0) {
                history.remove_place(prefix, std::stoi(t.substr(1 + prefix.size())));
            } else if (t.back() == '!') {
                history.forget(t.substr(0, t.size() - 1));
            } else {
                size_t eq = t.find('=');
                if (eq == std::string::npos) {
                    problem = "a token that is not a value: " + t;
                    return false;
                }
                // Held back until the predictions are made, since the writer also predicted from
                // the old history alone.
                written[t.substr(0, eq)] = std::stol(t.substr(eq + 1));
            }
        }
        // A problem found while reading ahead does not spoil this frame; the next call reports it.
        read_line();
    } else if (line_frame >= 0 && line_frame < frame) {
        problem = "frame " + std::to_string(line_frame) + " is out of order";
        return false;
    }
    state.clear();
    // Predictions fill in what the line leaves out, and written values then replace them. A frame
    // without a line is all prediction: x at 2, 4, 6 becomes 8.
    for (const auto &entry : history.all()) {
        long v;
        if (history.predict(entry.first, v))
            state[entry.first] = v;
    }
    for (const auto &entry : written)
        state[entry.first] = entry.second;
    history.push(state);
    return true;
}

// --- comparing

bool record_check::add(const record_state &state, const std::string &where)
{
    if (!failure.empty())
        return false;
    frame++;
    std::map<std::string, long> expected;
    if (!reader.next(expected)) {
        failure = reader.error().empty() ? "frame " + std::to_string(frame) + " (" + where +
                                               "): the run goes on past the reference's last frame " +
                                               std::to_string(reader.frames())
                                         : "the reference cannot be read: " + reader.error();
        return false;
    }
    const std::string at = "frame " + std::to_string(frame) + " (" + where + "): ";
    for (const record_field &f : state) {
        auto it = expected.find(f.name);
        if (it == expected.end()) {
            failure = at + f.name + " is " + std::to_string(f.value) + " in the run but not in the reference";
            return false;
        }
        if (it->second != f.value) {
            failure = at + f.name + " expected " + std::to_string(it->second) + ", got " + std::to_string(f.value);
            return false;
        }
        // Matched names are taken out, so whatever is left after the loop is missing from the run.
        expected.erase(it);
    }
    if (!expected.empty()) {
        failure = at + expected.begin()->first + " is " + std::to_string(expected.begin()->second) +
                  " in the reference but not in the run";
        return false;
    }
    return true;
}

bool record_check::finish(long frames_run)
{
    if (!failure.empty())
        return false;
    // Reads the rest of the reference to learn its length: after 60 matching frames of 100, the
    // loop adds 40 and the run is reported as too short.
    long reference_frames = frame;
    for (std::map<std::string, long> rest; reader.next(rest);)
        reference_frames++;
    if (!reader.error().empty()) {
        failure = "the reference cannot be read: " + reader.error();
        return false;
    }
    if (reference_frames != frames_run) {
        failure = "the run ended after frame " + std::to_string(frames_run) + ", the reference after frame " +
                  std::to_string(reference_frames);
        return false;
    }
    return true;
}
