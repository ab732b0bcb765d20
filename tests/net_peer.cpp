/*
 * Plays online duels between two forked processes and brings back what each side saw. The parent
 * forks the host first, reads its port from a pipe, puts a lossy relay in front of that port and
 * only then forks the joining side, which connects to the relay. In each process a driver works
 * out the input word for each new frame, and the outcome goes into files in a shared scratch
 * folder. The parent pumps the relay until both sides end or the limit passes, then reads the
 * files. A recording made on the way can be replayed here without a link.
 */
#include "net_peer.h"

#include "duel_pilot.h"
#include "duel_stage.h"
#include "harness.h"
#include "headless_replay.h"

#include "duel/fight.h"
#include "duel/lineup.h"
#include "profile/profile.h"
#include "duel/match.h"
#include "duel/ships.h"
#include "duel/state.h"
#include "net/online.h"
#include "replay/replay.h"
#include "replay/replay_file.h"
#include "replay/run_digest.h"
#include "shell/menu_kit.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <thread>

namespace {

// The duel's stage as a side plays on it and as its recording is replayed:
// a day of script (the duel's own input drives it), no frames or events kept.
struct quiet_stage : duel_stage {
    quiet_stage() : duel_stage(input_script().idle(24 * 60 * 60 * 1000))
    {
        keep_shots = false;
        platform.keep_event_log = false;
    }
};

// The first player's weapon bits serve both seats, since a side's word goes out in the first
// player's layout whichever ship it flies.
constexpr unsigned LASER_BIT = WEAPON_LASER_1, SHIELD_BIT = WEAPON_SHIELD_1;

// This side's input word, in the first player's layout.
class peer_driver {
public:
    // The two sides of a pair get different seeds from one plan: with seed 3 the pilot has 7 on
    // the host and 6 on the joining side, and the noise starts from 23758 and 23759.
    peer_driver(const peer_plan &plan, bool hosting) : plan(plan), hosting(hosting), pilot(plan.seed * 2 + hosting, plan.mode == 3),
          random(plan.seed * 7919u + (hosting ? 1 : 2)) {}

    // Counted on the host alone: the joining side returns from next() before the count, so its
    // result says 0 matches.
    int matches_done = 0;
    int fight_frames_played() const { return fight_frames; }

    // Filled in pairs by probe_input(), one entry in each per sample; write_result() walks both
    // with one index.
    std::vector<double> latency_frames, latency_ms;
    duel_player_record players[2] = {};   // the duel players as the first fight found them

    // Must be called once per new frame, because each call moves the counters on. In a fight the
    // plan's special cases come before the pilot; outside one, the host alone works the menus,
    // finishing a press and its release before it looks at the screen again.
    uint16_t next()
    {
        const int seat = hosting ? 0 : 1;
        if (duel_fight_running) {
            if (!fought) {
                // Copied before the desync step below, which sets the defence to this copy minus
                // 1. Taking 1 off the live value instead would lower it further on each frame.
                for (int p = 0; p < 2; p++)
                    players[p] = duel_player[p];
            }
            fought = true;
            // Counted before the comparisons below, so the first fight frame is 1 and a plan value
            // of 0 matches none. It runs on through later fights and is not reset.
            fight_frames++;
            // A side whose state differs: one value of the match's part, in
            // every frame from then on (a rollback to a frame before it is
            // made good at the next new frame).
            if (!hosting && plan.desync_after > 0 && fight_frames >= plan.desync_after)
                duel_player[1].defence = static_cast<int16_t>(players[1].defence - 1);
            if (hosting && plan.leave_after > 0 && fight_frames >= plan.leave_after)
                return BTN_B | BTN_X | BTN_Y | BTN_A;
            // The inequality picks the side: with join_stalls false the host sleeps, with it true
            // the joining side does. The frame is compared for equality, so the stall comes once.
            if (hosting != plan.join_stalls && fight_frames == plan.stall_at)
                std::this_thread::sleep_for(std::chrono::milliseconds(plan.stall_ms));
            // One unchanging word for each side, so that no input changes during a fight.
            if (plan.steady)
                return static_cast<uint16_t>((hosting ? PAD_RIGHT : PAD_DOWN) | BTN_L);
            if (hosting && plan.probe)
                return probe_input(seat);
            return fight_input(seat);
        }
        if (!hosting)
            return 0;
        // Back on "LEVELS" after a match (the wins stay until the next pick).
        if (phase == MATCH && fought && (duel.wins[0] >= 5 || duel.wins[1] >= 5)) {
            // The old wins are still there when the next match is picked and the phase is MATCH
            // again. Clearing `fought` is what keeps that from counting the finished match a
            // second time.
            matches_done++;
            fought = false;
            phase = LEVELS;
            pause = 8;
        }
        if (held > 0) {
            held--;
            return held_control;
        }
        if (pause > 0) {
            pause--;
            return 0;
        }
        if (lineup_screen == LINEUP_SLOTS) {
            // "Laden": the first player takes slot 1, the second slot plan.second_slot.
            const int want = lineup_player == 0 ? 1 : plan.second_slot;
            // One step down per press, and the choice is read again after the release, so the walk
            // follows the menu itself and not a count of presses.
            if (menu_choice != want)
                return push(PAD_DOWN);
            pause = 8;
            return push(BTN_B);
        }
        if (phase == LEVELS) {
            // The phase stays at LEVELS here, so the button is pressed again after each release
            // until the duels end.
            if (matches_done >= plan.matches)
                return push(BTN_X);
            if (menu_choice != plan.arena)
                return push(PAD_DOWN);
            phase = MODE;
            pause = 8;
            return push(BTN_B);
        }
        if (phase == MODE) {
            if (menu_choice != plan.mode)
                return push(PAD_DOWN);
            phase = MATCH;
            return push(BTN_B);
        }
        return 0;
    }

private:
    // The driver's own idea of where the host is in the menus, moved on by its presses. The slot
    // screen is not among them, as lineup_screen tells of it directly.
    enum { LEVELS, MODE, MATCH };

