#include "opponent/computer.h"

#include "duel/fight.h"
#include "duel/lineup.h"
#include "profile/profile.h"
#include "shell/menu_kit.h"

namespace {

// Polls it lets pass on a new line-up screen before its first push, as a person reads it first.
constexpr int FIRST_LOOK = 6;
// Polls between two pushes (the screens wait for the pad to centre and the buttons to be let go).
constexpr int BETWEEN_PUSHES = 1;
// B is held for two polls: one of them is the one the screens test it at.
constexpr int CONFIRM_POLLS = 2;

// The stat editor's rows: its field, lowest and highest value.
struct editor_row {
    int16_t duel_player_record::*field;
    int lowest, highest;
};
const editor_row ROWS[4] = {
    {&duel_player_record::firepower, 1, 32},
    {&duel_player_record::defence, 1, 160},
    {&duel_player_record::shield_unlocked, 0, 1},
    {&duel_player_record::laser_unlocked, 0, 1},
};

} // namespace

computer_opponent::computer_opponent(int seat, std::function<opponent_level()> level, uint64_t seed)
    : seat(seat), ask_level(std::move(level)), seed(seed)
{
}

computer_opponent::computer_opponent(int seat, opponent_level level, uint64_t seed)
    : computer_opponent(seat, [level] { return level; }, seed)
{
}

void computer_opponent::run_starts()
{
    playing = ask_level ? ask_level() : OPPONENT_PERSON;
    if (playing != OPPONENT_PERSON)
        hands = std::make_unique<fight_pilot>(seat, playing, seed ^ (0x5eedull << (8 * seat)));
}

seat_answer computer_opponent::poll()
{
    if (!hands)
        return {};
    if (duel_fight_running)
        return fight_answer();
    return lineup_answer();
}

seat_answer computer_opponent::fight_answer()
{
    if (duel_fights_started != fight_seen) {
        fight_seen = duel_fights_started;
        hands->new_fight();
    }
    const pilot_hands h = hands->poll();
    const seat_layout &c = seat_controls(seat);
    seat_answer answer;
    answer.owned = c.all();
    // Never two opposite ways at once, so never B, X, Y and A together.
    const bool pressed[4] = {h.up, h.down && !h.up, h.left, h.right && !h.left};
    const unsigned ways[4] = {c.up, c.down, c.left, c.right};
    for (int i = 0; i < 4; i++)
        if (pressed[i])
            answer.held |= ways[i];
    if (h.fire)
        answer.held |= c.fire;
    if (h.shield)
        answer.held |= c.shield;
    if (h.laser)
        answer.held |= c.laser;
    return answer;
}

seat_answer computer_opponent::push(unsigned control, int polls)
{
    held_control = control;
    held_polls = polls - 1;
    pause = BETWEEN_PUSHES;
    seat_answer answer;
    answer.held = control;
    return answer;
}

// The screens that ask its seat, as a person works them: a look first, a
// push held its polls, a pause after it, then the screen's next push.
seat_answer computer_opponent::lineup_answer()
{
    const bool mine = lineup_screen != LINEUP_NONE && lineup_player == seat;
    if (!mine) {
        on_screen = false;
        return {};
    }
    if (!on_screen) {
        on_screen = true;
        held_polls = 0;
        verdict_due = false;
        slot_tried = 1;
        pause = FIRST_LOOK;
    }
    if (held_polls > 0) {
        held_polls--;
        if (held_polls == 0 && held_control == BTN_B)
            verdict_due = lineup_screen == LINEUP_SLOTS;
        seat_answer answer;
        answer.held = held_control;
        return answer;
    }
    if (pause > 0) {
        pause--;
        return {};
    }
    if (verdict_due) {
        // The picker is back after B: the rules refused that slot.
        verdict_due = false;
        slot_tried++;
    }
    return lineup_screen == LINEUP_SLOTS ? slot_picker_push() : stat_editor_push();
}

// On a slot picker it asks for the slots from the first on, one after the
// other, until the rules let one pass (the screen goes).
seat_answer computer_opponent::slot_picker_push()
{
    // Every slot refused: only the person's X leads out, as for two people.
    if (slot_tried > SLOT_COUNT)
        return {};
    if (menu_choice != slot_tried)
        return push(PAD_DOWN);
    return push(BTN_B, CONFIRM_POLLS);
}

// On the stat editor it sets the first player's values, row by row.
seat_answer computer_opponent::stat_editor_push()
{
    const duel_player_record &mine_now = duel_player[seat], &theirs = duel_player[1 - seat];
    for (int row = 1; row <= 4; row++) {
        const editor_row &r = ROWS[row - 1];
        const int value = mine_now.*r.field, wanted = theirs.*r.field;
        if (value == wanted)
            continue;
        if (menu_choice != row)
            return push(menu_choice < row ? PAD_DOWN : PAD_UP);
        const int span = r.highest - r.lowest + 1;
        const int up_steps = ((wanted - value) % span + span) % span;
        return push(up_steps <= span - up_steps ? PAD_RIGHT : PAD_LEFT);
    }
    return push(BTN_B, CONFIRM_POLLS);
}
