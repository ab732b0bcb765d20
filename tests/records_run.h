#pragma once
// One whole headless run of the program with its record and pictures: the
// state is taken after every presented frame (through the back end's frame
// hook, without touching the game) and compared with the reference record
// frame by frame, and chosen frames are compared with reference pictures.
// With VELTRANO_REWRITE_REFERENCES=1 in the environment the run writes the
// references instead.

#include "harness.h"
#include "record_format.h"
#include "reference_picture.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The headless back end with a pilot: a poll that follows a presented frame
// and the play's own rest (the mission's 5 ms, the fight's 10 ms) is a poll
// of play, and the pilot may answer it; any other poll may be answered by
// `menus`. Either answers -1 to leave the script's controls.
class record_platform : public headless_platform {
public:
    record_platform(input_script script, int play_rest_ms)
        : headless_platform(std::move(script)), play_rest(play_rest_ms) {}
    std::function<int()> pilot;          // controls at a poll of play
    std::function<int(long now)> menus;  // controls at any other poll
    std::function<bool(int key)> keys;   // keys the pilot holds (KEY_* codes)

    void frame_presented() override;
    void rest(int ms) override;
    void poll_joystick() override;
    bool key_down(int scancode) override;

private:
    enum { OTHER, PRESENTED, PLAY_REST } last = OTHER;
    int play_rest;
};

// Controls held along a timeline that starts at a given virtual time.
struct timeline {
    long start = -1;
    input_script script;
    // The controls at `now`, or -1 outside the timeline.
    int at(long now) const;
};

class recorded_run {
public:
    // `name` names the reference files: NAME.rec and NAME-PICTURE.png.
    recorded_run(std::string name, input_script script, int play_rest_ms, std::string list_prefix);
    ~recorded_run();

    // What the test sets: the state of a frame that belongs to the record
    // (false: not recording this frame) and a few words on where the run is.
    std::function<bool(record_state &state, std::string &where)> take;
    // Called at every presented frame after the record; false ends the run.
    std::function<bool()> after_frame;
    // Keeps the screen as it stands as the picture NAME (first call wins).
    void picture(const std::string &picture_name);
    // Keeps a picture taken earlier under that name (first call wins).
    void keep(const std::string &picture_name, const palette_picture &p) { pictures.emplace(picture_name, p); }
    bool has_picture(const std::string &picture_name) const { return pictures.count(picture_name) > 0; }

    // Runs the program; afterwards the checks below hold the results.
    void run();
    // Empty when the record matched its reference (or was rewritten).
    std::string record_failure() const;
    // One message a picture that differs from its reference.
    std::vector<std::string> picture_failures() const;

    long frames_recorded() const { return frames; }
    long virtual_ms() const { return platform.now(); }
    // The run's working folder, for the slot files it starts with.
    const scratch_folder *folder() const { return &work; }
    record_platform platform;

private:
    std::string name, prefix;
    scratch_folder work;
    std::ifstream *reference = nullptr;
    std::unique_ptr<record_check> check;
    std::unique_ptr<record_writer> writer;
    std::ostringstream written;
    long frames = 0;
    std::map<std::string, palette_picture> pictures;
    std::string failure;
};

// Where the references live, where failures are written, and whether this run rewrites.
std::string references_folder();
std::string failures_folder();
bool rewriting_references();