    // Starts a press that lasts two calls, this one and the next, followed by three calls with
    // nothing held. The next decision is thus made on the fifth call after this one, and two
    // pushes of the same button reach the menu as separate presses.
    uint16_t push(unsigned control)
    {
        held = 1;
        held_control = static_cast<uint16_t>(control);
        pause = 3;
        return held_control;
    }

    // A cycle of 40 frames: 20 still, then one way held until the ship has moved.
    uint16_t probe_input(int seat)
    {
        const duel_ship &ship = duel.ships[seat];
        // A value of 0 or more means that a press is under way and gives the fight frame it began
        // at; -1 means the ship is being left still.
        if (probe_pressed_at >= 0) {
            // A press ends when the ship has moved or after more than 40 frames. In the second
            // case no sample is kept, so a ship that cannot move that way does not spoil the
            // figures.
            if (ship.x != probe_x || ship.y != probe_y || fight_frames - probe_pressed_at > 40) {
                if (fight_frames - probe_pressed_at <= 40) {
                    // Pressed at fight frame 20 and seen elsewhere at frame 24, the ship gives a
                    // latency of 4 frames; the wall clock gives the same span in milliseconds.
                    latency_frames.push_back(fight_frames - probe_pressed_at);
                    latency_ms.push_back(std::chrono::duration<double, std::milli>(
                                             std::chrono::steady_clock::now() - probe_time)
                                             .count());
                }
                probe_pressed_at = -1;
                probe_still = 0;
            } else {
                return probe_way;
            }
        }
        // Nineteen calls return nothing, counting the one that saw the last press end, and the
        // twentieth presses.
        if (++probe_still < 20)
            return 0;
        probe_pressed_at = fight_frames;
        probe_x = ship.x;
        probe_y = ship.y;
        probe_time = std::chrono::steady_clock::now();
        const unsigned ways[4] = {PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN};
        // Each way is followed by its opposite, so the ship is led back and not driven on towards
        // one edge.
        probe_way = static_cast<uint16_t>(ways[probe_count++ % 4]);
        return probe_way;
    }

