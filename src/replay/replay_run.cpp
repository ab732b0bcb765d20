#include "replay/replay_run.h"

#include "config/data_paths.h"
#include "platform/desktop_signals.h"
#include "platform/headless.h"
#include "platform/viewer.h"
#include "replay/replay.h"
#include "replay/replay_viewer.h"
#include "replay/run_digest.h"
#include "shell/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#ifndef VELTRANO_GAME_VERSION
#define VELTRANO_GAME_VERSION "unknown"
#endif

namespace fs = std::filesystem;

namespace {

// The most virtual time a headless replay may take for each second of play
// the recording holds (a second takes about one; the loading screen's rests, five).
constexpr uint64_t REPLAY_SECOND_TIME_LIMIT_MS = 30000;

std::string slot_name(int slot)
{
    return "slot" + std::to_string(slot) + ".dat";
}

} // namespace

void take_slot_files(replay_record &record)
{
    for (int slot = 0; slot < REPLAY_SLOTS; slot++) {
        std::FILE *file = std::fopen(slot_name(slot + 1).c_str(), "rb");
        record.slot_present[slot] = file != nullptr;
        record.slot_bytes[slot].clear();
        if (!file)
            continue;
        char bytes[REPLAY_SLOT_BYTES];
        size_t length = std::fread(bytes, 1, sizeof bytes, file);
        std::fclose(file);
        record.slot_bytes[slot].assign(bytes, length);
    }
}

bool write_slot_files(const replay_record &record)
{
    for (int slot = 0; slot < REPLAY_SLOTS; slot++) {
        if (!record.slot_present[slot])
            continue;
        std::ofstream out(slot_name(slot + 1), std::ios::binary);
        out << record.slot_bytes[slot];
        if (!out.flush())
            return false;
    }
    return true;
}

bool file_digest(const std::string &path, uint64_t &digest)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad())
        return false;
    digest = bytes_digest(all.str());
    return true;
}

