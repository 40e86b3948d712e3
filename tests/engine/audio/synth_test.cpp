// The synthesiser: notes by name, envelopes, pitch, sequences and buffers.

#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vt::synth {
namespace {

// Upward zero crossings per second over [from, to) seconds of channel 0.
double Frequency(const Buffer& b, float from, float to) {
    // Seconds become frame numbers by truncation. The loop starts at a + 1 so that frame i - 1
    // stays inside the window. Nothing clamps the end here, so callers must keep the window within
    // the buffer.
    const int a = static_cast<int>(from * b.sampleRate()), e = static_cast<int>(to * b.sampleRate());
    int crossings = 0;
    for (int i = a + 1; i < e; ++i) {
        // Samples are interleaved, so frame times channel count lands on channel 0.
        const float p = b.samples()[static_cast<size_t>(i - 1) * b.channels()];
        const float q = b.samples()[static_cast<size_t>(i) * b.channels()];
        // Testing below zero, then at or above it, counts a cycle once even when a sample is
        // exactly zero, because the next pair then starts from a value that is not negative.
        if (p < 0.f && q >= 0.f) ++crossings;
    }
    // Crossings are whole, so the result moves in steps of one over the window: 1.25 Hz for 0.8 s,
    // 3.3 Hz for 0.3 s. Tolerances below have to be wider than that.
    return crossings / (to - from);
}

// RMS of channel 0 over [from, to) seconds.
double Rms(const Buffer& b, float from, float to) {
    const int a = static_cast<int>(from * b.sampleRate()), e = std::min(b.frames(), static_cast<int>(to * b.sampleRate()));
    double sum = 0;
    for (int i = a; i < e; ++i) {
        const float v = b.samples()[static_cast<size_t>(i) * b.channels()];
        sum += v * v;
    }
    // An empty window reads as silence instead of dividing by zero.
    return e > a ? std::sqrt(sum / (e - a)) : 0.0;
}

TEST(SynthTest, NoteNamesAndFrequencies) {
    // The number is 12 * (octave + 1) plus the semitone: Bb5 is 72 + 10 = 82. G#9 would be 128,
    // one past the top of the range, so it gives -1 like the malformed names.
    struct Case { const char* name; int midi; } cases[] = {
        {"C4", 60}, {"A4", 69}, {"F#3", 54}, {"Bb5", 82}, {"c-1", 0}, {"G9", 127},
        {"H2", -1}, {"C", -1}, {"A#", -1}, {"Cx4", -1}, {"G#9", -1}, {"", -1}, {"C44", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteNumber(c.name), c.midi) << c.name;
    EXPECT_FLOAT_EQ(MidiToHz(69), 440.f);
    EXPECT_NEAR(MidiToHz(60), 261.63f, 0.01f);
}

TEST(SynthTest, ParseNotesHoldsRestsAndLengths) {
    // The bar line takes no step, but the unknown word does: G4:3 fills steps 4 to 6, junk uses up
    // 7, and A4 starts at 8.
    const std::vector<Note> n = ParseNotes("C4 - E4 . | G4:3 junk A4");
    ASSERT_EQ(n.size(), 4u);
    struct Want { float step, steps; int midi; } want[] = {{0, 2, 60}, {2, 1, 64}, {4, 3, 67}, {8, 1, 69}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(n[i].step, want[i].step) << i;
        EXPECT_EQ(n[i].steps, want[i].steps) << i;
        EXPECT_EQ(n[i].midi, want[i].midi) << i;
    }
    EXPECT_TRUE(ParseNotes("").empty());
    // A hold with no note before it has nothing to lengthen.
    EXPECT_TRUE(ParseNotes("- - .").empty());
}

TEST(SynthTest, EnvelopeRisesDecaysHoldsAndReleases) {
    const Envelope e{0.1f, 0.1f, 0.5f, 0.2f};
    struct Case { float t; float want; } cases[] = {
        {-1.f, 0.f}, {0.f, 0.f}, {0.05f, 0.5f}, {0.1f, 1.f}, {0.15f, 0.75f}, {0.3f, 0.5f},
        {0.5f, 0.5f}, {0.6f, 0.25f}, {0.7f, 0.f}, {5.f, 0.f},
    };
    for (const auto& c : cases) EXPECT_NEAR(e.At(c.t, 0.5f), c.want, 1e-4f) << c.t;
    // Released during the attack: falls from where it got to.
    EXPECT_NEAR(e.At(0.15f, 0.05f), 0.25f, 1e-4f);
    // The 0.5 s hold plus the 0.2 s release.
    EXPECT_FLOAT_EQ(e.Length(0.5f), 0.7f);
}

TEST(SynthTest, TonesHaveTheirPitchAndSweepsGlide) {
    for (Wave w : {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw}) {
        Buffer b(1.f);
        Tone t;
        t.wave = w;
        t.frequency = 440.f;
        t.duration = 1.f;
        // A flat envelope keeps the level constant, so the peak can be compared with the volume
        // alone.
        t.envelope = {0.f, 0.f, 1.f, 0.f};
        b.AddTone(0.f, t);
        EXPECT_NEAR(Frequency(b, 0.1f, 0.9f), 440.0, 3.0) << static_cast<int>(w);
        EXPECT_LE(b.Peak(), t.volume + 1e-4f);
    }
    Buffer s(1.f);
    Tone sweep;
    sweep.frequency = 200.f;
    sweep.frequencyEnd = 800.f;
    sweep.duration = 1.f;
    s.AddTone(0.f, sweep);
    // A linear glide would average 260 Hz over the first fifth and 740 Hz over the last; the
    // bounds leave room for a curved one.
    EXPECT_LT(Frequency(s, 0.f, 0.2f), 300.0);
    EXPECT_GT(Frequency(s, 0.8f, 1.f), 600.0);
}

TEST(SynthTest, SequencesPlaceNotesOnTheirSteps) {
    // 120 bpm, half a beat per step: 0.25 s per step.
    Buffer b(2.f);
    Instrument in;
    in.wave = Wave::Sine;
    in.envelope = {0.005f, 0.f, 1.f, 0.01f};
    in.gate = 0.8f;
    b.AddSequence(0.f, 120.f, 0.5f, ParseNotes("A4 . . C5:2"), in);
    EXPECT_GT(Rms(b, 0.02f, 0.18f), 0.1);    // first note
    EXPECT_LT(Rms(b, 0.3f, 0.7f), 0.01);     // rests
    EXPECT_GT(Rms(b, 0.8f, 1.1f), 0.1);      // the two-step note
    // C5 starts on step 3, at 0.75 s, so the window lies inside it. The tolerance is wide for the
    // short window, yet still tells C5 (523 Hz) from B4 (494 Hz).
    EXPECT_NEAR(Frequency(b, 0.8f, 1.1f), MidiToHz(72), 12.0);
    EXPECT_LT(Rms(b, 1.3f, 2.f), 0.01);
}

// A loop's tail goes round onto its start: the buffer ends exactly at the
// loop, and what rang past it (even past twice its length) is added at
// the start, once per time round.
TEST(SynthTest, FoldingIntoALoopAddsTheTailOntoTheStart) {
    struct Case {
        const char* what;
        int channels;
        std::vector<float> samples;
        int loopFrames;
        std::vector<float> folded;
    };
    // Frame i lands on frame i % loopFrames: in the stereo case the third pair (3, 30) joins (1,
    // 10) to make (4, 40).
    const Case cases[] = {
        {"a tail shorter than the loop", 1, {1, 2, 3, 4, 5, 6}, 4, {6, 8, 3, 4}},
        {"a tail going round twice", 1, {1, 2, 3, 4, 5, 6, 7}, 3, {1 + 4 + 7, 2 + 5, 3 + 6}},
        {"stereo frames stay paired", 2, {1, 10, 2, 20, 3, 30}, 2, {4, 40, 2, 20}},
        {"a loop longer than the buffer pads with silence", 1, {1, 2}, 3, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        Buffer b(0.f, c.channels);
        b.samples() = c.samples;
        b.FoldIntoLoop(c.loopFrames);
        // Small whole numbers add exactly in float, so equality is fair here.
        EXPECT_EQ(b.samples(), c.folded) << c.what;
        EXPECT_EQ(b.frames(), c.loopFrames) << c.what;
    }
}

TEST(SynthTest, BuffersGrowMixNormalizeAndBecomeClips) {
    Buffer b(0.1f, 2);
    Tone t;
    t.duration = 0.5f;  // runs past the end: the buffer grows
    t.pan = -1.f;       // all left
    b.AddTone(0.f, t);
    EXPECT_GE(b.seconds(), 0.5f);
    EXPECT_GT(Rms(b, 0.1f, 0.4f), 0.1);
    double right = 0;
    for (int i = 0; i < b.frames(); ++i) right += std::fabs(b.samples()[static_cast<size_t>(i) * 2 + 1]);
    // The bound is on the sum over all frames, so only rounding-sized leakage passes.
    EXPECT_LT(right, 1e-3);

    b.AddDrumPattern(0.f, 120.f, 0.25f, "k.s.h.c.", 2);
    b.AddNoise(0.2f, 0.1f, 2.f, Envelope{}, 1000.f);
    // Each check has to follow its own step: Normalize resets the peak that SoftClip bounded, and
    // FadeEdges may lower it again.
    b.SoftClip();
    EXPECT_LE(b.Peak(), 1.f);
    b.Normalize(0.5f);
    EXPECT_NEAR(b.Peak(), 0.5f, 1e-5f);
    b.FadeEdges(0.01f);
    EXPECT_EQ(b.samples()[0], 0.f);

    Buffer mono(0.f);
    mono.Mix(b, 0.25f, 0.5f);
    EXPECT_NEAR(mono.seconds(), 0.25f + b.seconds(), 1e-3f);

    AudioClipHandle clip = b.ToClip("drums");
    EXPECT_EQ(clip->name, "drums");
    EXPECT_EQ(clip->channels, 2);
    EXPECT_NEAR(clip->length(), b.seconds(), 1e-4f);

    // Same calls, same samples.
    Buffer x(0.3f), y(0.3f);
    for (Buffer* z : {&x, &y}) {
        z->AddDrum(0.f, Drum::Snare);
        z->AddNoise(0.1f, 0.1f, 0.5f, Envelope{}, 0.f, 42);
    }
    // Equality is exact, so noise must not depend on state carried over from filling x to filling
    // y.
    EXPECT_EQ(x.samples(), y.samples());

    // Nonsense in, silence out, no crash.
    Buffer n(-3.f);
    Tone bad;
    bad.frequency = NAN;
    n.AddTone(0.f, bad);
    // At zero tempo, the seconds per beat would be a division by zero.
    n.AddSequence(0.f, 0.f, 1.f, ParseNotes("C4"), Instrument{});
    n.AddTone(NAN, Tone{});
    // Scaling a silent buffer by its peak would be 0 / 0, and the NaN would show in the loop
    // below.
    n.Normalize();
    for (float v : n.samples()) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace vt::synth
