// The record format on its own: frames written and read back give the same
// states, what moves steadily costs no line, and a comparison names the
// first frame, the field and both values.

#include "record_format.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A small world: a counter, a thing moving every other frame, a value that
// jumps now and then, and a list whose places come and go.
std::vector<record_state> frames_of_a_small_world()
{
    std::vector<record_state> frames;
    std::vector<std::pair<long, long>> list = {{1, 100}, {2, 200}, {3, 300}};
    long jumping = 7;
    for (long f = 0; f < 60; f++) {
        if (f == 20)
            jumping = -3;
        if (f == 30)
            list.erase(list.begin() + 1);  // the middle place leaves; the last moves down
        if (f == 40)
            list.push_back({4, 400});
        if (f == 50)
            list.erase(list.begin());
        record_state s = {{"tick", f + 1}, {"slow", f / 2}, {"jump", jumping}};
        for (size_t i = 0; i < list.size(); i++) {
            const std::string p = "e" + std::to_string(i + 1) + ".";
            s.push_back({p + "id", list[i].first});
            s.push_back({p + "y", list[i].second + 2 * f});
        }
        frames.push_back(s);
    }
    return frames;
}

std::string write_all(const std::vector<record_state> &frames)
{
    record_writer w("e");
    std::string text;
    for (const record_state &s : frames) {
        std::string line = w.add(s);
        if (!line.empty())
            text += line + "\n";
    }
    return text + "end " + std::to_string(frames.size()) + "\n";
}

TEST(record_format, frames_read_back_as_written_and_steady_motion_costs_no_line)
{
    const std::vector<record_state> frames = frames_of_a_small_world();
    const std::string text = write_all(frames);
    std::istringstream in(text);
    record_reader reader(in, "e");
    for (size_t f = 0; f < frames.size(); f++) {
        std::map<std::string, long> state;
        ASSERT_TRUE(reader.next(state)) << "frame " << f + 1 << ": " << reader.error();
        std::map<std::string, long> expected;
        for (const record_field &field : frames[f])
            expected[field.name] = field.value;
        ASSERT_EQ(state, expected) << "frame " << f + 1 << " of\n" << text;
    }
    std::map<std::string, long> past;
    EXPECT_FALSE(reader.next(past));
    // The first frames, the jump, the three list changes and the steps just
    // after them; nothing in between.
    int lines = 0;
    for (char ch : text)
        lines += ch == '\n';
    EXPECT_LE(lines, 16) << text;
    // A place leaving the list is one token, not a rewrite of every later place.
    EXPECT_NE(text.find("31 -e2\n"), std::string::npos) << text;
}

TEST(record_format, a_comparison_names_the_first_frame_the_field_and_both_values)
{
    const std::vector<record_state> frames = frames_of_a_small_world();
    const std::string text = write_all(frames);
    struct change {
        long frame;
        const char *field;
        long value;
        std::string message;
    };
    const change cases[] = {
        {12, "slow", 99, "frame 12 (here): slow expected 5, got 99"},
        {45, "e3.y", 1, "frame 45 (here): e3.y expected 488, got 1"},
        {1, "tick", 0, "frame 1 (here): tick expected 1, got 0"},
    };
    for (const change &c : cases) {
        std::istringstream in(text);
        record_check check(in, "e");
        bool ok = true;
        for (size_t f = 0; f < frames.size() && ok; f++) {
            record_state s = frames[f];
            for (record_field &field : s)
                if (static_cast<long>(f) + 1 >= c.frame && field.name == c.field)
                    field.value = c.value;
            ok = check.add(s, "here");
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(check.message(), c.message);
    }
}

TEST(record_format, a_run_longer_or_shorter_than_its_reference_fails)
{
    const std::vector<record_state> frames = frames_of_a_small_world();
    const std::string text = write_all(frames);
    {
        std::istringstream in(text);
        record_check check(in, "e");
        for (size_t f = 0; f + 1 < frames.size(); f++)
            ASSERT_TRUE(check.add(frames[f], "here")) << check.message();
        EXPECT_FALSE(check.finish(static_cast<long>(frames.size()) - 1));
        EXPECT_EQ(check.message(), "the run ended after frame 59, the reference after frame 60");
    }
    {
        std::istringstream in(text);
        record_check check(in, "e");
        for (const record_state &s : frames)
            ASSERT_TRUE(check.add(s, "here")) << check.message();
        EXPECT_FALSE(check.add(frames.back(), "here"));
        EXPECT_EQ(check.message(), "frame 61 (here): the run goes on past the reference's last frame 60");
    }
    {
        // A field the run has and the reference lacks.
        std::istringstream in(text);
        record_check check(in, "e");
        record_state s = frames[0];
        s.push_back({"extra", 1});
        EXPECT_FALSE(check.add(s, "here"));
        EXPECT_EQ(check.message(), "frame 1 (here): extra is 1 in the run but not in the reference");
    }
}

} // namespace
