#include "campaign/campaign.h"

#include "campaign/boss.h"
#include "campaign/ending.h"
#include "campaign/mission.h"
#include "campaign/spawn_schedules.h"
#include "platform/platform.h"
#include "profile/profile.h"
#include "profile/shop.h"
#include "shell/assets.h"
#include "shell/input.h"
#include "shell/menu_kit.h"
#include "shell/present.h"
#include "shell/game_objects.h"

#include <allegro.h>

const campaign_state *campaign_in_play = nullptr;

namespace {

// A mission is over no sooner than the frame after this tick has passed.
constexpr int32_t MISSION_LENGTH = 10000;
constexpr int32_t START_HEALTH = 50;
constexpr int32_t START_SHIP_X = 300;
constexpr int32_t SHIP_ROW = 180;

const menu_item SLOT_ITEMS[SLOT_COUNT] = {
    {"Slot 1", 110, 50}, {"Slot 2", 110, 80}, {"Slot 3", 110, 110}, {"Slot 4", 110, 140}, {"Slot 5", 110, 170},
};

SAMPLE *game_loop_sample()
{
    return static_cast<SAMPLE *>(game_data[SND_GAME_LOOP].dat);
}

// The "SLOT" menu. True with menu_choice on the chosen slot; false for X.
// While A is held the slot under the cursor is deleted on every pass, with
// its sound each time.
bool choose_slot()
{
    menu_choice = 1;
    wait_buttons(0, 0);
    while (!button_held(BUTTON_B)) {
        textout(back_buffer, menu_font(), "SLOT", 110, 5, MENU_HEADING);
        draw_menu_items(SLOT_ITEMS, SLOT_COUNT);
        present_frame();
        sys_poll_joystick();
        if (pad_up() && --menu_choice < 1)
            menu_choice = SLOT_COUNT;
        if (pad_down() && ++menu_choice > SLOT_COUNT)
            menu_choice = 1;
        if (button_held(BUTTON_X))
            return false;
        if (button_held(BUTTON_A))
            delete_slot(menu_choice);
        wait_stick_centred();
    }
    return true;
}

// "MISSION ERFOLGREICH", the unlock, the shop and the save, the save message;
// then the next mission is the one to play.
void mission_won(campaign_state &state)
{
    // Over the last frame as it was shown, not over the squares its erase left.
    recall_presented_frame();
    textout_centre(back_buffer, menu_font(), "MISSION ERFOLGREICH", 160, 80, MENU_HEADING);
    present_frame();
    sys_rest(1000);
    // Unlocked before the save, so the file holds it.
    if (profile.mission == 2)
        profile.shield_unlocked = 1;
    if (profile.mission == 4)
        profile.laser_unlocked = 1;
    shop_and_save();

    erase_bitmap(back_buffer);
    textout_centre(back_buffer, menu_font(), "Spiel wurde gespeichert", 160, 80, MENU_BACKGROUND);
    if (profile.mission == 2)
        textout_centre(back_buffer, message_font(), "Im Multiplay-Modus ist jetzt die Waffe 'Schild' verfuegbar!",
                       160, 120, MENU_HEADING);
    if (profile.mission == 4)
        textout_centre(back_buffer, message_font(), "Im Multiplay-Modus ist jetzt die Waffe 'Laser' verfuegbar!",
                       160, 120, MENU_HEADING);
    present_frame();
    wait_any_button();
    state.tick = 1;
    profile.mission++;
}

// Over the last frame of play; nothing is saved.
void game_over()
{
    sys_stop_sample(game_loop_sample());
    textout(back_buffer, menu_font(), "GAME OVER", 120, 90, MENU_HEADING);
    present_frame();
    sys_rest(2000);
    wait_any_button();
}

// Leaves the campaign the same way however it ends, also when the window is
// closed in the middle of a mission.
class leaving_guard {
public:
    explicit leaving_guard(campaign_state &s) : state(s) {}
    ~leaving_guard() { leave_campaign(state); }
    leaving_guard(const leaving_guard &) = delete;
    leaving_guard &operator=(const leaving_guard &) = delete;

private:
    campaign_state &state;
};

} // namespace

bool begin_campaign(campaign_state &state)
{
    platform().seed_random();
    state.background = create_bitmap(320, 400);
    if (!state.background)
        return false;
    erase_bitmap(back_buffer);
    erase_bitmap(state.background);
    erase_bitmap(blank_15x15);
    erase_bitmap(blank_3x3);
    erase_bitmap(screen);
    sys_set_volume(150, 255);
    init_palette_cycling();
    presentation.palette_cycling = 1;
    fill_mission_background(state.background, false);

    BITMAP *background = state.background;
    state = campaign_state{};
    state.background = background;
    state.tick = 1;
    state.health = START_HEALTH;
    state.ship_x = START_SHIP_X;
    state.ship_y = SHIP_ROW;
    state.scroll_row = 200;
    state.scroll_flipped = true;
    clear_to_color(back_buffer, MENU_BACKGROUND);
    return true;
}

bool begin_mission(campaign_state &state)
{
    sys_play_midi(static_cast<MIDI *>(game_data[MUS_MISSION].dat), true);
    state.health = START_HEALTH;
    state.ship_x = START_SHIP_X;
    state.ship_y = SHIP_ROW;
    switch (profile.mission) {
    case 1:
        clear_spawn_tables();
        fill_spawn_tables_1();
        break;
    case 2:
        clear_spawn_tables();
        fill_spawn_tables_2();
        break;
    case 3:
        clear_spawn_tables();
        fill_spawn_tables_3();
        break;
    case 4:
        // The false ending; its jingle plays on through the whole boss fight.
        play_ending(1);
        clear_spawn_tables();
        boss_start(state, profile.difficulty);
        break;
    case 5:
        play_ending(2);
        return false;
    default:
        return false;
    }
    // The engine drone; it goes on from one mission into the next.
    sys_play_sample(game_loop_sample(), 255, true);
    return true;
}

frame_outcome campaign_frame(campaign_state &state)
{
    if (button_held(BUTTON_R) || button_held(BUTTON_L))
        return frame_outcome::LEFT;
    if (state.enemy_count == 0 && !state.boss_active && state.tick > MISSION_LENGTH)
        return frame_outcome::WON;
    return mission_frame(state) ? frame_outcome::LOST : frame_outcome::PLAYING;
}

void leave_campaign(campaign_state &state)
{
    if (presentation.palette_cycling)
        presentation.palette_cycling = 0;
    if (state.background)
        destroy_bitmap(state.background);
    state.background = nullptr;
    campaign_in_play = nullptr;
}

void run_campaign()
{
    campaign_state state{};
    leaving_guard leaving(state);
    campaign_in_play = &state;
    // Without its background the campaign cannot run: it is left as X leaves it.
    if (!begin_campaign(state) || !choose_slot())
        return;
    current_slot = static_cast<int16_t>(menu_choice);
    load_or_new_profile();
    if (profile.mission < 1)
        profile.mission = 1;

    while (begin_mission(state)) {
        // R or L still held from the screen before (L speeding up the false
        // ending's credits, R or L answering the save message) must be let go
        // first: otherwise the mission would be left in its first frame.
        if (button_held(BUTTON_R) || button_held(BUTTON_L))
            wait_buttons(0, 0);
        frame_outcome outcome;
        do
            outcome = campaign_frame(state);
        while (outcome == frame_outcome::PLAYING);
        if (outcome == frame_outcome::LEFT)
            return;
        if (outcome == frame_outcome::LOST) {
            game_over();
            return;
        }
        mission_won(state);
    }
}
