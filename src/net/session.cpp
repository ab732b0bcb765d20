/*
 * Drives a two-machine game from the back end's polls, giving each frame its input word: in
 * lockstep outside a fight, on a guess inside one. A fight's state is kept before the frame's
 * input acts, so when a real input disproves a guess, that state is put back and the following
 * polls replay the frames until the newest is reached. Frames whose guesses held feed a digest
 * exchange that notices the two games drifting apart. Leaving, silence and differences surface as
 * a thrown net_game_over, so a poll, a rest or the end check may not return.
 */
#include "net/session.h"

#include "duel/fight.h"
#include "duel/ships.h"
#include "platform/input_word.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t RING_SIZE = ROLLBACK_KEPT_FRAMES;
// What the first player flies with: the pad, L and the first player's weapon keys.
constexpr unsigned FIRST_PLAYER_BITS = seat_controls(FIRST_SEAT).all();

// The free function end_check reaches its session through this. A newer session takes it over, and
// the destructor clears it only while it still points at the dying one.
net_session *active = nullptr;

bool end_check()
{
    return !active || active->fight_end_stands();
}

// The first player's controls as the second player's: the pad becomes Y, X,
// A and B, L the R, the weapon keys 2 and 1. All four ways at once would be
// the leave chord: the right one is let go.
unsigned as_second_player(unsigned word)
{
    unsigned out = seat_controls_as(FIRST_SEAT, SECOND_SEAT, word);
    if ((out & LEAVE_CHORD) == LEAVE_CHORD)
        out &= ~seat_controls(SECOND_SEAT).right;
    return out;
}

// A fight's state in lines, one a ship, for the logs when the two sides' differ.
std::vector<std::string> state_lines(const fight_state &s)
{
    std::vector<std::string> lines;
    for (int p = 0; p < 2; p++) {
        const duel_ship &ship = s.game.duel.ships[p];
        lines.push_back("ship " + std::to_string(p + 1) + " at " + std::to_string(ship.x) + "," +
                        std::to_string(ship.y) + " facing " + std::to_string(ship.facing) + ", health " +
                        std::to_string(ship.health) + ", shot " + std::to_string(ship.shot_direction) + " at " +
                        std::to_string(ship.shot_x) + "," + std::to_string(ship.shot_y) + ", shield " +
                        std::to_string(s.game.duel.shield_active[p]) + "/" +
                        std::to_string(s.game.duel.shield_energy[p]) + ", laser " +
                        std::to_string(s.game.duel.laser_energy[p]) + ", wins " + std::to_string(s.game.duel.wins[p]) +
                        ", firepower " + std::to_string(s.game.players[p].firepower) + ", defence " +
                        std::to_string(s.game.players[p].defence));
    }
    return lines;
}

