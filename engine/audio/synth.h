#pragma once
// A small synthesiser for making the game's sounds and music at start-up:
// oscillators, noise, ADSR envelopes, pitch sweeps, simple drums and note
// sequences written as text. Everything renders into a float buffer that
// becomes an AudioClip. Deterministic: the same calls give the same samples.
//
//   synth::Buffer b(0.3f);                        // 0.3 s of mono silence
//   synth::Tone t; t.wave = synth::Wave::Square; t.frequency = 880; t.frequencyEnd = 1320;
//   t.duration = 0.12f; t.envelope = {0.005f, 0.05f, 0.4f, 0.06f};
//   b.AddTone(0.f, t);
//   AudioClipHandle coin = b.ToClip("pickUpCoin");
//
//   synth::Instrument lead; lead.wave = synth::Wave::Triangle;
//   auto notes = synth::ParseNotes("C5 E5 G5 - E5 . C5 -");  // '-' holds, '.' rests
//   music.AddSequence(0.f, 120.f, 0.5f, notes, lead);        // eighth notes at 120 bpm

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"

namespace vt::synth {

inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Attack, decay and release in seconds; sustain is a level 0..1 held from
// the end of the decay until the note's duration, then released.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
    // Gain at t seconds after the note starts, for a note held `held` seconds.
    float At(float t, float held) const;
    // Seconds the note sounds in all (held + release).
    float Length(float held) const { return held + release; }
};

struct Tone {
    Wave wave = Wave::Sine;
    float frequency = 440.f;      // Hz at the start
    float frequencyEnd = 0.f;     // Hz at the end (exponential sweep); 0: no sweep
    float duration = 0.2f;        // seconds held (release comes after)
    float volume = 0.5f;          // peak gain
    float duty = 0.5f;            // square wave: fraction of the period high
    float vibratoHz = 0.f;        // vibrato rate
    float vibratoDepth = 0.f;     // vibrato depth in semitones
    float pan = 0.f;              // -1 left .. 1 right (stereo buffers)
    Envelope envelope;
};

// How a sequence's notes sound.
struct Instrument {
    Wave wave = Wave::Triangle;
    float volume = 0.3f;
    float duty = 0.5f;
    Envelope envelope{0.01f, 0.08f, 0.6f, 0.08f};
    float detune = 0.f;           // semitones of a second, detuned voice (0: none)
    float vibratoHz = 0.f, vibratoDepth = 0.f;
    float pan = 0.f;
    // Fraction of a step the note is held (the rest is silence), 0..1.
    float gate = 0.9f;
};

// One note of a sequence. midi < 0 is a rest.
struct Note {
    float step = 0.f;             // start, in steps from the sequence start
    float steps = 1.f;            // length, in steps
    int midi = 60;                // MIDI note number (60 = C4, 69 = A4 = 440 Hz)
    float velocity = 1.f;         // 0..1
};

enum class Drum { Kick, Snare, HiHat, Clap };

// Frequency of a MIDI note, Hz.
float MidiToHz(float midi);
// MIDI number of a note name such as "C4", "F#3", "Bb5"; -1 if not a note.
int NoteNumber(std::string_view name);
// Notes from text: tokens separated by spaces, one step each. A note name
// starts a note, '-' lengthens the previous note by a step, '.' is a rest,
// '|' is ignored (bar lines). A name may end in ":N" to last N steps.
// Unknown tokens count as rests.
std::vector<Note> ParseNotes(std::string_view text);

// A buffer of interleaved float samples being built.
class Buffer {
public:
    explicit Buffer(float seconds, int channels = 1, int sampleRate = kSampleRate);

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    int frames() const { return static_cast<int>(samples_.size()) / channels_; }
    float seconds() const { return static_cast<float>(frames()) / sampleRate_; }
    std::vector<float>& samples() { return samples_; }
    const std::vector<float>& samples() const { return samples_; }

    // Mixes a tone in at start seconds (grows the buffer if it runs past the end).
    void AddTone(float start, const Tone& tone);
    // White noise through a one-pole low-pass at cutoffHz (0: unfiltered).
    void AddNoise(float start, float duration, float volume, const Envelope& env, float cutoffHz = 0.f,
                  uint32_t seed = 1);
    // A drum hit at start seconds.
    void AddDrum(float start, Drum drum, float volume = 0.6f);
    // Mixes notes in: step seconds = 60 / bpm * beatsPerStep.
    void AddSequence(float start, float bpm, float beatsPerStep, const std::vector<Note>& notes,
                     const Instrument& instrument);
    // A drum pattern: one character per step, 'k' kick, 's' snare, 'h' hi-hat,
    // 'c' clap, anything else silence; repeated `repeats` times.
    void AddDrumPattern(float start, float bpm, float beatsPerStep, std::string_view pattern, int repeats = 1,
                        float volume = 0.5f);
    // Mixes another buffer in at start seconds, times gain.
    void Mix(const Buffer& other, float start, float gain = 1.f);

    // Scales so the loudest sample has this magnitude (nothing for silence).
    void Normalize(float peak = 0.9f);
    // Soft-clips every sample into -1..1 (tanh), for busy mixes.
    void SoftClip();
    // Short fades at both ends so a cut does not click.
    void FadeEdges(float seconds = 0.005f);
    // Makes a seamless loop of the first loopFrames frames: whatever rings on
    // past them (the last notes' release) is added onto the start, where it
    // would sound when the loop comes round, and the rest is cut. A score
    // that repeats within loopFrames then joins with no dip and no click.
    void FoldIntoLoop(int loopFrames);
    // Peak magnitude.
    float Peak() const;

    // A clip of these samples (copied).
    AudioClipHandle ToClip(const std::string& name) const;

private:
    void EnsureFrames(int frames);
    int channels_;
    int sampleRate_;
    std::vector<float> samples_;
};

// Value of a waveform at phase (in periods, any real number).
float Oscillator(Wave wave, double phase, float duty = 0.5f);

}  // namespace vt::synth
