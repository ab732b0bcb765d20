// What one mission frame costs: mission_frame with 20 enemies on screen and
// the ship's shot in flight, headless, on the real game files. The rest, the
// poll and the sounds go to a back end that does nothing with them, so only
// the game's own work is timed.

#include "campaign/campaign.h"
#include "campaign/mission.h"
#include "campaign/spawn_schedules.h"
#include "platform/desktop.h"
#include "platform/headless.h"
#include "profile/profile.h"
#include "shell/game_objects.h"

#include <benchmark/benchmark.h>

#include <climits>

namespace {

// Headless, but keeps no log: nothing grows from frame to frame.
class quiet_platform : public headless_platform {
public:
    quiet_platform() : headless_platform(input_script().idle(INT_MAX)) {}
    void rest(int) override {}
    void poll_joystick() override { handheld_pad_state{}.write_to(joy[0]); }
    void frame_presented() override {}
    void set_palette(const RGB *palette) override { ::set_palette(palette); }
    void play_sample(SAMPLE *, int, int, int, bool) override {}
    void stop_sample(SAMPLE *) override {}
};

} // namespace

static void mission_frame_20_enemies_shot_in_flight(benchmark::State &bench)
{
    quiet_platform quiet;
    platform_select(&quiet);
    quiet.start_library();
    quiet.open_screen();
    game_data = load_datafile(VELTRANO_GAME_DIR "/veltrano.dat");
    if (!game_data) {
        bench.SkipWithError("no veltrano.dat in the game folder");
        return;
    }
    text_mode(-1);
    back_buffer = create_bitmap(320, 200);
    blank_15x15 = create_bitmap(15, 15);
    blank_3x3 = create_bitmap(3, 3);
    campaign_state state{};
    begin_campaign(state);
    profile = profile_record{0, 1, 10, 50, 2, 0, 0};
    clear_spawn_tables();

    // Twenty enemies of all kinds spread over the upper play area, none near
    // the ship or the shot; the shot on its way up.
    const int32_t kinds[4] = {ENEMY_SEEKER, ENEMY_SWEEPER, ENEMY_TRACKER, ENEMY_FALLER};
    state.enemy_count = MAX_ENEMIES;
    for (int i = 0; i < MAX_ENEMIES; i++) {
        enemy &e = state.enemies[i];
        e.kind = kinds[i % 4];
        e.x = 20 + (i % 10) * 25;
        e.y = 10 + (i / 10) * 40;
        e.shot_x = e.x + 7;
        e.shot_y = e.y + 15;
        e.moving_left = false;
    }
    state.shot_active = true;
    state.shot_x = 290;
    state.shot_y = 150;
    state.ship_x = 284;
    const campaign_state start = state;

    for (auto _ : bench) {
        // Back to the same situation each time (a copy of the record, the
        // background buffer and scroll position go on).
        BITMAP *background = state.background;
        int32_t row = state.scroll_row;
        bool flipped = state.scroll_flipped, half = state.half_step;
        state = start;
        state.background = background;
        state.scroll_row = row;
        state.scroll_flipped = flipped;
        state.half_step = half;
        benchmark::DoNotOptimize(mission_frame(state));
    }
    if (state.enemy_count != MAX_ENEMIES || !state.shot_active)
        bench.SkipWithError("the situation changed during a frame");

    leave_campaign(state);
    destroy_bitmap(back_buffer);
    destroy_bitmap(blank_15x15);
    destroy_bitmap(blank_3x3);
    back_buffer = blank_15x15 = blank_3x3 = nullptr;
    unload_datafile(game_data);
    game_data = nullptr;
    quiet.stop_library();
}
BENCHMARK(mission_frame_20_enemies_shot_in_flight)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
