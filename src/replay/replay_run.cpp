#include "replay/replay_run.h"

#include "config/data_paths.h"
#include "platform/headless.h"
#include "replay/replay.h"
#include "replay/run_digest.h"
#include "shell/startup.h"

#include <unistd.h>

#include <cerrno>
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

namespace {

bool read_file(const std::string &path, std::string &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return !in.bad();
}

std::string absolute(const std::string &path)
{
    std::error_code ignored;
    fs::path full = fs::absolute(path, ignored);
    return full.empty() ? path : full.string();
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

} // namespace

int record_run(const std::string &file, platform_backend *under, std::function<uint8_t()> second_player)
{
    // The file is named from where the program was started, before an
    // installed game moves into its per-user folder; it is made at once, so
    // that a run that cannot be kept is not played first.
    const std::string path = absolute(file);
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "veltrano: %s: cannot be written: %s\n", file.c_str(), std::strerror(errno));
        return 1;
    }
    if (!desktop_choose_folders()) {
        std::fclose(out);
        return 1;
    }

    recording_backend recorder(under ? *under : *desktop_backend(), clock_seed());
    recorder.record.game_version = VELTRANO_GAME_VERSION;
    take_slot_files(recorder.record);
    forget_run();
    recorder.after_poll = observe_run;
    // The recording is written as the library stops, before the game hands
    // over to a launcher (which would replace the process).
    run_summary summary;
    bool summarised = false, written = false;
    int write_error = 0;
    auto finish = [&] {
        if (summarised)
            return;
        summary = summarise_run(recorder.frames(), recorder.where().poll);
        recorder.finish(summary.digest);
        if (second_player)
            recorder.record.opponent = second_player();
        summarised = true;
        std::string bytes = encode_replay(recorder.record);
        written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        written = std::fclose(out) == 0 && written;
        write_error = errno;
    };
    recorder.before_stop = finish;
    platform_select(&recorder);
    int status = veltrano_main();
    finish();
    platform_select(nullptr);
    if (status != 0) {
        // Start-up failed and said why: there is no run to keep.
        std::remove(path.c_str());
        return status;
    }
    if (!written) {
        std::fprintf(stderr, "veltrano: %s: cannot be written: %s\n", file.c_str(), std::strerror(write_error));
        return 1;
    }
    std::printf("recorded %s: %s\n", file.c_str(), summary.line().c_str());
    return 0;
}

int replay_run(const std::string &file, bool fast, const std::string &check_digest)
{
    uint64_t wanted = 0;
    if (!check_digest.empty() && !parse_digest(check_digest, wanted)) {
        std::fprintf(stderr, "veltrano: --check takes a digest of 16 hexadecimal digits, not \"%s\"\n",
                     check_digest.c_str());
        return 1;
    }
    std::string bytes;
    if (!read_file(file, bytes)) {
        std::fprintf(stderr, "veltrano: %s: cannot be read: %s\n", file.c_str(), std::strerror(errno));
        return 1;
    }
    replay_record record;
    std::string fault;
    if (!decode_replay(bytes, record, fault)) {
        std::fprintf(stderr, "veltrano: %s: %s\n", file.c_str(), fault.c_str());
        return 1;
    }

    if (!desktop_choose_folders())
        return 1;
    desktop_pin_data_folder();
    replay_folder folder;
    if (!folder.enter() || !write_slot_files(record)) {
        std::fprintf(stderr, "veltrano: no temporary folder for the replay's saves: %s\n", std::strerror(errno));
        return 1;
    }

    // Headless: a script that never runs out (the recording ends the run) and no log kept.
    // (Made only for a fast replay: its watch ends a process that calls it for seconds.)
    std::unique_ptr<headless_platform> headless;
    if (fast) {
        input_script endless;
        endless.idle(INT_MAX);
        headless = std::make_unique<headless_platform>(endless);
        headless->keep_event_log = false;
    }
    replaying_backend replayer(fast ? static_cast<platform_backend &>(*headless) : *desktop_backend(), record);
    forget_run();
    replayer.after_poll = observe_run;
    run_summary summary;
    bool summarised = false;
    auto finish = [&] {
        if (summarised)
            return;
        summary = summarise_run(replayer.frames(), replayer.where().poll);
        summarised = true;
    };
    replayer.before_stop = finish;
    platform_select(&replayer);
    int status;
    try {
        status = veltrano_main();
    } catch (const headless_stalled &stall) {
        platform_select(nullptr);
        std::fprintf(stderr, "veltrano: %s: the replay stalled: %s\n", file.c_str(), stall.what());
        return 1;
    }
    finish();
    platform_select(nullptr);
    if (status != 0)
        return status;

    // A replay the player stopped says only that; any other end is compared.
    const bool stopped = replayer.stopped_early();
    const bool matched = !stopped && replayer.reached_end() && summary.digest == record.digest;
    const char *verdict = matched   ? "matches the recording"
                          : stopped ? "left before the end of the recording"
                                    : "differs from the recording";
    std::printf("%s %s\n", summary.line().c_str(), verdict);
    std::fflush(stdout);
    int result = 0;
    if (!stopped && !replayer.reached_end()) {
        std::fprintf(stderr, "veltrano: %s: the replay ends after %llu polls, the recording after %llu\n",
                     file.c_str(), static_cast<unsigned long long>(replayer.where().poll),
                     static_cast<unsigned long long>(record.end.poll));
        result = 1;
    } else if (!stopped && !matched) {
        std::fprintf(stderr, "veltrano: %s: the replay ends in digest %s, the recording in %s\n", file.c_str(),
                     digest_text(summary.digest).c_str(), digest_text(record.digest).c_str());
        result = 1;
    }
    if (!check_digest.empty() && summary.digest != wanted) {
        std::fprintf(stderr, "veltrano: %s: the replay ends in digest %s, not %s\n", file.c_str(),
                     digest_text(summary.digest).c_str(), digest_text(wanted).c_str());
        result = 1;
    }
    return result;
}
