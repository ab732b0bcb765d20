// The real start-up, title and shutdown, run headless.

#include "harness.h"
#include "shell/asset_check.h"
#include "shell/assets.h"
#include "shell/present.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

const char *const LOG_LINES[] = {
    "Program started----", " Initializing Allegro...", "  Keyboard", "  Joystick (GP2X)", "  Timer",
    "  Video Mode (320/240)", "  Sound", " Loading Data...", " Loading Palette from Title Screen...",
    " Creating Bitmaps...",
};

std::string log_text(int lines)
{
    std::string text;
    for (int i = 0; i < lines; i++)
        text += std::string(LOG_LINES[i]) + "\n";
    return text;
}

// From the main menu: down twice to "Ende" and confirm.
input_script through_title_to_end()
{
    input_script script = through_title();
    script.idle(100).tap(PAD_DOWN).tap(PAD_DOWN).tap(BTN_B).idle(100);
    return script;
}

std::vector<int> pauses(const game_run &run)
{
    std::vector<int> found;
    for (const std::string &e : run.events_starting({"rest "})) {
        int ms = std::stoi(e.substr(5));
        if (ms != 5)
            found.push_back(ms);
    }
    return found;
}

struct loading_line {
    const char *text;
    int y;
    int colour;
};

const loading_line LOADING_LINES[] = {
    {"Lade Spiel-Engine ...", 5, 1},
    {"Installiere Soundtreiber ...", 20, 14},
    {"Setze Textmodus ...", 30, 14},
    {"Stelle Soundkarte ein ...", 40, 14},
    {"Lade Daten ...", 50, 14},
    {"Setze Palette ...", 60, 14},
    {"Bereite Double Buffering vor ...", 70, 14},
    {"Initialisationsvorgang abgeschlossen!", 90, 14},
    {"Beliebige Taste zum Starten druecken!", 110, 14},
    {"Jetzt noch kurz dein BIOS vernichten ...", 130, 4},
    {"War nur ein Scherz, okay? ;-)", 140, 2},
};

TEST(start_up, boots_through_the_title_and_leaves_in_order_with_status_zero)
{
    game_run run(through_title_to_end());
    // Which log line was on disk when each device call came (the last of each
    // kind), whether the log was still open, and how many lines it held at
    // each long pause.
    std::map<std::string, std::string> log_at;
    std::map<std::string, bool> log_open_at;
    std::vector<int> log_lines_at_pauses;
    run.platform.on_event = [&](const platform_event &e) {
        const std::string on_disk = run.folder.read("log.txt");
        log_at[e.text] = on_disk;
        log_open_at[e.text] = log_file != nullptr;
        if (e.text.rfind("rest ", 0) == 0 && e.text != "rest 5")
            log_lines_at_pauses.push_back(static_cast<int>(std::count(on_disk.begin(), on_disk.end(), '\n')));
    };

    EXPECT_EQ(run.run(), 0);

    EXPECT_EQ(run.folder.read("log.txt"), log_text(10));
    EXPECT_EQ(log_at["start_library"], log_text(2));
    EXPECT_EQ(log_at["install_keyboard"], log_text(3));
    EXPECT_EQ(log_at["install_joystick"], log_text(4));
    EXPECT_EQ(log_at["install_timer"], log_text(5));
    EXPECT_EQ(log_at["open_screen"], log_text(6));
    EXPECT_EQ(log_at["install_sound"], log_text(7));
    // Each line is written after the pause of the loading line before it.
    EXPECT_EQ(log_lines_at_pauses, (std::vector<int>{6, 6, 7, 7, 7, 8, 9, 10, 10, 10}));
    // The log stays open through the title and the menus until the shutdown.
    EXPECT_TRUE(log_open_at["fade_out 1"]);
    EXPECT_TRUE(log_open_at["play_midi 47 loop"]);   // the main menu entry

    // The fixed pauses: 2000 ms, six of 500 ms, the two joke lines and the black second.
    EXPECT_EQ(pauses(run), (std::vector<int>{2000, 500, 500, 500, 500, 500, 500, 1000, 1000, 1000}));

    // Title: black palette, a second's rest, the menu music, then the slow fade in and out.
    std::vector<std::string> title = run.events_starting({"set_palette", "rest 1000", "play_midi", "fade_",
                                                          "set_volume", "stop_library", "run_launcher"});
    std::vector<std::string> expected = {
        "set_volume 255 200", "rest 1000", "rest 1000", "set_palette", "rest 1000",
        "play_midi 47 loop",  "fade_in 1", "fade_out 1", "set_palette",
        // The main menu entry starts the same music again.
        "play_midi 47 loop", "stop_library", "run_launcher /usr/gp2x/gp2xmenu",
    };
    EXPECT_EQ(title, expected);
    EXPECT_EQ(log_file, nullptr);
    EXPECT_EQ(game_data, nullptr);
    EXPECT_EQ(back_buffer, nullptr);
}

