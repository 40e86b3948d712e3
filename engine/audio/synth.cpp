/*
 * Makes sounds from arithmetic: oscillators and noise, shaped by envelopes, are summed into a
 * Buffer of interleaved float samples. Text becomes notes through ParseNotes, AddSequence turns
 * notes into tones, and AddDrumPattern turns letters into drums built from the same tones and
 * noise. The Add methods and Mix grow the buffer as needed and add to what it holds, without
 * limiting the sum. Normalize, SoftClip, FadeEdges and FoldIntoLoop rework the samples present
 * when they are called, so they belong after the adding, and ToClip comes last.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vt::synth {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// xorshift32: deterministic noise, independent of the game's generator.
struct Noise {
    uint32_t s;
    // Zero is a fixed point of xorshift: the state would never change and each sample would be -1,
    // so a zero seed is replaced.
    explicit Noise(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and the subtraction centres it on -1..1.
        return static_cast<float>(s) / 2147483648.f - 1.f;
    }
};

// NaN, infinities and negative times become 0; the ten-minute cap bounds how much a single length
// can allocate.
float SafeSeconds(float s) { return std::isfinite(s) && s > 0.f ? std::min(s, 600.f) : 0.f; }
}  // namespace

float Envelope::At(float t, float held) const {
    if (t < 0.f) return 0.f;
    const float a = std::max(attack, 0.f), d = std::max(decay, 0.f), r = std::max(release, 0.f);
    const float sus = std::clamp(sustain, 0.f, 1.f);
    auto level = [&](float x) {
        if (x < a) return a > 0.f ? x / a : 1.f;
        if (x < a + d) return d > 0.f ? 1.f - (1.f - sus) * (x - a) / d : sus;
        return sus;
    };
    if (t <= held) return level(t);
    // The release starts from the level actually reached, not from sustain. With an attack of 0.1
    // s, a note let go at 0.05 s fades from 0.5, so there is no jump.
    const float start = level(held);
    if (r <= 0.f) return 0.f;
    const float k = (t - held) / r;
    return k >= 1.f ? 0.f : start * (1.f - k);
}

// Phase counts periods, not radians. The tonal waves use its fraction only; Noise needs the whole
// value to tell one period from the next.
float Oscillator(Wave wave, double phase, float duty) {
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * p));
        // The clamp keeps some of both halves in each period; a duty of 0 or 1 would otherwise
        // give a constant level.
        case Wave::Square: return p < std::clamp(duty, 0.01f, 0.99f) ? 1.f : -1.f;
        // Runs from -1 at p = 0 up to 1 at p = 0.5 and back, crossing 0 at p = 0.25.
        case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        case Wave::Saw: return static_cast<float>(2.0 * p - 1.0);
        case Wave::Noise: {
            // Hash of the period index: a pitched noise when driven by a frequency.
            uint32_t x = static_cast<uint32_t>(static_cast<int64_t>(std::floor(phase * 8.0)));
            // The index advances eight times per period and its hash is held in between: phases
            // 1.30 and 1.37 both give index 10 and so the same value. No state is kept, so equal
            // phases give equal noise.
            x ^= x >> 16; x *= 0x7feb352du; x ^= x >> 15; x *= 0x846ca68bu; x ^= x >> 16;
            return static_cast<float>(x) / 2147483648.f - 1.f;
        }
    }
    return 0.f;
}

// Note 69 is 440 Hz and 12 semitones double the frequency, so 81 gives 880 Hz.
float MidiToHz(float midi) { return 440.f * std::pow(2.f, (midi - 69.f) / 12.f); }

// Reads a letter, any accidentals and an octave that may be negative; returns -1 for anything
// else. C4 is (4 + 1) * 12 + 0 = 60, and Bb3 is 4 * 12 + 11 - 1 = 58.
int NoteNumber(std::string_view name) {
    if (name.size() < 2) return -1;
    static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int n = kBase[letter - 'A'];
    size_t i = 1;
    // Accidentals stack, so C##4 is 62. The scan starts after the letter, so a lower-case b in
    // first place is the note B and not a flat.
    while (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
        n += name[i] == '#' ? 1 : -1;
        ++i;
    }
    if (i >= name.size()) return -1;
    bool neg = false;
    if (name[i] == '-') { neg = true; ++i; }
    if (i >= name.size()) return -1;
    int octave = 0;
    for (; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
        octave = octave * 10 + (name[i] - '0');
        // Stopping here also keeps a long run of digits from overflowing octave.
        if (octave > 10) return -1;
    }
    if (neg) octave = -octave;
    const int midi = (octave + 1) * 12 + n;
    // The range is checked on the final number, since octave and accidentals both move it: G9 is
    // 127 and accepted, G#9 is not.
    return midi >= 0 && midi <= 127 ? midi : -1;
}

// Splits on whitespace and keeps a running position in steps. "C4:2 - E4" gives C4 at step 0,
// lengthened from 2 steps to 3 by the dash, then E4 at step 3.
std::vector<Note> ParseNotes(std::string_view text) {
    std::vector<Note> notes;
    float step = 0.f;
    bool lastIsNote = false;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j == i) break;
        std::string_view tok = text.substr(i, j - i);
        i = j;
        // A bar line is for the reader only and takes no time.
        if (tok == "|") continue;
        if (tok == "-") {
            // After a rest, or at the start of the text, there is no note to lengthen and the dash
            // only passes time.
            if (lastIsNote) notes.back().steps += 1.f;
            step += 1.f;
            continue;
        }
        float len = 1.f;
        if (auto colon = tok.find(':'); colon != std::string_view::npos) {
            float v = 0.f;
            bool ok = colon + 1 < tok.size();
            for (size_t k = colon + 1; k < tok.size() && ok; ++k) {
                if (!std::isdigit(static_cast<unsigned char>(tok[k]))) ok = false;
                else v = v * 10.f + static_cast<float>(tok[k] - '0');
            }
            // Only whole numbers from 1 to 64 count; "C4:0" or "C4:x" keeps the length of 1.
            if (ok && v > 0.f && v <= 64.f) len = v;
            tok = tok.substr(0, colon);
        }
        const int midi = NoteNumber(tok);
        if (midi >= 0) {
            notes.push_back({step, len, midi, 1.f});
            lastIsNote = true;
        } else {
            lastIsNote = false;  // a rest, or a token we do not know
        }
        // Rests and unknown tokens take up their length too, so the notes after them stay in time.
        step += len;
    }
    return notes;
}

// ------------------------------------------------------------------ Buffer

Buffer::Buffer(float seconds, int channels, int sampleRate)
    : channels_(channels == 2 ? 2 : 1), sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {
    // Frames are rounded before multiplying by the channels, so a stereo buffer holds whole left
    // and right pairs.
    samples_.assign(static_cast<size_t>(std::lround(SafeSeconds(seconds) * sampleRate_)) * channels_, 0.f);
}

// Grows with silence and never shrinks. Growing may move the samples, so pointers into them must
// be taken afterwards.
void Buffer::EnsureFrames(int frames) {
    const size_t need = static_cast<size_t>(frames) * channels_;
    if (samples_.size() < need) samples_.resize(need, 0.f);
}

void Buffer::AddTone(float start, const Tone& tone) {
    start = std::max(0.f, std::isfinite(start) ? start : 0.f);
    const float held = SafeSeconds(tone.duration);
    const float total = tone.envelope.Length(held);
    if (total <= 0.f || !std::isfinite(tone.frequency) || tone.frequency <= 0.f) return;
    const int first = static_cast<int>(std::lround(start * sampleRate_));
    const int count = static_cast<int>(std::ceil(total * sampleRate_));
    EnsureFrames(first + count);
    const double f0 = tone.frequency;
    const double f1 = tone.frequencyEnd > 0.f && std::isfinite(tone.frequencyEnd) ? tone.frequencyEnd : f0;
    const float pan = std::clamp(tone.pan, -1.f, 1.f);
    // Equal-power panning: the squares of both gains sum to 1. The centre gives about 0.707 on
    // each side, and pan 1 gives 0 left and 1 right.
    const float gl = channels_ == 2 ? std::sqrt(0.5f * (1.f - pan)) : 1.f;
    const float gr = channels_ == 2 ? std::sqrt(0.5f * (1.f + pan)) : 1.f;
    // Seeded from the start frame, so the same call makes the same samples each time.
    Noise noise(static_cast<uint32_t>(first * 2654435761u + 1u));
    double phase = 0.0;
    // Exponential sweep over the held part, so pitch slides sound even: one
    // ratio per sample instead of a pow per sample (music is made at start-up).
    const bool sweep = f1 != f0 && held > 0.f;
    const double sweepFrames = sweep ? static_cast<double>(held) * sampleRate_ : 0.0;
    // Multiplied in once per frame, this reaches f1 / f0 at the end of the held part. From 440 to
    // 880 Hz, the halfway frame is near 622 Hz, half an octave up.
    const double ratio = sweep ? std::pow(f1 / f0, 1.0 / sweepFrames) : 1.0;
    double swept = f0;
    for (int k = 0; k < count; ++k) {
        const float t = static_cast<float>(k) / sampleRate_;
        // The release stays at the end pitch instead of sliding on.
        double f = sweep && k >= sweepFrames ? f1 : swept;
        swept *= ratio;
        // Depth is in semitones either side of the pitch, hence the division by 12 in the
        // exponent. It changes f alone, so the sweep carries on undisturbed.
        if (tone.vibratoDepth != 0.f && tone.vibratoHz > 0.f)
            f *= std::pow(2.0, tone.vibratoDepth / 12.0 * std::sin(kTwoPi * tone.vibratoHz * t));
        // Summing the phase keeps the wave continuous while the pitch changes; computing it as f *
        // t would jump.
        phase += f / sampleRate_;
        // A noise tone draws a new value per frame and ignores the phase, so its frequency does
        // not colour it, though it must still be positive.
        const float osc = tone.wave == Wave::Noise ? noise.Next() : Oscillator(tone.wave, phase, tone.duty);
        const float v = osc * tone.volume * tone.envelope.At(t, held);
        float* s = &samples_[static_cast<size_t>(first + k) * channels_];
        if (channels_ == 2) {
            s[0] += v * gl;
            s[1] += v * gr;
        } else {
            s[0] += v;
        }
    }
}

// The same seed gives the same noise, which the hi-hat depends on. The noise goes to each channel
// at equal level.
void Buffer::AddNoise(float start, float duration, float volume, const Envelope& env, float cutoffHz, uint32_t seed) {
    start = std::max(0.f, std::isfinite(start) ? start : 0.f);
    const float held = SafeSeconds(duration);
    const float total = env.Length(held);
    if (total <= 0.f) return;
    const int first = static_cast<int>(std::lround(start * sampleRate_));
    const int count = static_cast<int>(std::ceil(total * sampleRate_));
    EnsureFrames(first + count);
    Noise noise(seed);
    // One-pole low-pass: y += a (x - y), a from the cutoff.
    const float a = cutoffHz > 0.f ? 1.f - std::exp(static_cast<float>(-kTwoPi) * cutoffHz / sampleRate_) : 1.f;
    float y = 0.f;
    for (int k = 0; k < count; ++k) {
        const float t = static_cast<float>(k) / sampleRate_;
        y += a * (noise.Next() - y);
        const float v = y * volume * env.At(t, held);
        for (int c = 0; c < channels_; ++c) samples_[static_cast<size_t>(first + k) * channels_ + c] += v;
    }
}

void Buffer::AddDrum(float start, Drum drum, float volume) {
    switch (drum) {
        case Drum::Kick: {
            Tone t;
            t.wave = Wave::Sine;
            t.frequency = 150.f;
            t.frequencyEnd = 45.f;
            t.duration = 0.12f;
            t.volume = volume;
            t.envelope = {0.001f, 0.1f, 0.3f, 0.08f};
            AddTone(start, t);
            break;
        }
        case Drum::Snare: {
            AddNoise(start, 0.08f, volume * 0.8f, {0.001f, 0.06f, 0.3f, 0.08f}, 6000.f, 7);
            Tone t;
            t.wave = Wave::Triangle;
            t.frequency = 220.f;
            t.frequencyEnd = 160.f;
            t.duration = 0.05f;
            t.volume = volume * 0.5f;
            t.envelope = {0.001f, 0.04f, 0.2f, 0.04f};
            AddTone(start, t);
            break;
        }
        case Drum::HiHat: {
            // Noise minus its low-passed self: what is left is the hiss.
            Buffer hiss(0.08f, channels_, sampleRate_);
            hiss.AddNoise(0.f, 0.02f, volume * 0.5f, {0.001f, 0.02f, 0.2f, 0.03f}, 0.f, 11);
            Buffer low(0.08f, channels_, sampleRate_);
            // Seed, volume and envelope must match the unfiltered burst above: different noise
            // would add to it instead of cancelling its low part.
            low.AddNoise(0.f, 0.02f, volume * 0.5f, {0.001f, 0.02f, 0.2f, 0.03f}, 3000.f, 11);
            for (size_t i = 0; i < hiss.samples_.size() && i < low.samples_.size(); ++i)
                hiss.samples_[i] -= low.samples_[i];
            Mix(hiss, start);
            break;
        }
        case Drum::Clap:
            // Three short bursts 12 ms apart, each with its own seed so they are not copies of one
            // another.
            for (int k = 0; k < 3; ++k)
                AddNoise(start + k * 0.012f, 0.01f, volume * 0.7f, {0.001f, 0.01f, 0.3f, 0.05f}, 4000.f, 17 + k);
            break;
    }
}

void Buffer::AddSequence(float start, float bpm, float beatsPerStep, const std::vector<Note>& notes,
                         const Instrument& in) {
    if (!std::isfinite(bpm) || bpm <= 0.f || !std::isfinite(beatsPerStep) || beatsPerStep <= 0.f) return;
    // At 120 bpm and 0.25 beats per step, a step is 0.125 s and a note at step 8 starts 1 s after
    // start.
    const float stepSeconds = 60.f / bpm * beatsPerStep;
    for (const Note& n : notes) {
        if (n.midi < 0 || n.steps <= 0.f) continue;
        Tone t;
        t.wave = in.wave;
        t.frequency = MidiToHz(static_cast<float>(n.midi));
        // gate is the share of the note's time it is held; the envelope's release sounds after
        // that and may overlap the next note.
        t.duration = n.steps * stepSeconds * std::clamp(in.gate, 0.05f, 1.f);
        t.volume = in.volume * std::clamp(n.velocity, 0.f, 1.f);
        t.duty = in.duty;
        t.envelope = in.envelope;
        t.vibratoHz = in.vibratoHz;
        t.vibratoDepth = in.vibratoDepth;
        t.pan = in.pan;
        const float at = start + n.step * stepSeconds;
        AddTone(at, t);
        // A second, quieter voice detune semitones away; a small offset makes the two beat against
        // each other.
        if (in.detune != 0.f) {
            t.frequency = MidiToHz(static_cast<float>(n.midi) + in.detune);
            t.volume *= 0.6f;
            AddTone(at, t);
        }
    }
}

void Buffer::AddDrumPattern(float start, float bpm, float beatsPerStep, std::string_view pattern, int repeats,
                            float volume) {
    if (!std::isfinite(bpm) || bpm <= 0.f || beatsPerStep <= 0.f || pattern.empty()) return;
    const float stepSeconds = 60.f / bpm * beatsPerStep;
    repeats = std::clamp(repeats, 0, 10000);
    for (int r = 0; r < repeats; ++r) {
        for (size_t i = 0; i < pattern.size(); ++i) {
            // Each time is worked out from the step count, not summed, so rounding errors do not
            // build up over many repeats. In a 4-letter pattern, letter 2 of repeat 1 falls on
            // step 6.
            const float at = start + (static_cast<float>(r * pattern.size() + i)) * stepSeconds;
            switch (pattern[i]) {
                case 'k': AddDrum(at, Drum::Kick, volume); break;
                case 's': AddDrum(at, Drum::Snare, volume); break;
                case 'h': AddDrum(at, Drum::HiHat, volume); break;
                case 'c': AddDrum(at, Drum::Clap, volume); break;
                // Any other character is a rest: it makes no sound but still takes its step.
                default: break;
            }
        }
    }
}

// Copies frame for frame with no rate conversion, so other keeps its pitch only when both sample
// rates match.
void Buffer::Mix(const Buffer& other, float start, float gain) {
    start = std::max(0.f, std::isfinite(start) ? start : 0.f);
    const int first = static_cast<int>(std::lround(start * sampleRate_));
    const int n = other.frames();
    EnsureFrames(first + n);
    for (int k = 0; k < n; ++k) {
        for (int c = 0; c < channels_; ++c) {
            // A mono source feeds both sides of a stereo buffer; stereo into mono is averaged
            // below.
            const int oc = std::min(c, other.channels_ - 1);
            float v = other.samples_[static_cast<size_t>(k) * other.channels_ + oc];
            if (other.channels_ == 2 && channels_ == 1)
                v = 0.5f * (other.samples_[static_cast<size_t>(k) * 2] + other.samples_[static_cast<size_t>(k) * 2 + 1]);
            samples_[static_cast<size_t>(first + k) * channels_ + c] += v * gain;
        }
    }
}

float Buffer::Peak() const {
    float p = 0.f;
    for (float v : samples_) p = std::max(p, std::fabs(v));
    return p;
}

// Scales up as well as down: a peak of 0.5 brought to 0.9 multiplies by 1.8. Near silence is left
// alone, as the division would give a huge factor.
void Buffer::Normalize(float peak) {
    const float p = Peak();
    if (p <= 1e-9f) return;
    const float k = std::clamp(peak, 0.f, 1.f) / p;
    for (float& v : samples_) v *= k;
}

void Buffer::SoftClip() {
    // Small values barely change while large ones bend towards 1: 0.1 stays near 0.1, and 2
    // becomes about 0.96.
    for (float& v : samples_) v = std::tanh(v);
}

void Buffer::FadeEdges(float seconds) {
    // At most half the frames, so the two fades never overlap. A result of 0 skips the loop and
    // its division.
    const int n = std::min(frames() / 2, static_cast<int>(SafeSeconds(seconds) * sampleRate_));
    const int total = frames();
    for (int k = 0; k < n; ++k) {
        // The outermost frames become exactly 0; with n = 4 the gains inwards are 0, 0.25, 0.5 and
        // 0.75.
        const float g = static_cast<float>(k) / n;
        for (int c = 0; c < channels_; ++c) {
            samples_[static_cast<size_t>(k) * channels_ + c] *= g;
            samples_[static_cast<size_t>(total - 1 - k) * channels_ + c] *= g;
        }
    }
}

// Adds what rings past the loop's end onto its start, so a repeat sounds as if the previous round
// were still fading.
void Buffer::FoldIntoLoop(int loopFrames) {
    if (loopFrames <= 0) {
        samples_.clear();
        return;
    }
    // A multiple of the channel count, so wrapping by it keeps left on left and right on right. In
    // mono with a loop of 4, sample 9 lands on 1.
    const size_t loop = static_cast<size_t>(loopFrames) * static_cast<size_t>(channels_);
    // A buffer shorter than the loop is filled up with silence to the full length.
    EnsureFrames(loopFrames);
    // A tail longer than the loop goes round more than once.
    for (size_t i = loop; i < samples_.size(); ++i) samples_[i % loop] += samples_[i];
    samples_.resize(loop);
}

AudioClipHandle Buffer::ToClip(const std::string& name) const {
    return std::make_shared<AudioClip>(name, samples_, sampleRate_, channels_);
}

}  // namespace vt::synth