std::string hex(uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

net_session::net_session(net_link &l, rollback_backend &backend, int input_delay)
    : link(l), net(backend), delay(input_delay), ring(new point[RING_SIZE])
{
    net.before_poll = [this] { at_poll(); };
    net.while_resting = [this] { keep_alive(); };
    active = this;
    duel_fight_end_check = end_check;
    link.start_timer();
    last_send = link.now();
}

net_session::~net_session()
{
    net.before_poll = nullptr;
    net.while_resting = nullptr;
    if (active == this) {
        active = nullptr;
        duel_fight_end_check = nullptr;
    }
    // net_game_over can unwind the game in the middle of a re-run; without this the back end would
    // stay silent for whatever runs next.
    if (net.silent())
        net.end_silence();
}

// roll_back has already set the input of the frame put back, so the counter moves before it is
// used: after a rollback to 50 until 53, the next polls replay 51 and 52, and the one after starts
// frame 53 again. next_frame still says 53, because new_poll returned before moving it.
void net_session::at_poll()
{
    if (rerunning) {
        const uint32_t f = ++rerun_frame;
        if (f < rerun_until) {
            keep(f);
            net.input = word(f, ring[f % RING_SIZE].remote_used);
            return;
        }
        rerunning = false;
        net.end_silence();
    }
    new_poll(next_frame);
}

void net_session::new_poll(uint32_t frame)
{
    take_local_input(frame);
    link.send_inputs();
    last_send = link.now();
    link.service(0);
    check_link();
    const bool fighting = duel_fight_running;
    if (fighting && fight_seen != duel_fights_started) {
        fight_seen = duel_fights_started;
        fight_first = verified = digest_next = frame;
    }
    bool waited = false;
    // Guesses are checked again on each pass, since inputs arrive during the wait. With 100 remote
    // frames in, fight frames up to 107 may run and 108 waits; outside a fight, frame 100 already
    // waits.
    for (;;) {
        if (fighting) {
            uint32_t wrong;
            if (first_wrong_guess(frame, wrong)) {
                roll_back(wrong, frame);
                return;
            }
            exchange_digests(frame);
            if (frame < link.remote_frames() + PREDICTION_WINDOW)
                break;
        } else if (link.remote_frames() > frame) {
            break;
        }
        waited = true;
        wait_a_little();
    }
    if (waited) {
        counted.waits++;
        if (waiting_over)
            waiting_over();
    }
    if (fighting) {
        frame_pace(frame);
        // keep comes before word: it stores the guess that word is then given, and
        // first_wrong_guess later compares that stored value.
        keep(frame);
        net.input = word(frame, ring[frame % RING_SIZE].remote_used);
        counted.fight_frames++;
    } else {
        net.input = word(frame, link.remote_input(frame));
        if (at_lockstep_poll)
            at_lockstep_poll();
    }
    counted.frames++;
    next_frame = frame + 1;
}

// Input read now belongs to frame + delay. With a delay of 2, poll 0 fills frames 0 and 1 with
// zero and adds the reading as frame 2. A frame polled again after a rollback has its input queued
// already, so nothing is added and what was sent stays as it was.
void net_session::take_local_input(uint32_t frame)
{
    while (link.local_frames() < frame + delay)
        link.add_local_input(0);
    if (link.local_frames() != frame + delay)
        return;
    uint16_t input = person_input();
    if (local_source) {
        input = local_source();
        leave_on_chord(input);
    }
    link.add_local_input(input);
}

void net_session::leave_on_chord(unsigned input)
{
    // B, X, Y and A held in a fight: this player leaves the online duel.
    if (duel_fight_running && input_word(input).holds(LEAVE_CHORD)) {
        const std::string line = "you left the online duel";
        link.leave(leave_reason::LEFT, line);
        throw net_game_over{line};
    }
}

uint16_t net_session::person_input()
{
    // Every player steers with the first player's controls: its weapon keys only are asked.
    const seat_layout &first = seat_controls(FIRST_SEAT);
    // The wrapped back end is polled directly; polling the rollback back end would call
    // before_poll and enter at_poll again.
    const input_word w = poll_devices(net.wrapped(), first.laser | first.shield);
    leave_on_chord(w.bits);
    return w.bits;
}

uint16_t net_session::remote_guess(uint32_t frame) const
{
    const uint32_t arrived = link.remote_frames();
    if (frame < arrived)
        return link.remote_input(frame);
    return arrived > 0 ? link.remote_input(arrived - 1) : 0;
}

// Sorting the inputs by host and joining side, not by local and remote, makes both machines build
// the same word. In a fight each is cut to the first player's bits before the joining side's are
// moved, so neither can press the other ship's controls.
input_word net_session::word(uint32_t frame, uint16_t remote) const
{
    const uint16_t local = link.local_input(frame);
    const unsigned host = link.hosting() ? local : remote;
    const unsigned join = link.hosting() ? remote : local;
    if (duel_fight_running)
        return input_word((host & FIRST_PLAYER_BITS) | as_second_player(join & FIRST_PLAYER_BITS));
    // The menus and the line-up: either player's controls.
    return input_word((host | join) & HANDHELD_MASK);
}

void net_session::keep(uint32_t frame)
{
    point &p = ring[frame % RING_SIZE];
    if (!save_fight_state(p.game))
        throw net_game_over{"the fight's state could not be kept"};
    p.backend = net.state();
    state_hash h;
    h.add(digest_fight().whole());
    h.add(net.state_digest());
    p.digest = h.value();
    p.remote_used = remote_guess(frame);
    if (keep_above)
        keep_above(frame % RING_SIZE);
}

// verified moves only when no mismatch is found, so a wrong frame is reported again by later calls
// until a rollback has replaced its remote_used. The scan stops below `before`, the first frame
// not yet run.
bool net_session::first_wrong_guess(uint32_t before, uint32_t &wrong)
{
    const uint32_t upto = std::min(link.remote_frames(), before);
    for (uint32_t f = verified; f < upto; f++)
        if (ring[f % RING_SIZE].remote_used != link.remote_input(f)) {
            wrong = f;
            return true;
        }
    verified = std::max(verified, upto);
    return false;
}

void net_session::roll_back(uint32_t to, uint32_t until)
{
    if (until - to >= RING_SIZE)
        throw net_game_over{"a rollback of " + std::to_string(until - to) + " frames went past what is kept"};
    point &p = ring[to % RING_SIZE];
    restore_fight_state(p.game);
    net.restore(p.backend);
    if (restore_above)
        restore_above(to % RING_SIZE);
    net.begin_silence();
    // The kept state of `to` came from the frames before it and still holds; only the other side's
    // input changes, now to the one that arrived. at_poll replays the frames after it.
    p.remote_used = remote_guess(to);
    rerunning = true;
    rerun_frame = to;
    rerun_until = until;
    counted.rollbacks++;
    counted.frames_rerun += until - to;
    counted.deepest = std::max(counted.deepest, static_cast<int>(until - to));
    net.input = word(to, p.remote_used);
}

// The other side's state is looked at before the link's end, because its sender leaves soon after;
// the other order could report a difference as a plain departure.
void net_session::check_link()
{
    // The other side found the states of a frame different before this one did.
    if (const net_state *other = link.their_state()) {
        const auto own = mine.find(other->frame);
        if (own != mine.end())
            end_on_difference(other->frame, own->second.digest, other->digest, own->second.lines);
        end_on_difference(other->frame, 0, other->digest, {"this side's state of the frame is no longer kept"});
    }
    if (link.phase() == link_phase::ENDED)
        throw net_game_over{link.ended_why()};
    if (link.silent_for() >= SILENCE_END_MS) {
        const std::string line = "the other player has not answered for 5 seconds; the online duel is over";
        link.end(line);
        throw net_game_over{line};
    }
}

void net_session::wait_a_little()
{
    link.service(1);
    if (link.now() - last_send >= 10) {
        link.send_inputs();
        last_send = link.now();
    }
    check_link();
    // The window stays alive meanwhile: its close button, the person's keys.
    if (!local_source)
        net.wrapped().poll_joystick();
    const uint32_t silent = link.silent_for();
    // The division rounds up, so 2300 ms left show as 3 seconds.
    if (silent >= SILENCE_MARK_MS && waiting_marker)
        waiting_marker(static_cast<int>((SILENCE_END_MS - silent + 999) / 1000));
}

void net_session::keep_alive()
{
    if (link.now() - last_send >= 10) {
        link.send_inputs();
        last_send = link.now();
    }
    link.service(0);
    check_link();
}

void net_session::frame_pace(uint32_t frame)
{
    if (!pace || link.remote_frames() == 0)
        return;
    // Where the other side stands now: its last input came from its poll
    // `delay` frames before that input's frame, half a round trip ago.
    const int64_t theirs_now = static_cast<int64_t>(link.remote_frames()) - 1 - delay +
                               static_cast<int64_t>(link.round_trip_ms()) * 60 / 2000;
    // With 100 remote frames, a delay of 2 and a round trip of 100 ms, the other side is put at
    // 100 - 1 - 2 + 3 = 100. Frame 102 is then 2 ahead and is held; last_hold becomes 103, so the
    // next hold comes at frame 106 at the earliest.
    const int64_t ahead = static_cast<int64_t>(frame) - theirs_now;
    if (ahead < 2 || (last_hold != 0 && frame < last_hold - 1 + FRAMES_BETWEEN_HOLDS))
        return;
    // This frame comes a frame's time later: the devices show the last one
    // once more (a wait shorter than that would vanish in the pace of the
    // frames, which keeps its beat). The game's own time does not move.
    last_hold = frame + 1;
    counted.holds++;
    net.wrapped().frame_presented();
    link.service(0);
    check_link();
}

void net_session::exchange_digests(uint32_t frame)
{
    if (frame > fight_first) {
        // The state at frame `verified` depends only on the frames below it, so its digest is
        // settled although its own input is not; frame - 1 is the newest one kept. In a fight
        // begun at 200, with verified 216 and frame 218, frame 216 is sent, as (216 - 200) % 16 is
        // 0.
        const uint32_t last = std::min(verified, frame - 1);
        for (uint32_t f = std::max(digest_next, fight_first); f <= last; f++)
            if ((f - fight_first) % DIGEST_INTERVAL == 0) {
                const point &p = ring[f % RING_SIZE];
                // The lines are written now, because the ring slot may be reused before the other
                // side's digest arrives.
                mine[f] = {p.digest, state_lines(p.game)};
                link.send_digest(f, p.digest);
            }
        digest_next = std::max(digest_next, last + 1);
    }
    for (const auto &d : link.take_digests())
        theirs[d.first] = d.second;
    for (auto it = mine.begin(); it != mine.end();) {
        auto other = theirs.find(it->first);
        if (other == theirs.end()) {
            ++it;
            continue;
        }
        counted.digests_compared++;
        if (other->second != it->second.digest)
            end_on_difference(it->first, it->second.digest, other->second, it->second.lines);
        theirs.erase(other);
        it = mine.erase(it);
    }
}

void net_session::end_on_difference(uint32_t frame, uint64_t own, uint64_t other,
                                    const std::vector<std::string> &lines)
{
    const std::string at = "online duel: frame " + std::to_string(frame);
    sys_warn(at + ": this side's digest " + hex(own) + ", the other side's " + hex(other));
    for (const std::string &line : lines)
        sys_warn(at + ", this side: " + line);
    net_state state;
    state.frame = frame;
    state.digest = own;
    state.lines = lines;
    link.send_state(state);
    const uint32_t until = link.now() + STATE_WAIT_MS;
    // This loop calls link.service itself: wait_a_little would run check_link, which enters this
    // method again once the state arrives. The signed difference keeps the time limit right when
    // the 32-bit clock value wraps.
    while (!link.their_state() && link.phase() != link_phase::ENDED && static_cast<int32_t>(until - link.now()) > 0)
        link.service(10);
    const net_state *theirs_sent = link.their_state();
    if (!theirs_sent)
        sys_warn(at + ": the other side's state did not arrive");
    else if (theirs_sent->frame != frame)
        sys_warn(at + ": the other side sent its state of frame " + std::to_string(theirs_sent->frame));
    else
        for (const std::string &line : theirs_sent->lines)
            sys_warn(at + ", the other side: " + line);
    const std::string line = "the two games' states differ at frame " + std::to_string(frame) + " (fight frame " +
                             std::to_string(frame - fight_first) + "); the online duel is over";
    link.leave(leave_reason::DESYNC, line);
    throw net_game_over{line};
}

bool net_session::fight_end_stands()
{
    // next_frame already stands one past the newest frame, while a re-run may end the fight at an
    // earlier frame than the first run did.
    const uint32_t ended = rerunning ? rerun_frame : next_frame - 1;
    if (link.remote_frames() <= ended) {
        while (link.remote_frames() <= ended)
            wait_a_little();
        if (waiting_over)
            waiting_over();
    }
    uint32_t wrong;
    // verified stays at or below the wrong frame, so the next new_poll finds it again and rolls
    // back; clearing rerunning is what sends at_poll there.
    if (first_wrong_guess(ended + 1, wrong)) {
        // The next poll puts the frame back; what is drawn until then is not shown.
        rerunning = false;
        net.begin_silence();
        return false;
    }
    // The corrected fight ended before the frame the re-run was heading for, so the frames beyond
    // are given up. A re-run towards 56 that ends at 52 makes 53 the next frame, and
    // take_local_input adds nothing until it passes the inputs already queued.
    if (rerunning) {
        rerunning = false;
        net.end_silence();
        next_frame = ended + 1;
    }
    ends.push_back(digest_fight().whole());
    return true;
}