    uint16_t fight_input(int seat)
    {
        bool shield = false, laser = false;
        unsigned c = pilot.controls(seat, shield, laser);
        // The seat's own controls as the first player's.
        const unsigned mine[5] = {DUEL_UP[seat], DUEL_DOWN[seat], DUEL_LEFT[seat], DUEL_RIGHT[seat], DUEL_FIRE[seat]};
        // Matched with `mine` by index, so both lists must keep the same order: the second seat's
        // DUEL_FIRE[1] goes out as BTN_L.
        const unsigned first[5] = {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, BTN_L};
        unsigned w = 0;
        for (int i = 0; i < 5; i++)
            if (c & mine[i])
                w |= first[i];
        // Unsigned arithmetic wraps, so the sequence depends on the seed alone. The value is taken
        // from bit 8 up because the low bits of such a generator repeat after few steps.
        random = random * 1103515245u + 12345u;
        const unsigned r = (random >> 8) & 0xffffu;
        // About one frame in ten gets random directions in place of the pilot's word. Fire is not
        // among the bits kept, so the ship does not fire on such a frame, while shield and laser
        // come from bits 10 and 11 of `r`.
        if (plan.noise && r % 10 == 0) {
            w = r >> 4 & (PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT);
            shield = r & 0x400;
            laser = r & 0x800;
        }
        return static_cast<uint16_t>(w | (shield ? SHIELD_BIT : 0u) | (laser ? LASER_BIT : 0u));
    }

    peer_plan plan;
    bool hosting;
    duel_pilot pilot;
    unsigned random;
    int phase = LEVELS;
    int pause = 8;
    int held = 0;
    uint16_t held_control = 0;
    bool fought = false;
    int fight_frames = 0;
    int probe_pressed_at = -1, probe_still = 0, probe_count = 0;
    int32_t probe_x = 0, probe_y = 0;
    uint16_t probe_way = 0;
    std::chrono::steady_clock::time_point probe_time;
};

// Writes one key and its values per line, with "done" last, so that a text cut off before its end
// is not taken for a finished one. The recording has its own file because its bytes may hold line
// breaks.
void write_result(const std::string &path, const peer_result &r)
{
    std::ofstream out(path);
    out << "line " << r.line << "\n";
    out << "matches " << r.matches << "\n";
    out << "counts " << r.frames << " " << r.fight_frames << " " << r.rollbacks << " " << r.frames_rerun << " "
        << r.waits << " " << r.digests << " " << r.deepest << " " << r.markers << " " << r.cpu_seconds << " " << r.holds
        << "\n";
    out << "dropped " << r.dropped << "\n";
    out << "players";
    for (int v : r.players)
        out << " " << v;
    out << "\n";
    for (uint64_t d : r.fight_ends)
        out << "end " << d << "\n";
    for (size_t i = 0; i < r.latency_frames.size(); i++)
        out << "latency " << r.latency_frames[i] << " " << r.latency_ms[i] << "\n";
    for (const auto &f : r.fight_frame_times)
        out << "frame " << f.first << " " << f.second << "\n";
    out << "shown " << r.most_shown_per_frame << "\n";
    for (int64_t f : r.held_before)
        out << "held " << f << "\n";
    out << "done\n";
    if (!r.recording.empty())
        std::ofstream(path + ".rec", std::ios::binary) << r.recording;
}

// A file that was never written gives the default result with `finished` unset. The counts carry
// no names, so they must be read in the order write_result() puts them out.
peer_result read_result(const std::string &path)
{
    peer_result r;
    std::ifstream recorded(path + ".rec", std::ios::binary);
    if (recorded)
        r.recording.assign(std::istreambuf_iterator<char>(recorded), std::istreambuf_iterator<char>());
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        // The rest of the line is taken whole, since the text has spaces in it: "line " is 5
        // characters, and "dropped " below is 8.
        if (key == "line")
            r.line = line.size() > 5 ? line.substr(5) : "";
        else if (key == "matches")
            words >> r.matches;
        else if (key == "counts")
            words >> r.frames >> r.fight_frames >> r.rollbacks >> r.frames_rerun >> r.waits >> r.digests >> r.deepest >>
                r.markers >> r.cpu_seconds >> r.holds;
        else if (key == "players") {
            for (int &v : r.players)
                words >> v;
        } else if (key == "dropped")
            r.dropped = line.size() > 8 ? line.substr(8) : "";
        else if (key == "end") {
            uint64_t d;
            words >> d;
            r.fight_ends.push_back(d);
        } else if (key == "latency") {
            double frames, ms;
            words >> frames >> ms;
            r.latency_frames.push_back(frames);
            r.latency_ms.push_back(ms);
        } else if (key == "shown") {
            words >> r.most_shown_per_frame;
        } else if (key == "held") {
            int64_t f = 0;
            words >> f;
            r.held_before.push_back(f);
        } else if (key == "frame") {
            std::pair<int64_t, int64_t> f;
            words >> f.first >> f.second;
            r.fight_frame_times.push_back(f);
        } else if (key == "done")
            r.finished = true;
    }
    return r;
}

