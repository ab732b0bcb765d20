#pragma once
// A recording played back headless the way `--replay FILE --fast` plays it:
// the replayer over a headless back end, the run observed for its digest and
// summarised as the library stops. For the whole program (headless_replay)
// or for a screen on a stage of its own (replay_through).

#include "harness.h"
#include "replay/replay.h"
#include "replay/replay_file.h"
#include "replay/replay_run.h"
#include "replay/replay_viewer.h"
#include "replay/run_digest.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <memory>

// How a headless replay went.
struct replay_outcome {
    run_summary summary;        // as the library stopped, or as the run ended where it did not stop
    bool complete = false;      // it came to the recording's end, and no further
    size_t wrong_second = 0;    // the first second of play that differed, from 1
};

// Plays the game through `replayer`, which wraps the back end chosen now:
// `run` runs the game (or a screen of it), `at_poll` is called after every
// poll. The back end chosen before is chosen again after.
inline replay_outcome replay_through(replaying_backend &replayer, const std::function<void()> &run,
                                     const std::function<void()> &at_poll = nullptr)
{
    replay_outcome out;
    platform_backend &before = platform();
    {
        run_watch watch(replayer, at_poll);
        platform_select(&replayer);
        run();
        out.summary = watch.summary();
        platform_select(&before);
    }
    out.complete = replayer.reached_end() && !replayer.ran_past_end();
    out.wrong_second = replayer.first_wrong_second();
    return out;
}

// The script under a whole replayed run: it never runs out, the recording ends the run.
inline input_script endless_script()
{
    input_script script;
    script.idle(INT_MAX);
    return script;
}

// The whole program replaying a recording headless in a folder of its own,
// from the recording's slot files, with the game's globals as a new process
// has them. With a viewer, the viewer's keys work between the replayer and
// the back end.
class headless_replay {
public:
    explicit headless_replay(const replay_record &record, viewer_device *viewer = nullptr)
        : run(endless_script()),
          viewing(viewer ? std::make_unique<viewing_backend>(run.platform, *viewer, record.seconds.size()) : nullptr),
          replayer(viewing ? static_cast<platform_backend &>(*viewing) : run.platform, record)
    {
        EXPECT_TRUE(write_slot_files(record));
        fresh_game_state();
        if (viewing)
            viewing->seconds_played = [this] { return replayer.seconds(); };
    }

    // Runs the program until the replay ends it.
    replay_outcome play(const std::function<void()> &at_poll = nullptr)
    {
        return replay_through(replayer, [this] { run.run(); }, at_poll);
    }

    game_run run;
    std::unique_ptr<viewing_backend> viewing;   // with a viewer: between the replayer and the back end
    replaying_backend replayer;
};