TEST(start_up, loading_screen_lines_appear_one_by_one_at_their_rows)
{
    game_run run(through_title_to_end());
    // The screen opens in a colour of its own, so that the opaque background
    // of the first three lines shows as colour 0 around their letters.
    const int opened_colour = 9;
    run.platform.screen_start_colour = opened_colour;
    // At each long pause, and while the game waits for the key (its first
    // 5 ms rest), the screen must show exactly the lines drawn so far, in the
    // 8x8 font; the first three on the opaque text background.
    const int lines_shown_at_pause[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
    int pause = 0;
    bool waited_for_key = false;
    run.platform.on_event = [&](const platform_event &e) {
        if (e.text.rfind("rest ", 0) != 0 || pause >= 10 || (e.text == "rest 5" && waited_for_key))
            return;
        waited_for_key = waited_for_key || e.text == "rest 5";
        BITMAP *expected = create_bitmap(320, 240);
        clear_to_color(expected, opened_colour);
        for (int line = 0; line < lines_shown_at_pause[pause]; line++) {
            const loading_line &l = LOADING_LINES[line];
            textout_ex(expected, font, l.text, 5, l.y, l.colour, line < 3 ? 0 : -1);
        }
        EXPECT_EQ(differing_pixels(expected, pixels(screen)), 0)
            << "at pause " << pause << " (" << LOADING_LINES[lines_shown_at_pause[pause] - 1].text << ")";
        destroy_bitmap(expected);
        pause++;
    };
    ASSERT_EQ(run.run(), 0);
    EXPECT_EQ(pause, 10);
}

TEST(start_up, title_is_presented_under_a_black_palette_before_the_fade)
{
    game_run run(through_title_to_end());
    bool checked = false;
    run.platform.on_event = [&](const platform_event &e) {
        if (e.text != "fade_in 1")
            return;
        checked = true;
        PALETTE now;
        get_palette(now);
        for (int i = 0; i < PAL_SIZE; i++)
            EXPECT_EQ(now[i].r + now[i].g + now[i].b, 0) << "entry " << i;
        BITMAP *title = static_cast<BITMAP *>(game_data[BMP_TITLE].dat);
        EXPECT_EQ(differing_pixels(title, pixels(screen), 0, 20), 0);
        EXPECT_EQ(count_colour_in(screen, 0, 0, 0, 320, 20), 320 * 20);
        EXPECT_EQ(count_colour_in(screen, 0, 0, 220, 320, 20), 320 * 20);
    };
    ASSERT_EQ(run.run(), 0);
    EXPECT_TRUE(checked);
}

TEST(start_up, a_button_held_into_the_waits_must_be_let_go_and_pressed_again)
{
    input_script script;
    // B held from the start, through "Beliebige Taste" and beyond.
    script.hold(BTN_B, 8000).idle(500).tap(BTN_B, 100);
    // Held again through the whole title fade and beyond.
    script.hold(BTN_B, 8000).idle(500).tap(BTN_B, 100).idle(2500);
    game_run run(script);
    run.run();
    const auto &events = run.platform.events();
    int bios_pause = run.find_event("rest 1000");
    ASSERT_GE(bios_pause, 0);
    EXPECT_GE(events[bios_pause].time_ms, 8500);
    int fade_out = run.find_event("fade_out 1");
    ASSERT_GE(fade_out, 0);
    EXPECT_GE(events[fade_out].time_ms, 8000 + 500 + 200 + 8000 + 500);
}

struct failure_case {
    const char *name;
    void (*prepare)(const scratch_folder &);
    const char *message_names;   // the file or step the stderr line names
    int log_lines;               // lines on disk when start-up gave up
};

void remove_file(const scratch_folder &folder, const char *name)
{
    std::filesystem::remove(std::filesystem::path(folder.path()) / name);
}

const failure_case FAILURES[] = {
    {"missing datafile", [](const scratch_folder &f) { remove_file(f, "veltrano.dat"); }, "veltrano.dat", 8},
    {"unreadable datafile",
     [](const scratch_folder &f) {
         remove_file(f, "veltrano.dat");
         std::ofstream(f.path() + "/veltrano.dat") << "not a datafile at all";
     },
     "veltrano.dat", 8},
    {"missing title palette", [](const scratch_folder &f) { remove_file(f, "tbild.pcx"); }, "tbild.pcx", 9},
    {"log cannot be written",
     [](const scratch_folder &f) { std::filesystem::create_directory(f.path() + "/log.txt"); }, "log.txt", -1},
};

TEST(start_up, failures_give_one_line_naming_the_file_and_a_non_zero_status)
{
    for (const failure_case &c : FAILURES) {
        SCOPED_TRACE(c.name);
        game_run run(through_title_to_end());
        c.prepare(run.folder);
        testing::internal::CaptureStderr();
        int status = run.run();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(status, 0);
        EXPECT_NE(err.find(c.message_names), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        if (c.log_lines > 0) {
            EXPECT_EQ(run.folder.read("log.txt"), log_text(c.log_lines));
            // The library was shut down again: no window stays open.
            EXPECT_GE(run.find_event("stop_library"), 0);
        } else {
            EXPECT_EQ(run.find_event("start_library"), -1);
        }
        EXPECT_EQ(run.find_event("run_launcher /usr/gp2x/gp2xmenu"), -1);
        EXPECT_EQ(game_data, nullptr);
    }
}

TEST(start_up, no_display_stops_before_any_device)
{
    game_run run(through_title_to_end());
    run.platform.display_available = false;
    testing::internal::CaptureStderr();
    EXPECT_NE(run.run(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("display"), std::string::npos) << err;
    EXPECT_EQ(run.folder.read("log.txt"), log_text(2));
    EXPECT_EQ(run.find_event("install_keyboard"), -1);
}

TEST(datafile_check, needs_all_88_objects_each_of_its_type)
{
    static int dummy;
    std::vector<DATAFILE> data(ASSET_COUNT + 1);
    for (int i = 0; i < ASSET_COUNT; i++)
        data[i] = DATAFILE{&dummy, expected_asset_type(i), 1, nullptr};
    data[ASSET_COUNT] = DATAFILE{nullptr, DAT_END, 0, nullptr};
    EXPECT_EQ(game_data_fault(data.data()), nullptr);

    data[FONT_MESSAGE].type = DAT_BITMAP;
    ASSERT_NE(game_data_fault(data.data()), nullptr);
    EXPECT_NE(std::string(game_data_fault(data.data())).find("87"), std::string::npos);
    data[FONT_MESSAGE].type = DAT_FONT;

    data[MUS_MENU].type = DAT_SAMPLE;
    EXPECT_NE(game_data_fault(data.data()), nullptr);
    data[MUS_MENU].type = DAT_MIDI;

    data[87] = DATAFILE{nullptr, DAT_END, 0, nullptr};
    ASSERT_NE(game_data_fault(data.data()), nullptr);
    EXPECT_NE(std::string(game_data_fault(data.data())).find("87 objects"), std::string::npos);
}

} // namespace
