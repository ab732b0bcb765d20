// Sample synthesis: a sound source (voices made of an oscillator or noise, a
// pitch curve, a volume envelope and filters) rendered into PCM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiogen {

// A value that changes over time: points (seconds, value), held flat before the
// first and after the last point.
struct Curve {
    struct Point {
        double time;   // seconds from the start of the sound
        double value;  // value at that time
    };
    std::vector<Point> points;  // sorted by time; empty means "not set"
    bool geometric = false;     // interpolate on a log scale (pitches, cut-offs)

    double at(double time) const;
    bool constant() const;
};

enum class Wave { Sine, Square, Triangle, Saw, Noise, Metal };

// One layer of a sound.
struct Voice {
    Wave wave = Wave::Sine;  // oscillator kind; Noise and Metal are clocked shift registers
    Curve pitch;             // Hz; for Noise and Metal the register's clock rate
    Curve envelope;          // volume 0..1 over time
    Curve duty;              // pulse width of Square, 0..1
    Curve lowpass;           // low-pass cut-off in Hz, unset = off
    Curve highpass;          // high-pass cut-off in Hz, unset = off
    double resonance = 0.7;  // filter Q
    double volume = 1.0;     // layer level
    double detune = 0.0;     // cents added to the pitch
    double vibrato_rate = 0.0;   // Hz
    double vibrato_depth = 0.0;  // semitones, peak
    double tremolo_rate = 0.0;   // Hz
    double tremolo_depth = 0.0;  // 0..1, how far the level dips
    double phase = 0.0;          // start phase of the oscillator, 0..1
    std::uint32_t seed = 1;      // start state of a noise register
};

// A whole sound source.
struct SoundSource {
    std::string file;            // where it came from, for messages
    int rate = 22050;            // samples per second
    int bits = 16;               // 8 or 16
    double length = 0.5;         // seconds
    double gain = 1.0;           // applied to the mix
    double normalize = 0.0;      // if > 0: scale the mix so its peak is this
    double drive = 0.0;          // if > 0: soft saturation amount
    bool loop = false;           // played looped: the end must join the start
    double crossfade = 0.08;     // seconds blended across the loop seam
    std::vector<Voice> voices;   // layers, mixed
};

// Parses the text of a sound source; throws SourceError on mistakes.
SoundSource parse_sound(const std::string& text, const std::string& file);

// Renders a sound to samples in -1..1.
std::vector<double> render_sound(const SoundSource& sound);

}  // namespace audiogen
