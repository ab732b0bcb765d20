#include "net/online.h"

#include "duel/fight.h"
#include "duel/lineup.h"
#include "net/fight_state.h"
#include "shell/game_objects.h"
#include "shell/input.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "profile/profile.h"
#include "shell/present.h"

#include <allegro.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The marker's place on the screen, below the arena.
constexpr int MARKER_X = 0, MARKER_Y = 228, MARKER_W = 320, MARKER_H = 12;
// A line shown after the online duel stays this long at most (B or X go on sooner).
constexpr int MESSAGE_MS = 5000;

// The marker on the screen the player sees while a wait lasts. The game reads
// its walls from the screen, so what the marker covers is put back before the
// game goes on.
class waiting_marker_strip {
public:
    ~waiting_marker_strip()
    {
        if (kept)
            destroy_bitmap(kept);
    }
    void show(platform_backend &devices, int seconds_left)
    {
        if (!kept) {
            kept = create_bitmap(MARKER_W, MARKER_H);
            if (!kept)
                return;
            blit(screen, kept, MARKER_X, MARKER_Y, 0, 0, MARKER_W, MARKER_H);
        }
        rectfill(screen, MARKER_X, MARKER_Y, MARKER_X + MARKER_W - 1, MARKER_Y + MARKER_H - 1, MENU_BACKGROUND);
        textprintf_ex(screen, font, MARKER_X + 4, MARKER_Y + 2, MENU_HIGHLIGHT, -1,
                      "waiting for the other player %d", seconds_left);
        devices.frame_presented();
    }
    // The wait is over: the screen as it was before the marker.
    void take_away()
    {
        if (!kept)
            return;
        blit(kept, screen, 0, 0, MARKER_X, MARKER_Y, MARKER_W, MARKER_H);
        destroy_bitmap(kept);
        kept = nullptr;
    }

private:
    BITMAP *kept = nullptr;   // the strip of the screen under the marker
};