namespace {

bool is_regular(const struct stat &info)
{
    return S_ISREG(info.st_mode);
}

// Reads a recording: a regular file whose first bytes are the magic, no
// larger than a day of play. False with `fault` in a few words.
bool read_recording(const std::string &path, std::string &bytes, std::string &fault)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        fault = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        fault = "a folder, not a recording";
        return false;
    }
    if (!is_regular(info)) {
        fault = "not a regular file, so not a recording";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fault = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    // The magic first: whatever else the file is, it is not read whole.
    bytes.assign(sizeof REPLAY_MAGIC, '\0');
    in.read(&bytes[0], sizeof REPLAY_MAGIC);
    bytes.resize(static_cast<size_t>(in.gcount()));
    replay_record ignored;
    if (bytes.size() < sizeof REPLAY_MAGIC) {
        decode_replay(bytes, ignored, fault);
        return false;
    }
    if (std::memcmp(bytes.data(), REPLAY_MAGIC, sizeof REPLAY_MAGIC) != 0) {
        fault = "not a Veltrano recording";
        return false;
    }
    // No more than a day of play is read, however large the file is or grows.
    std::string rest(REPLAY_MAX_BYTES + 1 - sizeof REPLAY_MAGIC, '\0');
    in.read(&rest[0], static_cast<std::streamsize>(rest.size()));
    if (in.bad()) {
        fault = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    rest.resize(static_cast<size_t>(in.gcount()));
    bytes += rest;
    return true;
}

// Reads and decodes a recording, saying what is wrong in one line.
bool load_recording(const std::string &file, replay_record &record)
{
    std::string bytes, fault;
    if (!read_recording(file, bytes, fault) || !decode_replay(bytes, record, fault)) {
        std::fprintf(stderr, "veltrano: %s: %s\n", file.c_str(), fault.c_str());
        return false;
    }
    return true;
}

std::string absolute(const std::string &path)
{
    std::error_code ignored;
    fs::path full = fs::absolute(path, ignored);
    return full.empty() ? path : full.string();
}

// "1:05" for 65 seconds.
std::string minutes(uint64_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

const char *signal_name(int sig)
{
    switch (sig) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    }
    return "a signal";
}

// A folder of the replay's own for the log and the saves, removed afterwards.
class replay_folder {
public:
    bool enter()
    {
        std::error_code error;
        previous = fs::current_path(error).string();
        std::string pattern = (fs::temp_directory_path(error) / "veltrano-replay-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return false;
        folder = pattern;
        return chdir(folder.c_str()) == 0;
    }
    ~replay_folder()
    {
        if (folder.empty())
            return;
        if (!previous.empty() && chdir(previous.c_str()) != 0) {
            // Nothing to do: the folder is removed by its full name anyway.
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

private:
    std::string previous;
    std::string folder;
};

// The recording being made: streamed into a temporary file beside the one
// asked for, which it replaces once the run has ended.
class recording_file {
public:
    ~recording_file()
    {
        if (out)
            std::fclose(out);
        if (!temporary.empty())
            std::remove(temporary.c_str());
    }

    // Makes the temporary file; false with `why` when it cannot be.
    bool open(const std::string &target, std::string &why)
    {
        path = target;
        std::string name = target + ".XXXXXX";
        int fd = mkstemp(name.data());
        if (fd < 0) {
            why = std::strerror(errno);
            return false;
        }
        temporary = name;
        // mkstemp makes it for its owner alone; a recording is as open as any file the player makes.
        mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0) {
            // Nothing to do: the recording is only less widely readable.
        }
        out = fdopen(fd, "wb");
        if (!out) {
            why = std::strerror(errno);
            close(fd);
            return false;
        }
        return true;
    }

    // Appends bytes and pushes them to disk; a failure is kept for the end.
    void write(const std::string &bytes)
    {
        if (!out || failed)
            return;
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fflush(out) != 0)
            fail();
    }

    // The whole recording is written: it replaces the file asked for.
    void keep()
    {
        if (!out || kept)
            return;
        if (!failed && fsync(fileno(out)) != 0)
            fail();
        if (std::fclose(out) != 0 && !failed)
            fail();
        out = nullptr;
        if (!failed && std::rename(temporary.c_str(), path.c_str()) != 0)
            fail();
        if (!failed) {
            temporary.clear();
            kept = true;
        }
    }

    bool ok() const { return !failed; }
    bool was_kept() const { return kept; }
    int error() const { return write_error; }

private:
    void fail()
    {
        failed = true;
        write_error = errno;
    }

    std::string path;        // the file asked for
    std::string temporary;   // the file being written, removed unless kept
    std::FILE *out = nullptr;
    bool failed = false;
    bool kept = false;
    int write_error = 0;
};

} // namespace

int record_run(const std::string &file, uint32_t start_seed, platform_backend *under, std::function<uint8_t()> second_player,
               std::function<void(recording_backend &, forwarding_backend &)> before_menu)
{
    // The file is named from where the program was started, before an
    // installed game moves into its per-user folder; its temporary file is
    // made at once, so that a run that cannot be kept is not played first.
    const std::string path = absolute(file);
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !is_regular(info)) {
        std::fprintf(stderr, "veltrano: %s: not a regular file, so no recording is written there\n", file.c_str());
        return 1;
    }
    recording_file out;
    std::string why;
    if (!out.open(path, why)) {
        std::fprintf(stderr, "veltrano: %s: cannot be written: %s\n", file.c_str(), why.c_str());
        return 1;
    }
    if (!desktop_choose_folders())
        return 1;

    forwarding_backend route(under ? *under : *desktop_backend());
    recording_backend recorder(route, start_seed);
    recorder.record.game_version = VELTRANO_GAME_VERSION;
    file_digest(desktop_data_path("veltrano.dat"), recorder.record.datafile_digest);
    take_slot_files(recorder.record);
    recorder.stream = [&](const std::string &bytes) { out.write(bytes); };
    recorder.write_header();
    if (!out.ok()) {
        std::fprintf(stderr, "veltrano: %s: cannot be written: %s\n", file.c_str(), std::strerror(out.error()));
        return 1;
    }
    forget_run();
    recorder.after_poll = observe_run;
    // The recording is closed as the library stops, and kept as the game
    // hands over to the launcher (which would replace the process); a
    // start-up that failed stops the library but runs no launcher.
    run_summary summary;
    bool summarised = false;
    auto finish = [&] {
        if (summarised)
            return;
        summary = summarise_run(recorder.frames(), recorder.where().poll);
        if (second_player)
            recorder.record.opponent = second_player();
        recorder.finish(summary);
        summarised = true;
    };
    recorder.before_stop = finish;
    recorder.before_launcher = [&] {
        finish();
        out.keep();
    };
    platform_select(&recorder);
    int status = before_menu ? veltrano_main([&] { before_menu(recorder, route); }) : veltrano_main();
    platform_select(nullptr);
    if (status != 0)
        return status;   // start-up failed and said why: there is no run to keep
    finish();
    out.keep();
    if (!out.was_kept()) {
        std::fprintf(stderr, "veltrano: %s: cannot be written: %s\n", file.c_str(), std::strerror(out.error()));
        return 1;
    }
    std::printf("recorded %s: %s\n", file.c_str(), summary.line().c_str());
    return 0;
}

