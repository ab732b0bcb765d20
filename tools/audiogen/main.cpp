// audiogen <outdir> [sourcedir]
//
// Builds the game's samples and music from the sources in assets/audio:
// every NAME.sfx becomes NAME.wav and every NAME.mus becomes NAME.mid in outdir.
// The list of files is fixed; a missing or broken source stops the build.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "midi.hpp"
#include "sequencer.hpp"
#include "synth.hpp"
#include "text.hpp"
#include "wav.hpp"

#ifndef AUDIO_SOURCE_DIR
#error "AUDIO_SOURCE_DIR must name the assets/audio directory"
#endif

static const char* const kSamples[] = {
    "snd_game_loop", "snd_explosion", "snd_slot_delete", "snd_hit", "snd_laser", "snd_shot",
};

static const char* const kMusic[] = {
    "mus_credits", "mus_jingle", "mus_mission", "mus_menu", "mus_duel",
};

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: audiogen <outdir> [sourcedir]\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out_dir = argv[1];
    const fs::path source_dir = argc == 3 ? fs::path(argv[2]) : fs::path(AUDIO_SOURCE_DIR);
    try {
        fs::create_directories(out_dir);
        for (const char* name : kSamples) {
            std::string source = (source_dir / (std::string(name) + ".sfx")).string();
            audiogen::SoundSource sound = audiogen::parse_sound(audiogen::read_file(source), source);
            std::vector<double> samples = audiogen::render_sound(sound);
            audiogen::write_bytes((out_dir / (std::string(name) + ".wav")).string(),
                                  audiogen::encode_wav(samples, sound.rate, sound.bits));
        }
        for (const char* name : kMusic) {
            std::string source = (source_dir / (std::string(name) + ".mus")).string();
            audiogen::Song song = audiogen::parse_song(audiogen::read_file(source), source);
            audiogen::write_bytes((out_dir / (std::string(name) + ".mid")).string(), audiogen::encode_midi(song));
        }
    } catch (const std::exception& e) {
        std::cerr << "audiogen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