// One side, in the forked process: never returns.
// The host reports its port on `report_fd`, then its fight frame `cut_at` when it has played it.
[[noreturn]] void play_side(net_link *link_ready, bool hosting, const peer_plan &plan, const std::string &result_path,
                            int link_port, int report_fd, int cut_at)
{
    // The fork copied whatever game state the parent had, so the side starts by clearing it.
    fresh_game_state();
    peer_result result;
    std::string problem;
    net_hello hello;
    hello.game_version = "1.0.0";
    // The same version and digest on both sides, as the handshake would otherwise end the link;
    // the slots alone come from the plan.
    hello.datafile_digest = 42;
    hello.slots = hosting ? plan.host_slots : plan.join_slots;
    std::unique_ptr<net_link> link = hosting ? net_link::host(0, hello, problem)
                                             : net_link::join("127.0.0.1", link_port, hello, problem);
    (void)link_ready;
    if (!link) {
        result.line = "no link: " + problem;
        write_result(result_path, result);
        // Leaves by _exit so that the child does not run the parent's exit handlers or flush its
        // copied buffers; the result is written before that.
        _exit(1);
    }
    if (hosting) {
        const int port = link->port();
        if (write(report_fd, &port, sizeof port) != sizeof port)
            _exit(1);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (link->phase() != link_phase::READY && link->phase() != link_phase::ENDED &&
           std::chrono::steady_clock::now() < until)
        link->service(5);
    if (link->phase() != link_phase::READY) {
        result.line = "never ready: " + link->ended_why();
        write_result(result_path, result);
        _exit(1);
    }
    // The side's warnings, as the game's log.txt takes them.
    std::FILE *log = std::fopen((result_path + ".log").c_str(), "w");
    sys_set_warning_log(log);
    {
        // The stage and all that hangs on it live in this block, so they are gone before the log
        // is taken away and closed.
        quiet_stage stage;
        peer_driver driver(plan, hosting);
        online_options options;
        options.input_delay = plan.input_delay;
        // The time of each new frame of the first fight (its input is taken once).
        const int32_t first_fight = duel_fights_started + 1;
        int shown = 0;   // frames the devices showed since the last new frame
        options.local_source = [&driver, &result, first_fight, &shown, hosting, report_fd, cut_at] {
            const uint16_t input = driver.next();
            // The frame count stands still outside fights, so the test for a running fight is
            // needed too; together they send the word once.
            if (hosting && cut_at > 0 && duel_fight_running && driver.fight_frames_played() == cut_at &&
                write(report_fd, &cut_at, sizeof cut_at) != sizeof cut_at)
                _exit(1);
            // The first fight frame is left out, as the frames shown before it belong to the
            // menus. If 3 frames were shown between fight frames 50 and 51, the 3 counts for the
            // maximum and 51 is noted as held before.
            if (duel_fight_running && duel_fights_started == first_fight && driver.fight_frames_played() > 1) {
                result.most_shown_per_frame = std::max(result.most_shown_per_frame, shown);
                if (shown > 1)
                    result.held_before.push_back(driver.fight_frames_played());
            }
            shown = 0;
            if (duel_fight_running && duel_fights_started == first_fight)
                result.fight_frame_times.emplace_back(
                    std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count(),
                    driver.fight_frames_played());
            return input;
        };
        options.pace = plan.realtime;
        int markers = 0;
        auto frame_due = std::chrono::steady_clock::now();
        const bool realtime = plan.realtime;
        stage.platform.on_frame = [&markers, &frame_due, realtime, &shown](BITMAP *scr) {
            shown++;
            if (realtime) {
                // A desktop's pace: no frame sooner than 1/60 s after the one before.
                const auto now = std::chrono::steady_clock::now();
                // Counted on from the last due time and not from the moment of waking, so small
                // delays do not add up. A side 40 ms late has its due time set to now, as it would
                // otherwise rush through frames to catch up.
                frame_due += std::chrono::microseconds(16667);
                if (frame_due < now - std::chrono::microseconds(16667))
                    frame_due = now;
                std::this_thread::sleep_until(frame_due);
            }
            // The marker's text colour in its corner.
            for (int x = 4; x < 60; x++)
                if (getpixel(scr, x, 232) == MENU_HIGHLIGHT) {
                    // One pixel of that colour is enough, and the break keeps it to one count per
                    // frame shown.
                    markers++;
                    break;
                }
            return true;
        };
        // Recorded as --record records: the recorder above a back end whose
        // calls the online duel passes on to its rollback back end.
        forwarding_backend route(stage.platform);
        // Declared after `route`, which it works through, so that it is destroyed first.
        std::unique_ptr<recording_backend> recorder;
        if (plan.record) {
            recorder = std::make_unique<recording_backend>(route, 1);
            recorder->draw_seed = [] { return 1u; };
            recorder->stream = [&result](const std::string &bytes) { result.recording += bytes; };
            // The header has to be first in the stream, and the run is forgotten before
            // observe_run is hooked in, so that the summary starts from this run alone.
            recorder->write_header();
            forget_run();
            recorder->after_poll = observe_run;
            options.recorder = recorder.get();
            options.route = &route;
            platform_select(recorder.get());
        }
        // Set only now: the stage's own scratch folder is made in TMPDIR too.
        if (!hosting && !plan.join_tmpdir.empty())
            setenv("TMPDIR", plan.join_tmpdir.c_str(), 1);
        online_outcome out;
        if (stage.ready())
            stage.run([&] { out = play_online_duels(*link, stage.platform, options); });
        if (recorder) {
            // The program shows its line after the online duel: the run ends
            // at a call after the last poll (an end at a poll is one left inside it).
            stage.run([] { sys_rest(1); });
            recorder->finish(summarise_run(recorder->frames(), recorder->where().poll));
            // The recorder is destroyed at the end of the block, so the selection must go back to
            // the stage's platform first.
            platform_select(&stage.platform);
        }
        result.line = out.line;
        result.fight_ends = out.fight_ends;
        result.matches = driver.matches_done;
        result.frames = out.counts.frames;
        result.fight_frames = out.counts.fight_frames;
        result.rollbacks = out.counts.rollbacks;
        result.frames_rerun = out.counts.frames_rerun;
        result.waits = out.counts.waits;
        result.holds = out.counts.holds;
        result.digests = out.counts.digests_compared;
        result.deepest = out.counts.deepest;
        result.markers = markers;
        result.dropped = link->dropped_line();
        // Processor time of this process, so the sleeps that keep the pace are not in it.
        result.cpu_seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
        for (int p = 0; p < 2; p++) {
            // Laid out as firepower and defence of the first player, then of the second: places 0
            // to 3.
            result.players[2 * p] = driver.players[p].firepower;
            result.players[2 * p + 1] = driver.players[p].defence;
        }
        result.latency_frames = driver.latency_frames;
        result.latency_ms = driver.latency_ms;
        write_result(result_path, result);
    }
    // Unhooked before the file is closed, so that no warning goes to a closed file.
    sys_set_warning_log(nullptr);
    if (log)
        std::fclose(log);
    _exit(0);
}

} // namespace

