// The game's sounds as the mixer plays them: a busy moment of music and
// cues never reaches full scale, and every music track loops with no dip
// and no click where its end meets its start.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/sounds/audio_prefab.h"
#include "engine/audio/mix.h"
#include "game/menu/AudioManage.h"

namespace vt::content {
namespace {

constexpr int kCues = 12;  // SoundClips(): the twelve cues, then the tracks
constexpr int kPickUpCoin = 0, kCatch = 3, kEarnMoney = 8, kStart = 9;

mix::Channel Playing(const AudioClipHandle& clip, float gain, size_t from = 0, bool loop = false) {
    mix::Channel c;
    c.samples = clip->samples().data();
    c.frames = static_cast<size_t>(clip->frames());
    c.position = from;
    c.gain = gain;
    c.loop = loop;
    return c;
}

// Music at its level's volume with the start cue, a catch, a coin and the
// coin count-up all sounding at once, as the first seconds of a match can:
// no sample at full scale, and no flat tops (runs of samples pinned at the
// limiter's ceiling) either.
TEST(SoundMix, ABusyStretchOfMusicAndCuesNeverReachesFullScale) {
    const std::vector<AudioClipHandle> clips = SoundClips();
    ASSERT_EQ(clips.size(), static_cast<size_t>(kCues + 7));
    for (int track = 0; track < 7; ++track) {
        const AudioClipHandle& music = clips[static_cast<size_t>(kCues + track)];
        // From the loudest stretch of the track, so the cues land on its peak.
        const std::vector<float>& m = music->samples();
        const size_t loudest = static_cast<size_t>(
            std::max_element(m.begin(), m.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
            m.begin());
        const size_t from = loudest > 2000 ? loudest - 2000 : 0;
        std::vector<mix::Channel> channels = {
            Playing(music, AudioManage::kBGMVolume[track], from, true),
            Playing(clips[kStart], AudioManage::kCueVolume[kStart]),
            Playing(clips[kCatch], AudioManage::kCueVolume[kCatch]),
            Playing(clips[kPickUpCoin], AudioManage::kCueVolume[kPickUpCoin]),
            Playing(clips[kEarnMoney], AudioManage::kCueVolume[kEarnMoney]),
        };
        for (size_t c = 1; c < channels.size(); ++c) {
            float cuePeak = 0.f;
            for (size_t f = 0; f < channels[c].frames; ++f) cuePeak = std::max(cuePeak, std::fabs(channels[c].samples[f]) * channels[c].gain);
            EXPECT_LT(cuePeak, 0.7f) << "cue " << c;
        }
        std::vector<float> block(512);
        mix::Limiter limiter;  // as the device mixes
        float peak = 0.f;
        int pinned = 0, longestPinned = 0;
        for (int b = 0; b < 44100 * 2 / 512; ++b) {
            mix::MixInto(channels, block, limiter);
            for (float v : block) {
                const float a = std::fabs(v);
                peak = std::max(peak, a);
                pinned = a >= mix::kLimiterCeiling - 0.005f ? pinned + 1 : 0;
                longestPinned = std::max(longestPinned, pinned);
            }
        }
        EXPECT_LT(peak, 1.f) << music->name;
        // Headroom before the limiter: the music alone sits well under the
        // cues, and no cue alone comes near the knee.
        float musicPeak = 0.f;
        for (float v : m) musicPeak = std::max(musicPeak, std::fabs(v) * AudioManage::kBGMVolume[track]);
        EXPECT_LT(musicPeak, 0.4f) << music->name;
        EXPECT_LT(longestPinned, 3) << music->name << ": flat tops at the ceiling";
    }
}

float Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

float LargestStep(const std::vector<float>& s) {
    float d = 0.f;
    for (size_t i = 1; i < s.size(); ++i) d = std::max(d, std::fabs(s[i] - s[i - 1]));
    return d;
}

// The score repeats every two bars and a track is eight, so the join (its
// last moments, then its first) must sound like the seam two bars in: as
// loud (no fade out and in) and with no larger step (no click).
TEST(SoundMix, EveryMusicTrackLoopsWithoutADipOrAClick) {
    const std::vector<AudioClipHandle> clips = SoundClips();
    for (size_t i = kCues; i < clips.size(); ++i) {
        const std::vector<float>& s = clips[i]->samples();
        const size_t n = s.size(), w = 661;  // 15 ms either side
        ASSERT_GT(n, 8 * w) << clips[i]->name;
        std::vector<float> join(s.end() - static_cast<long>(w), s.end());
        join.insert(join.end(), s.begin(), s.begin() + static_cast<long>(w));
        const size_t seam = n / 4;
        const std::vector<float> inner(s.begin() + static_cast<long>(seam - w), s.begin() + static_cast<long>(seam + w));
        EXPECT_GT(Rms(join), 0.9f * Rms(inner)) << clips[i]->name << ": a dip at the loop, " << Rms(join) << " against " << Rms(inner);
        EXPECT_LE(std::fabs(s.front() - s.back()), 1.25f * LargestStep(inner) + 1e-3f)
            << clips[i]->name << ": a click at the loop";
        EXPECT_LE(LargestStep(join), 1.25f * LargestStep(inner) + 1e-3f) << clips[i]->name;
    }
}

}  // namespace
}  // namespace vt::content
