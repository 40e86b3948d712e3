// The mixer's own arithmetic, on small arrays and no device: channels sum
// with their gains and are limited below full scale, loops wrap and one-shots end on the exact
// frame, a paused channel holds its place, and clips in another layout are
// converted to mono at the mix rate, clamped, at their own length.

#include "engine/audio/mix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/audio/clip_format.h"

namespace vt::mix {
namespace {

// The channel borrows the vector's storage through a raw pointer, so the vector must outlive the
// channel and must not reallocate while the channel is in use.
Channel On(const std::vector<float>& samples, float gain = 1.f) {
    Channel c;
    c.samples = samples.data();
    c.frames = samples.size();
    c.gain = gain;
    return c;
}

// Fills pcm and leaves samples at its default, which is how a channel says that its source is
// 16-bit. The vector is borrowed here too.
Channel On16(const std::vector<int16_t>& pcm, float gain = 1.f) {
    Channel c;
    c.pcm = pcm.data();
    c.frames = pcm.size();
    c.gain = gain;
    return c;
}

// Takes the channels by mutable reference because MixInto moves their positions on and drops the
// source of those that end. Calling this again with the same vector therefore continues where the
// last buffer stopped.
std::vector<float> Mixed(std::vector<Channel>& channels, size_t frames) {
    // The nonzero fill shows that MixInto overwrites: if it added to the old contents or skipped a
    // frame, even an empty channel list would not come out as zeros.
    std::vector<float> out(frames, 7.f);  // whatever the device's buffer held before
    MixInto(channels, out);
    return out;
}

// The size check guards the indexing in the loop. A failed ASSERT leaves only this helper, so the
// calling test goes on to its next check.
void ExpectSamples(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    // Within 16-bit quantisation (1/65534); float channels come out exact.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-5f) << what << ", frame " << i;
}

TEST(MixTest, TheOutputIsTheSumOfChannelsTimesGainLimitedBelowOne) {
    const std::vector<float> ramp{0.2f, 0.4f, -0.6f, 0.8f};
    const std::vector<float> flat{0.5f, 0.5f, 0.5f, 0.5f};
    const std::vector<float> wobble{0.25f, -0.25f, 0.25f, -0.25f};
    const std::vector<float> loud{0.9f, -0.9f, 0.9f, 0.1f};
    struct Case {
        const char* what;
        std::vector<Channel> channels;
        std::vector<float> out;
    };
    Channel paused = On(flat);
    paused.paused = true;
    const std::vector<int16_t> pcm = ToPcm16(ramp);
    std::vector<Case> cases = {
        {"no channel is silence", {}, {0, 0, 0, 0}},
        {"one channel times its gain", {On(ramp, 0.5f)}, {0.1f, 0.2f, -0.3f, 0.4f}},
        {"two channels add", {On(flat), On(wobble)}, {0.75f, 0.25f, 0.75f, 0.25f}},
        {"a sum past one is held at the limiter's ceiling both ways", {On(loud), On(loud)},
         {kLimiterCeiling, -kLimiterCeiling, kLimiterCeiling, 0.2f}},
        {"16-bit samples mix as the floats they were", {On16(pcm, 0.5f), On(flat)}, {0.6f, 0.7f, 0.2f, 0.9f}},
        {"muted and paused channels add nothing",
         {On(ramp, 0.f), paused, On(wobble, 0.4f)},
         {0.1f, -0.1f, 0.1f, -0.1f}},
    };
    for (Case& c : cases) ExpectSamples(Mixed(c.channels, 4), c.out, c.what);
}

TEST(MixTest, TheLimiterPassesQuietSamplesAndBendsLoudOnesSmoothlyBelowFullScale) {
    // Unchanged up to the knee, odd, never down as the input goes up, and
    // never at full scale however loud (or infinite) the sum.
    for (float v : {0.f, 0.3f, -0.5f, kLimiterKnee, -kLimiterKnee}) EXPECT_EQ(Limit(v), v) << v;
    float last = 0.f;
    for (float v = 0.f; v < 8.f; v += 0.001f) {
        const float y = Limit(v);
        ASSERT_GE(y, last) << v;
        ASSERT_LT(y, 1.f) << v;
        ASSERT_EQ(Limit(-v), -y) << v;
        last = y;
    }
    // No kink at the knee: the first step above it rises as steeply as below.
    const float d = 1e-3f;
    EXPECT_NEAR((Limit(kLimiterKnee + d) - Limit(kLimiterKnee)) / d, 1.f, 0.02f);
    EXPECT_LE(Limit(std::numeric_limits<float>::infinity()), kLimiterCeiling);
    EXPECT_EQ(Limit(std::numeric_limits<float>::quiet_NaN()), 0.f);
}

TEST(MixTest, TheDevicesLimiterTurnsALoudStretchDownAndComesBackAfterIt) {
    // Two full-scale squares at once for 0.2 s, then a quiet tone.
    const size_t loudFrames = kRate / 5, quietFrames = kRate;
    std::vector<float> square(loudFrames + quietFrames, 0.f);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 50) % 2 ? 1.f : -1.f;
    std::vector<float> quiet(square.size(), 0.f);
    for (size_t i = loudFrames; i < quiet.size(); ++i) quiet[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    std::vector<float> loud(loudFrames + quietFrames, 0.f);
    std::copy(square.begin(), square.begin() + static_cast<long>(loudFrames), loud.begin());
    std::vector<Channel> channels = {On(loud), On(loud), On(quiet)};
    Limiter limiter;
    std::vector<float> out, block(256);
    while (out.size() < loud.size()) {
        MixInto(channels, block, limiter);
        out.insert(out.end(), block.begin(), block.end());
    }
    // Held at the knee, its shape kept (the square's plateaus, not the ceiling).
    for (size_t i = 0; i < loudFrames; ++i) ASSERT_NEAR(std::fabs(out[i]), kLimiterKnee, 1e-3f) << i;
    // Half a second after, the quiet tone is back at its own level.
    EXPECT_GT(limiter.gain, 0.99f);
    const size_t late = loudFrames + kRate / 2;
    for (size_t i = late; i < late + 200; ++i) EXPECT_NEAR(out[i], quiet[i], 0.01f) << i;
    // Nothing finite or not gets through as full scale.
    std::vector<float> wild = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 50.f};
    std::vector<Channel> odd = {On(wild)};
    std::vector<float> o(3);
    MixInto(odd, o, limiter);
    for (float v : o) EXPECT_TRUE(std::fabs(v) < 1.f) << v;
}

TEST(MixTest, ALoopWrapsAroundExactlyAndAOneShotEndsOnItsLastFrame) {
    const std::vector<float> clip{0.1f, 0.2f, 0.3f};
    struct Case {
        const char* what;
        size_t frames;  // of clip
        bool loop;
        // Frame of the clip at which the channel stands before the mix; it may lie past the end.
        size_t from;
        std::vector<float> out;
        // Whether the channel still has its source afterwards, which is how the mixer reports that
        // it has not ended.
        bool playing;
        size_t position;  // when still playing
    };
    // A position that reaches the end of a loop is stored as 0, not as the clip's length. Eight
    // frames of a three-frame loop end at 8 mod 3 = 2, and three frames from position 2 end at 5
    // mod 3 = 2. A one-shot that uses up its last frame ends in that same buffer, without waiting
    // for the next one.
    const Case cases[] = {
        {"a loop wraps, twice", 3, true, 0, {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f, 0.2f}, true, 2},
        {"a loop from its middle", 3, true, 2, {0.3f, 0.1f, 0.2f}, true, 2},
        {"a loop ending with the buffer starts over", 3, true, 0, {0.1f, 0.2f, 0.3f}, true, 0},
        {"a loop of one frame", 1, true, 0, {0.1f, 0.1f, 0.1f}, true, 0},
        {"a one-shot then silence", 3, false, 0, {0.1f, 0.2f, 0.3f, 0.f, 0.f}, false, 0},
        {"a one-shot ending with the buffer ends in it", 3, false, 1, {0.2f, 0.3f}, false, 0},
        {"a one-shot goes on in the next buffer", 3, false, 0, {0.1f, 0.2f}, true, 2},
        {"a loop of no frames is silent and ends", 0, true, 0, {0.f, 0.f}, false, 0},
        {"a place past the end ends", 3, true, 9, {0.f, 0.f}, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<Channel> channels{On(clip)};
        // Overrides the length that On took from the vector. With 0 the samples pointer is still
        // set, so finding it null afterwards proves that the mixer ended the channel.
        channels[0].frames = c.frames;
        channels[0].loop = c.loop;
        channels[0].position = c.from;
        ExpectSamples(Mixed(channels, c.out.size()), c.out, c.what);
        EXPECT_EQ(channels[0].samples != nullptr, c.playing) << c.what;
        if (c.playing) {
            EXPECT_EQ(channels[0].position, c.position) << c.what;
        }
    }
}

TEST(MixTest, APausedChannelHoldsItsPlaceAndResumesFromIt) {
    const std::vector<float> clip{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    // Sixteen frames outlast the seven mixed below, so the bed is heard throughout and shows that
    // pausing one channel does not stop another.
    const std::vector<float> bed(16, 0.05f);
    std::vector<Channel> channels{On(clip), On(bed)};
    ExpectSamples(Mixed(channels, 2), {0.15f, 0.25f}, "before the pause");
    channels[0].paused = true;
    ExpectSamples(Mixed(channels, 3), {0.05f, 0.05f, 0.05f}, "paused: only the other channel");
    EXPECT_EQ(channels[0].position, 2u);
    EXPECT_NE(channels[0].samples, nullptr) << "a paused one-shot is still playing";
    channels[0].paused = false;
    // Frames 2 and 3 of the clip over the bed: 0.3 + 0.05 and 0.4 + 0.05. Had the position moved
    // during the three paused frames, this would start at 0.6 + 0.05.
    ExpectSamples(Mixed(channels, 2), {0.35f, 0.45f}, "resumed where it was");
}

TEST(ClipFormatTest, OnlyMonoAtTheMixRateWithinOnePlaysAsIs) {
    // Comparisons with NaN are false, so a range check that only looks for values above 1 or below
    // -1 would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> samples;
        int channels;
        int rate;
        bool asIs;
    } cases[] = {
        {{-1.f, 0.f, 1.f}, 1, 44100, true},  {{0.f, 1.0001f}, 1, 44100, false}, {{0.f, nan}, 1, 44100, false},
        {{0.5f, 0.5f}, 2, 44100, false},     {{0.5f, 0.5f}, 1, 22050, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixesAsIs(c.samples, c.channels, c.rate), c.asIs) << c.channels << " ch, " << c.rate << " Hz";
}

TEST(ClipFormatTest, AConvertedCopyIsMonoAtTheMixRateClampedAndAsLongAsTheClip) {
    struct Case {
        const char* what;
        int channels;
        int rate;
        // Stereo input is interleaved, left then right. The stereo rows expect the mean of the
        // two, such as (0.9 - 0.1) / 2 = 0.4.
        float left, right;  // a constant signal, right only in stereo
        float heard;        // the mono copy away from its edges
    } cases[] = {
        {"mono past one", 1, 44100, 1.5f, 0, 1.f},
        {"stereo, averaged", 2, 44100, 0.8f, 0.2f, 0.5f},
        {"mono at half the rate", 1, 22050, 0.5f, 0, 0.5f},
        {"stereo at half the rate", 2, 22050, 0.9f, -0.1f, 0.4f},
        {"mono at 48 kHz, past minus one", 1, 48000, -2.f, 0, -1.f},
        {"mono at 8 kHz", 1, 8000, 0.3f, 0, 0.3f},
    };
    for (const Case& c : cases) {
        // Multiplying before dividing keeps the count exact in integers: 22050 Hz gives 6615
        // frames, which must become 13230 at the mix rate.
        const int frames = c.rate * 3 / 10;  // 0.3 s
        std::vector<float> samples;
        for (int i = 0; i < frames; ++i) {
            samples.push_back(c.left);
            if (c.channels == 2) samples.push_back(c.right);
        }
        const std::vector<float> copy = ToMixFormat(samples, c.channels, c.rate);
        // Stops the test on a wrong length, because the checks below index from the end of the
        // copy.
        ASSERT_EQ(copy.size(), static_cast<size_t>(kRate * 3 / 10)) << c.what;
        for (float v : copy) ASSERT_TRUE(v >= -1.f && v <= 1.f) << c.what << ": " << v;
        // The middle is far from both ends, where the jump between silence and signal disturbs a
        // resampled constant.
        EXPECT_NEAR(copy[copy.size() / 2], c.heard, 0.01f) << c.what;
        // The resampler holds the last frames back; they must come out.
        EXPECT_NEAR(copy[copy.size() - 40], c.heard, 0.01f) << c.what << ": the tail";
    }
}

TEST(ClipFormatTest, ConversionClampsWhatTheResamplerRingsAndSilencesWhatIsNotANumber) {
    // Full-scale square waves ring past one when resampled.
    std::vector<float> square(22050);
    // The sign flips every 25 samples, starting at -1, so the wave has a sharp edge for the filter
    // to overshoot at each flip.
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 25) % 2 ? 1.f : -1.f;
    const std::vector<float> up = ToMixFormat(square, 1, 22050);
    EXPECT_EQ(up.size(), 44100u);
    for (float v : up) ASSERT_TRUE(v >= -1.f && v <= 1.f) << v;

    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> odd{std::numeric_limits<float>::quiet_NaN(), inf, -inf, -3.f, 0.25f};
    // Mono at the mix rate needs no resampling, so each input can be matched to its own output
    // frame. Infinities become silence rather than full scale, while the finite -3 is clamped to
    // -1.
    ExpectSamples(ToMixFormat(odd, 1, 44100), {0.f, 0.f, 0.f, -1.f, 0.25f}, "mono at the mix rate");
}

TEST(ClipFormatTest, NothingPlaysForALayoutNoDeviceTakes) {
    const std::vector<float> some(300, 0.5f);
    struct Case {
        int channels;
        int rate;
    } cases[] = {{3, 44100}, {0, 44100}, {1, 100}, {2, 0}, {1, -44100}, {1, 1000000}};
    // Channel counts of 3 and 0 are refused, and so are rates that are zero, negative, very low or
    // very high. The result is an empty vector, not an error.
    for (const Case& c : cases)
        EXPECT_TRUE(ToMixFormat(some, c.channels, c.rate).empty()) << c.channels << " ch, " << c.rate << " Hz";
    EXPECT_TRUE(ToMixFormat({}, 2, 22050).empty());
    // Three samples in stereo are one whole frame and half of another; only the whole one is kept.
    EXPECT_EQ(ToMixFormat(std::vector<float>(3, 0.1f), 2, 44100).size(), 1u) << "a torn last frame goes";
}

}  // namespace
}  // namespace vt::mix