// Lines of at most `width` letters, broken at blanks.
std::vector<std::string> folded(const std::string &text, size_t width)
{
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// A screen in the menus' style: the heading, then lines of text.
void draw_text_screen(const char *heading, const std::vector<std::string> &lines)
{
    clear_to_color(back_buffer, MENU_BACKGROUND);
    textout(back_buffer, menu_font(), heading, 110, 5, MENU_HEADING);
    int y = 50;
    for (const std::string &line : lines) {
        textout_ex(back_buffer, font, line.c_str(), 20, y, MENU_ITEM, -1);
        y += 12;
    }
    present_frame();
}

// The line that ends the online duel: on the screen until B or X, or a few seconds, and in the log.
void show_line(const std::string &line)
{
    sys_warn("online duel: " + line);
    std::vector<std::string> lines = folded(line, 34);
    lines.push_back("");
    lines.push_back("B or X: main menu");
    wait_buttons(0, 0);
    for (int waited = 0; waited < MESSAGE_MS; waited += 20) {
        draw_text_screen("ONLINE", lines);
        sys_poll_joystick();
        if (button_held(BUTTON_B) || button_held(BUTTON_X))
            break;
        sys_rest(20);
    }
    wait_buttons(0, 0);
}

// slot1.dat .. slot5.dat as they are in the current folder ("" where there is none).
std::vector<std::string> own_slot_files()
{
    std::vector<std::string> slots;
    for (int slot = 1; slot <= SLOT_COUNT; slot++) {
        std::ifstream in("slot" + std::to_string(slot) + ".dat", std::ios::binary);
        std::string bytes;
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        slots.push_back(bytes.size() <= MAX_SLOT_FILE ? bytes : "");
    }
    return slots;
}

// "Laden" in an online game: the first player picks from the host's slot
// files, the second from the joining player's, as both machines received them
// at the handshake. While a slot picker is on the screen the current folder
// is a scratch folder holding the files of the player it asks; elsewhere the
// game's own. The player's own slot files are never written. The scratch
// folder is made in $TMPDIR (/tmp when it is not set) and goes with all it
// holds. When it cannot be made, problem() says so and the game must not go
// on: "Laden" would read this machine's own files for both players.
class slot_folders {
public:
    // Each player's slot files, "" where there is none: [0] the host's, [1] the join's.
    explicit slot_folders(const std::vector<std::string> (&players)[2])
    {
        const char *tmpdir = std::getenv("TMPDIR");
        const std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
        std::string pattern = base + "/veltrano-online-XXXXXX";
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) {
            trouble = std::string("cannot tell the game's folder (") + std::strerror(errno) + ")";
            return;
        }
        if (!mkdtemp(&pattern[0])) {
            trouble = "cannot make a folder for the players' slot files in " + printable_text(base) + " (" +
                      std::strerror(errno) + ")";
            return;
        }
        home = here;
        scratch = pattern;
        for (int player = 0; player < 2 && trouble.empty(); player++) {
            const std::string folder = scratch + "/" + std::to_string(player + 1);
            if (mkdir(folder.c_str(), 0700) != 0) {
                trouble = "cannot make a folder for the players' slot files in " + printable_text(scratch) + " (" +
                          std::strerror(errno) + ")";
                break;
            }
            const std::vector<std::string> &slots = players[player];
            for (size_t i = 0; i < slots.size() && i < static_cast<size_t>(SLOT_COUNT); i++)
                if (!slots[i].empty() &&
                    !(std::ofstream(folder + "/slot" + std::to_string(i + 1) + ".dat", std::ios::binary) << slots[i])) {
                    trouble = "cannot write the players' slot files in " + printable_text(scratch);
                    break;
                }
        }
    }
    ~slot_folders()
    {
        if (scratch.empty())
            return;
        back_home();
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    slot_folders(const slot_folders &) = delete;
    slot_folders &operator=(const slot_folders &) = delete;
    // Why the players' slot files could not be set out ("" when they were): a line ending "; no game".
    std::string problem() const { return trouble.empty() ? "" : trouble + "; no game"; }
    // At every poll outside a fight: the folder of the player the slot picker asks, or the game's own.
    void at_poll()
    {
        if (scratch.empty() || !trouble.empty())
            return;
        const int wanted = lineup_screen == LINEUP_SLOTS ? lineup_player + 1 : 0;
        if (wanted == inside)
            return;
        if (wanted == 0)
            back_home();
        else if (chdir((scratch + "/" + std::to_string(wanted)).c_str()) == 0)
            inside = wanted;
    }

private:
    void back_home()
    {
        if (inside != 0 && chdir(home.c_str()) == 0)
            inside = 0;
    }
    std::string home, scratch;
    std::string trouble;   // what went wrong setting the folders out
    int inside = 0;   // the player whose folder is the current one, 0 for the game's own
};

// Both players' slot files as the handshake brought them: [0] the host's, [1] the join's.
void players_slots(const net_link &link, std::vector<std::string> (&players)[2])
{
    players[0] = (link.hosting() ? link.ours() : link.theirs()).slots;
    players[1] = (link.hosting() ? link.theirs() : link.ours()).slots;
}

// What a recording keeps of the online duel that ended: whose it was, both
// players' slot files, the fights' end states and how it ended.
void record_online(recording_backend &recorder, const net_link &link, const std::vector<uint64_t> &fight_ends,
                   replay_online_end ending, const std::string &line)
{
    replay_online &o = recorder.record.online;
    o.played = true;
    o.hosting = link.hosting();
    std::vector<std::string> players[2];
    players_slots(link, players);
    for (int player = 0; player < 2; player++)
        for (size_t slot = 0; slot < players[player].size() && slot < REPLAY_SLOTS; slot++) {
            o.slot_present[player][slot] = !players[player][slot].empty();
            o.slot_bytes[player][slot] = players[player][slot].substr(0, REPLAY_SLOT_BYTES);
        }
    o.fight_ends = fight_ends;
    o.ending = ending;
    if (ending == replay_online_end::IN_CALL) {
        // Thrown from inside a call of the game, or after one, where a fight's end was checked.
        o.ending = recorder.in_call() ? replay_online_end::IN_CALL : replay_online_end::AFTER_CALL;
        o.at = recorder.where();
    }
    o.line = line.substr(0, REPLAY_ONLINE_LINE_MAX);
    recorder.online_played();
}

// Whatever ended an online duel, live or replayed, the duel's own state is
// left as after a local fight.
void leave_duel_as_after_a_fight()
{
    duel_fight_running = false;
    duel_slots_shared = true;
    lineup_screen = LINEUP_NONE;
}

// A replayed online duel: where its recording says it ended, and the fights' end states so far.
struct online_replay {
    replaying_backend *replayer = nullptr;
    const replay_online *recorded = nullptr;
    std::vector<uint64_t> fight_ends;
};
online_replay *replaying = nullptr;

// The fight's end check of a replayed online duel: the online duel ends
// where the recording says it ended after a call; otherwise every fight's
// end stands, and its state's digest is taken as the online game took it.
bool replayed_fight_end()
{
    const replay_online &recorded = *replaying->recorded;
    if (recorded.ending == replay_online_end::AFTER_CALL && !replaying->replayer->in_call() &&
        replaying->replayer->where() == recorded.at)
        throw net_game_over{recorded.line};
    replaying->fight_ends.push_back(digest_fight().whole());
    return true;
}

} // namespace