namespace {

// The recording, read, and made by a game whose replay this one is (its
// calls layout, and its version unless forced); false when not, said why.
bool load_replayable(const replay_request &request, replay_record &record)
{
    const std::string &file = request.file;
    if (!load_recording(file, record))
        return false;
    if (record.calls_layout != REPLAY_CALLS_LAYOUT) {
        std::fprintf(stderr,
                     "veltrano: %s: recorded by a game that counts its calls in layout %u, this one counts them in "
                     "layout %u: it cannot be replayed\n",
                     file.c_str(), static_cast<unsigned>(record.calls_layout), static_cast<unsigned>(REPLAY_CALLS_LAYOUT));
        return false;
    }
    if (!request.force && record.game_version != VELTRANO_GAME_VERSION) {
        std::fprintf(stderr, "veltrano: %s: recorded by veltrano %s, this is veltrano %s (--force plays it all the same)\n",
                     file.c_str(), record.game_version.c_str(), VELTRANO_GAME_VERSION);
        return false;
    }
    return true;
}

// The game's folders chosen and its veltrano.dat the recording's (unless
// forced), then the replay's own folder entered with the recording's slot
// files in it; false when any of it fails, said why.
bool prepare_folders(const replay_request &request, const replay_record &record, replay_folder &folder)
{
    if (!desktop_choose_folders())
        return false;
    desktop_pin_data_folder();
    uint64_t datafile = 0;
    if (!request.force && file_digest(desktop_data_path("veltrano.dat"), datafile) &&
        datafile != record.datafile_digest) {
        std::fprintf(stderr, "veltrano: %s: recorded with another veltrano.dat (--force plays it all the same)\n",
                     request.file.c_str());
        return false;
    }
    if (!folder.enter() || !write_slot_files(record)) {
        std::fprintf(stderr, "veltrano: no temporary folder for the replay's saves: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

// The back ends a replay runs on: the replayer over the headless back end
// (a fast replay) or over the viewer in the window.
class replay_stack {
public:
    replay_stack(bool fast, const replay_record &record)
        : headless(fast ? headless_for(record) : nullptr),
          viewer(fast ? nullptr
                      : std::make_unique<viewing_backend>(*desktop_backend(), desktop_viewer(), record.seconds.size())),
          replay(fast ? static_cast<platform_backend &>(*headless) : *viewer, record)
    {
        if (fast) {
            // A signal ends the replay as a closed window would.
            note_leave_signals();
            replay.stop_asked = leave_signal_received;
        } else {
            viewer->seconds_played = [this] { return replay.seconds(); };
        }
    }
    replaying_backend &replayer() { return replay; }

private:
    // Headless: a script that never runs out (the recording ends the run),
    // no log kept, and no more virtual time than the recording's seconds of
    // play could take. (Made only for a fast replay: its watch ends a
    // process that calls it for seconds.)
    static std::unique_ptr<headless_platform> headless_for(const replay_record &record)
    {
        input_script endless;
        endless.idle(INT_MAX);
        auto made = std::make_unique<headless_platform>(endless);
        made->keep_event_log = false;
        const uint64_t seconds = record.seconds.size() + 2;
        made->time_limit_ms =
            static_cast<long>(std::min<uint64_t>(seconds, REPLAY_MAX_SECONDS) * REPLAY_SECOND_TIME_LIMIT_MS);
        return made;
    }

    std::unique_ptr<headless_platform> headless;
    // In the window the viewer's keys work between the replayer and the desktop.
    std::unique_ptr<viewing_backend> viewer;
    replaying_backend replay;
};

// How the replay's run ended.
struct replay_played {
    int status = 0;                    // the game's exit status
    bool stalled = false;              // the headless run stalled (said why)
    bool online = false;               // the recording's online duel was played back
    run_summary summary;               // as the library stopped
    std::vector<uint64_t> fight_ends;  // the online duel's fights as the replay ended them
};

// Runs the game on the replayer.
replay_played play_replay(const replay_request &request, const replay_record &record, replaying_backend &replayer)
{
    replay_played played;
    run_watch watch(replayer);
    platform_select(&replayer);
    played.online = record.online.played && request.online_duel;
    try {
        played.status =
            played.online
                ? veltrano_main([&] { played.fight_ends = request.online_duel(replayer, record.online); })
                : veltrano_main();
    } catch (const headless_stalled &stall) {
        platform_select(nullptr);
        std::fprintf(stderr, "veltrano: %s: the replay stalled: %s\n", request.file.c_str(), stall.what());
        played.stalled = true;
    }
    if (!played.stalled || watch.taken())
        played.summary = watch.summary();
    platform_select(nullptr);
    return played;
}

// A replay that ran to its end, or that the player left, against its
// recording and the digest checked.
struct replay_judgement {
    bool stopped = false;       // the player left before the end of the recording
    size_t wrong = 0;           // the first second that went its own way, from 1; 0 for none
    bool cut = false;           // the recording was cut short
    bool reached = false;       // the replay came to the recording's end, every second alike
    bool fights_match = false;  // an online duel's fights ended in the states both machines agreed on
    bool matched = false;       // it ended as the recording did
    bool checked = false;       // in the digest checked, or none was

    const char *verdict() const
    {
        return stopped    ? "left before the end of the recording"
               : !matched ? "differs from the recording"
               : !checked ? "differs from the digest checked"
               : cut      ? "matches the recording up to where it was cut short"
                          : "matches the recording";
    }
};

replay_judgement judge_replay(const replay_request &request, uint64_t wanted, const replay_record &record,
                              const replaying_backend &replayer, const replay_played &played)
{
    // A replay the player stopped says only that; any other end is compared.
    replay_judgement j;
    j.stopped = replayer.stopped_early();
    j.wrong = replayer.first_wrong_second();
    if (!j.wrong && !j.stopped && replayer.reached_end() && replayer.seconds() < record.seconds.size())
        j.wrong = replayer.seconds() + 1;
    j.cut = record.ending == replay_ending::CUT;
    j.reached = !j.stopped && !j.wrong && replayer.reached_end();
    j.fights_match = !played.online || played.fight_ends == record.online.fight_ends;
    j.matched = j.reached && j.fights_match && (j.cut || played.summary.digest == record.digest);
    j.checked = request.check.empty() || played.summary.digest == wanted;
    return j;
}

// Says on stderr what went wrong in the replay; 1 when anything did, else 0.
int report_faults(const std::string &file, uint64_t wanted, const replay_record &record,
                  const replaying_backend &replayer, const replay_played &played, const replay_judgement &j)
{
    const run_summary &summary = played.summary;
    int result = 0;
    if (j.wrong) {
        std::fprintf(stderr, "veltrano: %s: the replay goes its own way in second %zu (%s)\n", file.c_str(), j.wrong,
                     minutes(j.wrong).c_str());
        result = 1;
    } else if (!j.stopped && !replayer.reached_end() && record.ending == replay_ending::LEFT &&
               replayer.where().poll == record.end.poll) {
        std::fprintf(stderr, "veltrano: %s: the recording says the run was left at call %llu after poll %llu, where "
                     "the game ended by itself\n", file.c_str(), static_cast<unsigned long long>(record.end.call),
                     static_cast<unsigned long long>(record.end.poll));
        result = 1;
    } else if (!j.stopped && !replayer.reached_end()) {
        std::fprintf(stderr, "veltrano: %s: the replay ends after %llu polls, the recording after %llu\n",
                     file.c_str(), static_cast<unsigned long long>(replayer.where().poll),
                     static_cast<unsigned long long>(record.end.poll));
        result = 1;
    } else if (!j.stopped && !j.cut && summary.digest != record.digest) {
        std::fprintf(stderr, "veltrano: %s: the replay ends in digest %s, the recording in %s\n", file.c_str(),
                     digest_text(summary.digest).c_str(), digest_text(record.digest).c_str());
        result = 1;
    }
    if (j.reached && !j.fights_match) {
        std::fprintf(stderr, "veltrano: %s: the online duel's fights end in other states than recorded (%zu "
                     "fights replayed, %zu recorded)\n", file.c_str(), played.fight_ends.size(),
                     record.online.fight_ends.size());
        result = 1;
    }
    if (!j.checked) {
        std::fprintf(stderr, "veltrano: %s: the replay ends in digest %s, not %s\n", file.c_str(),
                     digest_text(summary.digest).c_str(), digest_text(wanted).c_str());
        result = 1;
    }
    if (j.matched && j.cut) {
        std::fprintf(stderr, "veltrano: %s: the recording was cut short after second %zu (%s): the run that made it "
                     "did not end\n", file.c_str(), record.seconds.size(), minutes(record.seconds.size()).c_str());
        result = 1;
    }
    return result;
}

} // namespace

int replay_run(const replay_request &request)
{
    uint64_t wanted = 0;
    if (!request.check.empty() && !parse_digest(request.check, wanted)) {
        std::fprintf(stderr, "veltrano: --check takes a digest of 16 hexadecimal digits, not \"%s\"\n",
                     request.check.c_str());
        return 1;
    }
    replay_record record;
    if (!load_replayable(request, record))
        return 1;
    replay_folder folder;
    if (!prepare_folders(request, record, folder))
        return 1;

    replay_stack stack(request.fast, record);
    replaying_backend &replayer = stack.replayer();
    const replay_played played = play_replay(request, record, replayer);
    if (played.stalled)
        return 1;
    if (played.status != 0)
        return played.status;
    if (int sig = leave_signal_number()) {
        std::fprintf(stderr, "veltrano: %s: the replay was stopped by %s in second %zu of %zu\n", request.file.c_str(),
                     signal_name(sig), replayer.seconds(), record.seconds.size());
        return 128 + sig;
    }

    const replay_judgement judgement = judge_replay(request, wanted, record, replayer, played);
    std::printf("%s %s\n", played.summary.line().c_str(), judgement.verdict());
    std::fflush(stdout);
    return report_faults(request.file, wanted, record, replayer, played, judgement);
}

int replay_info(const std::string &file)
{
    replay_record record;
    if (!load_recording(file, record))
        return 1;
    const bool cut = record.ending == replay_ending::CUT;
    const bool campaign = record.played & REPLAY_PLAYED_CAMPAIGN, duel = record.played & REPLAY_PLAYED_DUEL;
    const char *played = cut                 ? "not known (cut short)"
                         : campaign && duel ? "campaign and duel"
                         : campaign         ? "campaign"
                         : duel             ? "duel"
                                            : "the menus only";
    std::string slots;
    for (int slot = 0; slot < REPLAY_SLOTS; slot++)
        if (record.slot_present[slot])
            slots += (slots.empty() ? "" : " ") + slot_name(slot + 1);
    const char *ending = cut                                       ? "cut short: the run that made it did not end"
                         : record.ending == replay_ending::LEFT ? "left (window closed or a signal)"
                                                                 : "by itself (\"Ende\")";
    std::printf("%s: a recording of veltrano %s (format %u, calls layout %u)\n", file.c_str(),
                record.game_version.c_str(), static_cast<unsigned>(REPLAY_FORMAT_VERSION),
                static_cast<unsigned>(record.calls_layout));
    std::printf("played:  %s\n", played);
    if (duel && !cut) {
        static const char *const SECOND_PLAYER[] = {"a person", "the computer (leicht)", "the computer (mittel)",
                                                    "the computer (schwer)"};
        std::printf("second player: %s\n", SECOND_PLAYER[record.opponent <= REPLAY_OPPONENT_MAX ? record.opponent : 0]);
    }
    std::printf("length:  %s (%zu seconds of play, %llu polls", minutes(record.seconds.size()).c_str(),
                record.seconds.size(), static_cast<unsigned long long>(record.total_polls()));
    if (!cut)
        std::printf(", %llu frames", static_cast<unsigned long long>(record.frames));
    std::printf(")\n");
    std::printf("seed:    %lu\n", static_cast<unsigned long>(record.start_seed));
    std::printf("slots:   %s\n", slots.empty() ? "none" : slots.c_str());
    std::printf("ended:   %s\n", ending);
    if (record.online.played) {
        const replay_online &o = record.online;
        std::printf("online:  %s, %zu fights, ended: %s\n", o.hosting ? "hosted" : "joined", o.fight_ends.size(),
                    o.ending == replay_online_end::LEFT ? "the run was left" : o.line.c_str());
        for (size_t i = 0; i < o.fight_ends.size(); i++)
            std::printf("fight %zu: %s\n", i + 1, digest_text(o.fight_ends[i]).c_str());
    }
    if (cut)
        std::printf("result:  not recorded; digest at second %zu %s\n", record.seconds.size(),
                    digest_text(record.digest).c_str());
    else
        std::printf("result:  %s digest %s\n", record.result.c_str(), digest_text(record.digest).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
