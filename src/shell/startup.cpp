#include "shell/startup.h"

#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/datafile_check.h"
#include "shell/game_objects.h"
#include "shell/input.h"
#include "shell/menus.h"
#include "shell/present.h"

// Writes one line of the start-up log and pushes it to disk at once, so that
// the last line on disk names the step start-up reached.
static void log_line(const char *line)
{
    std::fputs(line, log_file);
    std::fputc('\n', log_file);
    std::fflush(log_file);
}

// One line of the loading screen, straight onto the screen in the 8x8 font.
static void loading_text(const char *text, int y, int colour)
{
    textout(screen, font, text, 5, y, colour);
}

static void destroy(BITMAP *&bmp)
{
    if (bmp)
        destroy_bitmap(bmp);
    bmp = nullptr;
}

static void close_log()
{
    sys_set_warning_log(nullptr);
    if (log_file)
        std::fclose(log_file);
    log_file = nullptr;
}

// Start-up could not go on: say why on stderr, take down what was made and
// close the window, so nothing half-drawn stays behind.
static int give_up(const char *why, bool library_started)
{
    std::fprintf(stderr, "veltrano: %s\n", why);
    if (game_data)
        unload_datafile(game_data);
    game_data = nullptr;
    destroy(title_image);
    if (library_started)
        platform().stop_library();
    close_log();
    return 1;
}

// Steps 1 to 18: the log, the library and its devices, the loading screen,
// the data. Returns 0 when the game can go on, else the exit status.
static int start_up()
{
    log_file = std::fopen("log.txt", "w");
    if (!log_file) {
        std::fprintf(stderr, "veltrano: cannot write log.txt in the current directory\n");
        return 1;
    }
    log_line("Program started----");
    log_line(" Initializing Allegro...");
    // The player's warnings (the settings file's among them) land here too.
    sys_set_warning_log(log_file);
    if (!platform().start_library())
        return give_up("cannot start Allegro (is there a display?)", false);

    log_line("  Keyboard");
    platform().install_keyboard();
    log_line("  Joystick (GP2X)");
    platform().install_joystick();
    log_line("  Timer");
    platform().install_timer();
    log_line("  Video Mode (320/240)");
    if (!platform().open_screen())
        return give_up("cannot open the 320x240 8-bit video mode", true);

    loading_text("Lade Spiel-Engine ...", 5, 1);
    sys_rest(2000);
    loading_text("Installiere Soundtreiber ...", 20, 14);
    sys_rest(500);
    log_line("  Sound");
    platform().install_sound();
    loading_text("Setze Textmodus ...", 30, 14);
    sys_rest(500);
    text_mode(-1);
    loading_text("Stelle Soundkarte ein ...", 40, 14);
    sys_rest(500);
    sys_set_volume(255, 200);

    loading_text("Lade Daten ...", 50, 14);
    sys_rest(500);
    log_line(" Loading Data...");
    const char *fault = nullptr;
    game_data = load_game_data(sys_data_path("veltrano.dat").c_str(), &fault);
    if (!game_data)
        return give_up(fault, true);
    platform().set_window_icon(static_cast<BITMAP *>(game_data[SPR_SHIP1_MOVE_UP].dat),
                               static_cast<const RGB *>(game_data[PAL_GAME].dat));

    loading_text("Setze Palette ...", 60, 14);
    sys_rest(500);
    log_line(" Loading Palette from Title Screen...");
    title_image = load_bitmap(sys_data_path("tbild.pcx").c_str(), presentation.work_palette);
    if (!title_image)
        return give_up("cannot load tbild.pcx (missing or unreadable)", true);

    loading_text("Bereite Double Buffering vor ...", 70, 14);
    sys_rest(500);
    log_line(" Creating Bitmaps...");
    blank_15x15 = create_bitmap(15, 15);
    blank_3x3 = create_bitmap(3, 3);
    back_buffer = create_bitmap(320, 200);
    blank_32x30 = create_bitmap(32, 30);

    loading_text("Initialisationsvorgang abgeschlossen!", 90, 14);
    loading_text("Beliebige Taste zum Starten druecken!", 110, 14);
    wait_any_button();
    loading_text("Jetzt noch kurz dein BIOS vernichten ...", 130, 4);
    sys_rest(1000);
    loading_text("War nur ein Scherz, okay? ;-)", 140, 2);
    sys_rest(1000);
    return 0;
}

// Steps 19 to 25: the title fades in to its music and out on a button.
static void show_title()
{
    erase_bitmap(screen);
    sys_set_palette(black_palette);
    sys_rest(1000);
    sys_play_midi(static_cast<MIDI *>(game_data[MUS_MENU].dat), true);
    blit(static_cast<BITMAP *>(game_data[BMP_TITLE].dat), back_buffer, 0, 0, 0, 0, 320, 200);
    present_frame();
    sys_fade_in(static_cast<RGB *>(game_data[PAL_GAME].dat), 1);
    wait_any_button();
    sys_fade_out(1);
    sys_set_palette(static_cast<RGB *>(game_data[PAL_GAME].dat));
}

void exit_to_launcher()
{
    if (game_data)
        unload_datafile(game_data);
    game_data = nullptr;
    destroy(back_buffer);
    destroy(blank_15x15);
    destroy(blank_3x3);
    platform().stop_library();
    platform().run_launcher();
}

void shut_down()
{
    destroy(blank_32x30);
    close_log();
    exit_to_launcher();
}

int veltrano_main(const std::function<void()> &before_menu)
{
    try {
        int status = start_up();
        if (status != 0)
            return status;
        show_title();
        if (before_menu)
            before_menu();
        run_main_menu();
    } catch (const game_left &) {
        // The window was closed or the test script ran out: leave as "Ende" does.
    }
    shut_down();
    return 0;
}