std::vector<std::string> own_ipv4_addresses()
{
    std::vector<std::string> found;
    ifaddrs *all = nullptr;
    if (getifaddrs(&all) != 0)
        return found;
    for (ifaddrs *a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) ||
            !(a->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(a->ifa_addr)->sin_addr, text, sizeof text))
            found.emplace_back(text);
    }
    freeifaddrs(all);
    return found;
}

online_outcome play_online_duels(net_link &link, platform_backend &devices, const online_options &options)
{
    online_outcome out;
    rollback_backend net(devices);
    platform_backend &before = platform();
    net_session session(link, net, options.input_delay);
    std::vector<std::string> players[2];
    players_slots(link, players);
    slot_folders slots(players);
    if (!slots.problem().empty()) {
        // No game on this side: the other must not play on alone.
        out.line = slots.problem();
        out.played = false;
        link.leave(leave_reason::LEFT, out.line);
        return out;
    }
    // Each player's slot files are their own machine's: both may pick the same number.
    duel_slots_shared = false;
    session.at_lockstep_poll = [&slots] { slots.at_poll(); };
    session.local_source = options.local_source;
    session.pace = options.pace;
    uint32_t marker_shown = 0;
    waiting_marker_strip marker;
    if (options.markers) {
        session.waiting_marker = [&](int seconds) {
            if (link.now() - marker_shown < 100)
                return;
            marker_shown = link.now();
            marker.show(devices, seconds);
        };
        session.waiting_over = [&marker] { marker.take_away(); };
    }
    // A recorded run: the recorder stays the game's back end, its calls go
    // on to the rollback back end, and a rollback takes the recording back
    // with the game. What it takes is held back from the file meanwhile.
    recording_backend *recorder = options.recorder && options.route ? options.recorder : nullptr;
    platform_backend *routed = recorder ? &options.route->passing_to() : nullptr;
    std::vector<recording_point> points(recorder ? ROLLBACK_KEPT_FRAMES : 0);
    if (recorder) {
        session.keep_above = [&](uint32_t place) { points[place] = recorder->point(); };
        session.restore_above = [&](uint32_t place) { recorder->go_back(points[place]); };
        recorder->hold_stream();
        options.route->pass_to(net);
    } else {
        platform_select(&net);
    }
    auto recorded = [&](replay_online_end ending, const std::string &line) {
        if (recorder)
            record_online(*recorder, link, session.fight_end_digests(), ending, line);
    };
    // Whatever ended the game, the duel's own state is left as after a fight
    // (and a wait it ended in leaves no marker on the screen).
    auto tidy = [&] {
        marker.take_away();
        leave_duel_as_after_a_fight();
        if (recorder)
            options.route->pass_to(*routed);
        else
            platform_select(&before);
        out.counts = session.counts();
        out.fight_ends = session.fight_end_digests();
    };
    try {
        while (run_duel_path()) {
        }
        out.line = ENDED_ON_LEVELS;
        link.leave(leave_reason::LEVELS, out.line);
        recorded(replay_online_end::LEVELS, out.line);
    } catch (const net_game_over &over) {
        out.line = over.line;
        recorded(replay_online_end::IN_CALL, out.line);
    } catch (const game_left &) {
        link.leave(leave_reason::LEFT, "the window was closed");
        recorded(replay_online_end::LEFT, "");
        tidy();
        throw;
    }
    tidy();
    return out;
}

online_outcome replay_online_duels(replaying_backend &replayer, const replay_online &recorded)
{
    std::vector<std::string> players[2];
    for (int player = 0; player < 2; player++)
        for (int slot = 0; slot < REPLAY_SLOTS; slot++)
            players[player].push_back(recorded.slot_present[player][slot] ? recorded.slot_bytes[player][slot] : "");
    slot_folders slots(players);
    if (!slots.problem().empty()) {
        online_outcome out;
        out.line = slots.problem();
        out.played = false;
        return out;
    }
    duel_slots_shared = false;
    online_replay replay;
    replay.replayer = &replayer;
    replay.recorded = &recorded;
    replaying = &replay;
    duel_fight_end_check = replayed_fight_end;
    const std::function<void()> observe = replayer.after_poll;
    replayer.after_poll = [&] {
        if (observe)
            observe();
        if (!duel_fight_running)
            slots.at_poll();
    };
    if (recorded.ending == replay_online_end::IN_CALL) {
        replayer.online_end_at = recorded.at;
        replayer.online_end = [&recorded] { throw net_game_over{recorded.line}; };
    }
    online_outcome out;
    auto tidy = [&] {
        leave_duel_as_after_a_fight();
        duel_fight_end_check = nullptr;
        replaying = nullptr;
        replayer.after_poll = observe;
        replayer.online_end = nullptr;
        out.fight_ends = replay.fight_ends;
    };
    try {
        while (run_duel_path()) {
        }
        out.line = ENDED_ON_LEVELS;
    } catch (const net_game_over &over) {
        out.line = over.line;
    } catch (const game_left &) {
        tidy();
        throw;
    }
    tidy();
    return out;
}

