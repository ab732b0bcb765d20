/*
 * Reads a sound description into settings and voices, and renders it to samples within -1..1.
 * Lines before the first "voice" set up the whole sound, and later lines change the latest voice.
 * Rendering adds the voices into one buffer, each sample passing from the oscillator through the
 * optional filters to the level. The loop blend, the gain or normalizing, the drive and the
 * clipping then work on the sum, in that order. Curves supply the values that change over time,
 * read in seconds from the start of the sound.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "text.hpp"

namespace audiogen {

static const double kPi = 3.14159265358979323846;

// Holds the first value before the first point and the last value after the last one, so a single
// point makes a flat curve. Points must be in time order, which parse_curve enforces.
double Curve::at(double time) const {
    if (points.empty()) return 0.0;
    if (time <= points.front().time) return points.front().value;
    if (time >= points.back().time) return points.back().value;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point& b = points[i];
        // The first point not before the given time ends the segment. Two points at one time make
        // a jump: in "0:1 0.5:1 0.5:0 1:0" the value at 0.5 is still 1, and just after it 0.
        if (time > b.time) continue;
        const Point& a = points[i - 1];
        double span = b.time - a.time;
        double f = span > 0.0 ? (time - a.time) / span : 1.0;
        // Moves by equal ratios, which suits pitch: halfway from 100 to 400 is 200, where a
        // straight line gives 250. A ratio needs both ends above zero, so other segments fall
        // through to the straight line.
        if (geometric && a.value > 0.0 && b.value > 0.0)
            return a.value * std::pow(b.value / a.value, f);
        return a.value + (b.value - a.value) * f;
    }
    return points.back().value;
}

// Also true for a curve without points, as the loop then never reads the front.
bool Curve::constant() const {
    for (const Point& p : points)
        if (p.value != points.front().value) return false;
    return true;
}

// "440" is a flat curve; "0:1800 0.12:300" are time:value points.
static Curve parse_curve(const SourceLine& line, const std::string& file, bool geometric) {
    Curve curve;
    curve.geometric = geometric;
    if (line.words.size() < 2) throw SourceError(file, line.number, "'" + line.words[0] + "' needs a value");
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        const std::string& w = line.words[i];
        std::string::size_type colon = w.find(':');
        Curve::Point p{0.0, 0.0};
        if (colon == std::string::npos) {
            // A bare value has no time of its own, so it must stand alone; it becomes a point at
            // time 0.
            if (line.words.size() != 2)
                throw SourceError(file, line.number, "use time:value points when giving more than one value");
            p.value = parse_number(w, file, line.number);
        } else {
            p.time = parse_number(w.substr(0, colon), file, line.number);
            p.value = parse_number(w.substr(colon + 1), file, line.number);
        }
        // Equal times are let through, since they describe a jump.
        if (!curve.points.empty() && p.time < curve.points.back().time)
            throw SourceError(file, line.number, "points must be in time order");
        if (geometric && p.value <= 0.0)
            throw SourceError(file, line.number, "'" + line.words[0] + "' values must be above zero");
        curve.points.push_back(p);
    }
    return curve;
}

static Wave parse_wave(const std::string& name, const std::string& file, int line) {
    static const std::map<std::string, Wave> waves = {
        {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle},
        {"saw", Wave::Saw},   {"noise", Wave::Noise},   {"metal", Wave::Metal},
    };
    auto it = waves.find(name);
    if (it == waves.end())
        throw SourceError(file, line, "unknown wave '" + name + "' (sine, square, triangle, saw, noise, metal)");
    return it->second;
}

// The count leaves out the keyword, so "vibrato 5 0.3" passes with a count of 2.
static void need_words(const SourceLine& line, std::size_t count, const std::string& file) {
    if (line.words.size() != count + 1)
        throw SourceError(file, line.number,
                          "'" + line.words[0] + "' takes " + std::to_string(count) + " value(s)");
}

SoundSource parse_sound(const std::string& text, const std::string& file) {
    SoundSource sound;
    sound.file = file;
    // Null until the first "voice" line, which is how the loop tells settings of the whole sound
    // from those of a voice.
    Voice* voice = nullptr;
    for (const SourceLine& line : split_lines(text)) {
        const std::string& key = line.words[0];
        auto number = [&](std::size_t i) { return parse_number(line.words[i], file, line.number); };
        if (key == "voice") {
            need_words(line, 1, file);
            sound.voices.emplace_back();
            // Taken again after each addition, because growing the vector may move the voices and
            // leave an older pointer dangling.
            voice = &sound.voices.back();
            voice->wave = parse_wave(line.words[1], file, line.number);
            // Starting values for a voice that gives no lines of its own. A later "pitch", "env"
            // or "duty" line replaces the whole curve. Noise and metal start far higher because
            // their pitch is the rate at which the shift register is clocked.
            voice->pitch.points = {{0.0, voice->wave == Wave::Noise || voice->wave == Wave::Metal ? 11025.0 : 440.0}};
            voice->pitch.geometric = true;
            voice->envelope.points = {{0.0, 1.0}};
            voice->duty.points = {{0.0, 0.5}};
            continue;
        }
        if (!voice) {
            if (key == "rate") {
                need_words(line, 1, file);
                sound.rate = parse_int(line.words[1], 8000, 48000, file, line.number);
            } else if (key == "bits") {
                need_words(line, 1, file);
                sound.bits = parse_int(line.words[1], 8, 16, file, line.number);
                // The range above lets 9 to 15 through, so the two valid sizes are checked again.
                if (sound.bits != 8 && sound.bits != 16) throw SourceError(file, line.number, "bits must be 8 or 16");
            } else if (key == "length") {
                need_words(line, 1, file);
                sound.length = number(1);
                if (sound.length <= 0.0 || sound.length > 10.0)
                    throw SourceError(file, line.number, "length must be above 0 and at most 10 seconds");
            } else if (key == "gain") {
                need_words(line, 1, file);
                sound.gain = number(1);
            } else if (key == "normalize") {
                need_words(line, 1, file);
                sound.normalize = number(1);
            } else if (key == "drive") {
                need_words(line, 1, file);
                sound.drive = number(1);
            } else if (key == "loop") {
                need_words(line, 0, file);
                sound.loop = true;
            } else if (key == "crossfade") {
                need_words(line, 1, file);
                sound.crossfade = number(1);
                if (sound.crossfade < 0.0) throw SourceError(file, line.number, "crossfade must not be negative");
            } else {
                throw SourceError(file, line.number, "unknown setting '" + key + "' (before the first voice)");
            }
            continue;
        }
        if (key == "pitch") {
            // Pitch and the filter cut-offs move by ratio and must stay above zero; envelope and
            // duty move in straight lines, so an envelope can fade to nothing.
            voice->pitch = parse_curve(line, file, true);
        } else if (key == "env") {
            voice->envelope = parse_curve(line, file, false);
        } else if (key == "duty") {
            voice->duty = parse_curve(line, file, false);
        } else if (key == "lowpass") {
            voice->lowpass = parse_curve(line, file, true);
        } else if (key == "highpass") {
            voice->highpass = parse_curve(line, file, true);
        } else if (key == "resonance") {
            need_words(line, 1, file);
            voice->resonance = number(1);
            // The filter divides by this value, so the lower bound also keeps it away from zero.
            if (voice->resonance < 0.3 || voice->resonance > 20.0)
                throw SourceError(file, line.number, "resonance must be within 0.3..20");
        } else if (key == "volume") {
            need_words(line, 1, file);
            voice->volume = number(1);
        } else if (key == "detune") {
            need_words(line, 1, file);
            voice->detune = number(1);
        } else if (key == "vibrato") {
            need_words(line, 2, file);
            voice->vibrato_rate = number(1);
            voice->vibrato_depth = number(2);
        } else if (key == "tremolo") {
            need_words(line, 2, file);
            voice->tremolo_rate = number(1);
            voice->tremolo_depth = number(2);
        } else if (key == "phase") {
            need_words(line, 1, file);
            voice->phase = number(1);
        } else if (key == "seed") {
            need_words(line, 1, file);
            // The range fits the 15-bit register and leaves out zero, which would lock it.
            voice->seed = static_cast<std::uint32_t>(parse_int(line.words[1], 1, 32767, file, line.number));
        } else {
            throw SourceError(file, line.number, "unknown voice setting '" + key + "'");
        }
    }
    if (sound.voices.empty()) throw SourceError(file, 0, "the sound has no voice");
    return sound;
}

// Smooths the step of a naive square or saw so it aliases less (polyBLEP).
static double blep(double t, double dt) {
    // Takes the phase t in 0..1 and the phase step per sample dt, and corrects just the samples
    // within one step of the wrap. The result rises from 0 to 1 before the wrap and from -1 to 0
    // after it, so a square that jumps from -1 to 1 passes through 0 at phase 0. With dt at 0
    // neither branch is taken, so nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Topology-preserving state-variable filter, stable at every cut-off.
struct Filter {
    double ic1 = 0.0;  // first integrator state
    double ic2 = 0.0;  // second integrator state

    // Handles one sample and carries the two integrator states to the next, so a signal needs its
    // own Filter. The coefficients are worked out on each call, which lets the cut-off move from
    // sample to sample.
    double run(double in, double cutoff, double q, double rate, bool high) {
        // The tangent below grows without limit as the cut-off nears half the sample rate, so it
        // is held at 0.45 of the rate.
        double fc = std::min(cutoff, rate * 0.45);
        double g = std::tan(kPi * fc / rate);
        // Damping: a higher q gives a smaller k and a stronger peak at the cut-off.
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = in - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        // v2 is the low-passed signal and v1 the band around the cut-off; taking both from the
        // input, with v1 weighted by k, leaves the highs.
        return high ? in - k * v1 - v2 : v2;
    }
};

// A frequency that makes whole cycles over the loop, so the loop seam is invisible.
static double snap_to_loop(double hz, double length) {
    if (hz <= 0.0) return hz;
    // 5.3 Hz over 2 seconds is 10.6 cycles, rounded to 11 and returned as 5.5 Hz. Slow rates are
    // raised to one full cycle: 0.1 Hz becomes 0.5 Hz.
    double cycles = std::max(1.0, std::round(hz * length));
    return cycles / length;
}

// Takes the voice by value, so fitting it to the loop does not change the sound. It fills the
// whole of mix, including the extra samples past the end that render_sound adds for the crossfade.
static void render_voice(const SoundSource& sound, Voice v, std::vector<double>& mix) {
    const double rate = sound.rate;
    if (sound.loop) {
        // A sliding pitch has no single cycle count to fit to the loop, and noise has no cycle set
        // by its pitch, so both are left as they are.
        if (v.pitch.constant() && v.wave != Wave::Noise && v.wave != Wave::Metal) {
            for (auto& p : v.pitch.points)
                p.value = snap_to_loop(p.value * std::pow(2.0, v.detune / 1200.0), sound.length);
            // The detune is already in the snapped pitch; left in place it would be applied again
            // below and pull the voice off the whole cycles.
            v.detune = 0.0;
        }
        v.vibrato_rate = snap_to_loop(v.vibrato_rate, sound.length);
        v.tremolo_rate = snap_to_loop(v.tremolo_rate, sound.length);
    }
    // Keeps the fraction, so 1.25 starts at 0.25 and -0.25 at 0.75.
    double phase = v.phase - std::floor(v.phase);
    double clock = 0.0;
    std::uint32_t reg = v.seed & 0x7fff;
    // A register of all zeros feeds back zeros for ever and would give a constant output.
    if (reg == 0) reg = 1;
    double held = (reg & 1) ? 1.0 : -1.0;
    Filter low, high;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        // Detune is in cents: 1200 doubles the frequency. Vibrato depth, divided by 12 in the next
        // step, is in semitones.
        double hz = v.pitch.at(t) * std::pow(2.0, v.detune / 1200.0);
        if (v.vibrato_depth != 0.0)
            hz *= std::pow(2.0, v.vibrato_depth * std::sin(2.0 * kPi * v.vibrato_rate * t) / 12.0);
        // Caps the width used for smoothing, so the zones before and after a wrap do not overlap.
        // The phase itself advances by the uncapped step.
        double dt = std::min(hz / rate, 0.5);
        double s = 0.0;
        switch (v.wave) {
        case Wave::Sine:
            s = std::sin(2.0 * kPi * phase);
            break;
        case Wave::Square: {
            // Keeps the two edges of the pulse apart; at 0 or 1 the wave would be flat.
            double duty = std::clamp(v.duty.at(t), 0.02, 0.98);
            s = phase < duty ? 1.0 : -1.0;
            s += blep(phase, dt);
            // Shifts the phase so that the falling edge, at phase equal to duty, lands on the wrap
            // that blep corrects. It is subtracted because this edge goes down.
            double shifted = phase + 1.0 - duty;
            s -= blep(shifted - std::floor(shifted), dt);
            break;
        }
        case Wave::Triangle:
            // Runs from -1 at phase 0 to 1 at phase 0.5 and back. It has no jump, so it needs no
            // blep.
            s = 1.0 - 4.0 * std::fabs(phase - 0.5);
            break;
        case Wave::Saw:
            s = 2.0 * phase - 1.0 - blep(phase, dt);
            break;
        case Wave::Noise:
        case Wave::Metal: {
            // A 15-bit shift register clocked at the pitch rate; the short tap
            // gives the ringing, metallic kind.
            clock += hz / rate;
            // A loop, because a pitch above the sample rate clocks the register more than once per
            // sample. At half the rate it moves on every second sample, and the held value fills
            // the gap.
            while (clock >= 1.0) {
                clock -= 1.0;
                int tap = v.wave == Wave::Metal ? 6 : 1;
                std::uint32_t bit = (reg ^ (reg >> tap)) & 1u;
                // The new bit enters at the top, bit 14, as the rest shift down. With the tap at
                // 1, register 1 becomes 0x4000 and the output turns to -1.
                reg = (reg >> 1) | (bit << 14);
                held = (reg & 1) ? 1.0 : -1.0;
            }
            s = held;
            break;
        }
        }
        // Advanced after the sample is taken, so the first sample sits at the voice's own starting
        // phase.
        if (v.wave != Wave::Noise && v.wave != Wave::Metal) {
            phase += hz / rate;
            phase -= std::floor(phase);
        }
        // A filter runs if its curve has points, the low-pass feeding the high-pass. Both come
        // before the envelope, so their ringing fades with it.
        if (!v.lowpass.points.empty()) s = low.run(s, v.lowpass.at(t), v.resonance, rate, false);
        if (!v.highpass.points.empty()) s = high.run(s, v.highpass.at(t), v.resonance, rate, true);
        double level = v.volume * v.envelope.at(t);
        // Starts at full level and dips by the depth: a depth of 0.5 swings between 1 and 0.5.
        if (v.tremolo_depth != 0.0)
            level *= 1.0 - v.tremolo_depth * 0.5 * (1.0 - std::cos(2.0 * kPi * v.tremolo_rate * t));
        mix[i] += s * level;
    }
}

std::vector<double> render_sound(const SoundSource& sound) {
    const std::size_t length = static_cast<std::size_t>(std::lround(sound.length * sound.rate));
    // The blend covers at most half the loop. A crossfade of 0.1 seconds at a rate of 22050 asks
    // for 2205 extra samples; a sound that does not loop gets none.
    const std::size_t fade = sound.loop ? std::min(length / 2, static_cast<std::size_t>(std::lround(sound.crossfade * sound.rate))) : 0;
    std::vector<double> mix(length + fade, 0.0);
    for (const Voice& v : sound.voices) render_voice(sound, v, mix);

    if (fade > 0) {
        // The loop's start becomes a blend from the sound's continuation past the
        // end into its real start, so the last sample flows into the first.
        for (std::size_t i = 0; i < fade; ++i) {
            // At i = 0 the weight is 0, so the first sample is wholly the one that follows the
            // loop's last. The weight nears 1 at the end of the fade, where the untouched samples
            // take over.
            double w = static_cast<double>(i) / static_cast<double>(fade);
            mix[i] = mix[i] * w + mix[length + i] * (1.0 - w);
        }
    }
    // Drops the extra samples once they are blended in, so they do not count towards the peak
    // below.
    mix.resize(length);

    double scale = sound.gain;
    // Normalizing replaces the gain instead of adding to it. A silent sound has no peak to divide
    // by and keeps the gain.
    if (sound.normalize > 0.0) {
        double peak = 0.0;
        for (double s : mix) peak = std::max(peak, std::fabs(s));
        if (peak > 0.0) scale = sound.normalize / peak;
    }
    for (double& s : mix) {
        s *= scale;
        // Dividing by tanh(drive) keeps full scale at full scale while raising quieter samples:
        // with a drive of 2, 0.5 becomes about 0.79. It follows the scaling, so the gain decides
        // how hard the curve is driven.
        if (sound.drive > 0.0) s = std::tanh(sound.drive * s) / std::tanh(sound.drive);
        s = std::clamp(s, -1.0, 1.0);
    }
    return mix;
}

}  // namespace audiogen