// Decodes the bytes and runs the recorded duels on a fresh stage with the recording in place of
// the players. Bytes that do not decode return at once with the fault set; otherwise the replayed
// and the recorded digests both come back, for the caller to compare.
peer_replay replay_peer_recording(const std::string &bytes)
{
    peer_replay got;
    replay_record record;
    if (!decode_replay(bytes, record, got.fault))
        return got;
    fresh_game_state();
    quiet_stage stage;
    replaying_backend replayer(stage.platform, record);
    online_outcome out;
    auto duels = [&] {
        if (stage.ready())
            stage.run([&] {
                out = replay_online_duels(replayer, record.online);
                // Repeats the rest that play_side() makes after the duels while still recording,
                // so that the replay ends at the same call after the last poll.
                sys_rest(1);
            });
    };
    got.digest = replay_through(replayer, duels).summary.digest;
    // Four things must hold: no call past the recording's end, no second that differs (0 stands
    // for none), as many seconds as recorded, and the same final poll and call.
    got.reached_end = !replayer.ran_past_end() && replayer.first_wrong_second() == 0 &&
                      replayer.seconds() == record.seconds.size() && replayer.where() == record.end;
    got.where = "ran past the end " + std::to_string(replayer.ran_past_end()) + ", first wrong second " +
                std::to_string(replayer.first_wrong_second()) + ", seconds " + std::to_string(replayer.seconds()) +
                " of " + std::to_string(record.seconds.size()) + ", at poll " + std::to_string(replayer.where().poll) +
                " call " + std::to_string(replayer.where().call) + " of poll " + std::to_string(record.end.poll) +
                " call " + std::to_string(record.end.call);
    got.line = out.line;
    got.fight_ends = out.fight_ends;
    got.recorded_digest = record.digest;
    got.recorded_fight_ends = record.online.fight_ends;
    return got;
}