online_outcome replay_online_duel(replaying_backend &replayer, const replay_online &recorded)
{
    const online_outcome out = replay_online_duels(replayer, recorded);
    show_line(out.line);
    return out;
}

namespace {

// The online duel's start: the line when it cannot be, the connection, the
// waiting screen and the handshake. A link ready for the game, or null when
// it did not come to one (its line was shown, or the player went back).
std::unique_ptr<net_link> ready_link(const online_setup &setup)
{
    if (!setup.problem.empty()) {
        show_line(setup.problem);
        return nullptr;
    }
    net_hello mine;
    mine.game_version = setup.game_version;
    mine.datafile_digest = file_digest(sys_data_path("veltrano.dat"));
    mine.slots = own_slot_files();
    std::string problem;
    std::unique_ptr<net_link> link = setup.hosting ? net_link::host(setup.port, mine, problem)
                                                   : net_link::join(setup.host, setup.port, mine, problem);
    if (!link) {
        show_line(problem);
        return nullptr;
    }
    std::vector<std::string> lines;
    if (setup.hosting) {
        lines.push_back("Waiting for the other player.");
        lines.push_back("Give out an address and the port:");
        lines.push_back("");
        const std::vector<std::string> addresses = own_ipv4_addresses();
        for (const std::string &a : addresses)
            lines.push_back("  " + a + "  port " + std::to_string(link->port()));
        if (addresses.empty())
            lines.push_back("  (no network address)  port " + std::to_string(link->port()));
        lines.push_back("");
        lines.push_back("Over the internet: forward UDP");
        lines.push_back("port " + std::to_string(link->port()) + " to this machine.");
    } else {
        lines.push_back("Joining " + setup.host + ":" + std::to_string(setup.port) + " ...");
    }
    lines.push_back("");
    lines.push_back("X or Escape: main menu");
    wait_buttons(0, 0);
    while (link->phase() != link_phase::READY) {
        draw_text_screen("ONLINE", lines);
        sys_poll_joystick();
        if (button_held(BUTTON_X)) {
            wait_buttons(0, 0);
            return nullptr;
        }
        link->service(5);
        if (link->phase() == link_phase::ENDED) {
            show_line(link->ended_why());
            return nullptr;
        }
    }
    return link;
}

// A bitmap's picture, kept and put back.
class kept_picture {
public:
    explicit kept_picture(BITMAP *of) : bitmap(of), copy(of ? create_bitmap(of->w, of->h) : nullptr)
    {
        if (copy)
            blit(bitmap, copy, 0, 0, 0, 0, bitmap->w, bitmap->h);
    }
    ~kept_picture()
    {
        if (copy)
            destroy_bitmap(copy);
    }
    kept_picture(const kept_picture &) = delete;
    kept_picture &operator=(const kept_picture &) = delete;
    void put_back()
    {
        if (copy)
            blit(copy, bitmap, 0, 0, 0, 0, bitmap->w, bitmap->h);
    }

private:
    BITMAP *bitmap;
    BITMAP *copy;
};

// Runs `step` on the devices, outside the game's back end (and so outside a
// recording); the game's back end is selected again if the window closes
// meanwhile, and the run is left at the game's next call, where its recording
// says it was.
template <class Step> auto outside_the_game(platform_backend &game, platform_backend &devices, Step step)
{
    platform_select(&devices);
    try {
        return step();
    } catch (const game_left &) {
        platform_select(&game);
        sys_rest(0);
        throw;
    }
}

} // namespace

void run_online_duel(const online_setup &setup, platform_backend &devices)
{
    platform_backend &game = platform();
    // What the waiting screen draws over is put back before the game goes
    // on: the game goes on from the title as a recording, which holds none
    // of it, has it.
    kept_picture title_screen(screen), title_buffer(back_buffer);
    std::unique_ptr<net_link> link = outside_the_game(game, devices, [&] { return ready_link(setup); });
    title_screen.put_back();
    title_buffer.put_back();
    platform_select(&game);
    if (!link)
        return;
    online_options options;
    options.input_delay = setup.input_delay;
    options.recorder = setup.recorder;
    options.route = setup.route;
    const online_outcome out = play_online_duels(*link, devices, options);
    if (!link->dropped_line().empty())
        sys_warn(link->dropped_line());
    if (out.played) {
        show_line(out.line);
        return;
    }
    // What went wrong before the game is shown as the waiting screen was: a
    // recording of the run holds none of it.
    outside_the_game(game, devices, [&] { show_line(out.line); });
    title_screen.put_back();
    title_buffer.put_back();
    platform_select(&game);
}