pair_result run_peer_pair(const peer_plan &plan, const relay_faults &faults, int limit_ms, relay_cut cut)
{
    pair_result pair;
    char folder_pattern[] = "/tmp/veltrano-net-pair-XXXXXX";
    if (!mkdtemp(folder_pattern))
        return pair;
    const std::string folder = folder_pattern;
    const std::string host_file = folder + "/host", join_file = folder + "/join";
    int ports[2];
    if (pipe(ports) != 0)
        return pair;
    // Text still in the buffers would be copied into the child and could come out twice.
    std::fflush(nullptr);
    const pid_t host = fork();
    // The child stays inside play_side(), which does not return, so the lines below run in the
    // parent alone. A cut length of 0 passes frame 0, which switches the report off.
    if (host == 0)
        play_side(nullptr, true, plan, host_file, 0, ports[1], cut.for_ms > 0 ? cut.at_fight_frame : 0);
    int host_port = 0;
    if (host < 0 || read(ports[0], &host_port, sizeof host_port) != sizeof host_port) {
        if (host > 0)
            kill(host, SIGKILL);
        return pair;
    }
    // The host's word that the cut is due comes on the same pipe.
    close(ports[1]);
    // From here on the pipe is looked at on each round of the loop, and a read that waited would
    // hold up the relay.
    fcntl(ports[0], F_SETFL, O_NONBLOCK);
    lossy_relay relay(host_port, faults);
    const pid_t join = fork();
    if (join == 0)
        play_side(nullptr, false, plan, join_file, relay.port(), -1, 0);
    const auto started = std::chrono::steady_clock::now();
    const auto limit = started + std::chrono::milliseconds(limit_ms);
    std::chrono::steady_clock::time_point cut_from{};
    bool host_running = true, join_running = join > 0;
    while ((host_running || join_running) && std::chrono::steady_clock::now() < limit) {
        int frame = 0;
        // Without news the read gives -1, and 0 once the host has closed its end, so only a whole
        // int starts the cut.
        if (!pair.cut_made && read(ports[0], &frame, sizeof frame) == sizeof frame) {
            pair.cut_made = true;
            cut_from = std::chrono::steady_clock::now();
        }
        // Both directions are cut for `for_ms` from the host's word and opened again by the same
        // two calls; the relay is pumped throughout.
        const bool cut_now = pair.cut_made && std::chrono::steady_clock::now() - cut_from < std::chrono::milliseconds(cut.for_ms);
        relay.cut(true, cut_now);
        relay.cut(false, cut_now);
        relay.pump();
        int status;
        if (host_running && waitpid(host, &status, WNOHANG) == host)
            host_running = false;
        if (join_running && waitpid(join, &status, WNOHANG) == join)
            join_running = false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(ports[0]);
    // Taken before the killing below, while the flags still tell which sides ended by themselves.
    pair.in_time = !host_running && !join_running;
    for (pid_t p : {host, join})
        if (p > 0 && (p == host ? host_running : join_running)) {
            // The check for p > 0 matters: a failed fork leaves -1, and kill() with -1 would
            // signal every process it may reach.
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
    // Read after both sides have ended or been killed and reaped, so neither file is still being
    // written.
    pair.host = read_result(host_file);
    pair.join = read_result(join_file);
    for (peer_result *side : {&pair.host, &pair.join}) {
        std::ifstream in((side == &pair.host ? host_file : join_file) + ".log");
        for (std::string line; std::getline(in, line);)
            side->log.push_back(line);
    }
    pair.relay_lost = relay.lost;
    pair.relay_passed = relay.passed;
    // Comes last, since the results, recordings and logs are all read from this folder.
    std::system(("rm -rf '" + folder + "'").c_str());
    return pair;
}
