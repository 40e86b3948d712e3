// The audio object: music volumes by track, the two mute switches, the cues
// and vibration.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "content/sounds/audio_prefab.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/menu/AudioManage.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// Builds the audio object from its prefab on a headless audio module and watches its sources while
// the stored switches change. Mute settings live in Prefs: a test writes the value, then calls the
// matching switch method, which reads it and sets the volumes. The vibration setting is read at
// the moment of use instead. Music is picked at random, so the expected volume is looked up from
// the clip now playing.
class AudioObject : public ::testing::Test {
protected:
    AudioObject() {
        engine.EmplaceModule<HeadlessAudio>(engine);
        engine.EmplaceModule<Vibration>(false);
        // The prefab has to be registered before Make can instantiate it by path.
        content::RegisterAudioPrefab(engine);
    }
    AudioManage* Make() {
        GameObject* o = engine.Instantiate(profile::kAudioManagePath);
        engine.Frame(1.f / 60.f);  // its first frame applies the switches and starts music
        return o->GetComponent<AudioManage>();
    }
    AudioSource* Cue(AudioManage* a, int i) { return a->CueSources()[i]->get(); }
    // Finds the current clip's index in BGM and returns that track's set volume. The negative
    // results, -1 for a track past the seventh and -2 for a clip not in the list, match no real
    // volume, so a comparison with them fails.
    float TrackVolume(AudioManage* a) {
        for (size_t i = 0; i < a->BGM.size(); ++i)
            if (a->BGM[i] == a->BGMSource->clip) return i < 7 ? AudioManage::kBGMVolume[i] : -1.f;
        return -2.f;
    }
    Engine engine;
};

TEST_F(AudioObject, HasSevenTracksAndTwelveCuesAndPlaysMusicAtTheTracksVolume) {
    AudioManage* a = Make();
    EXPECT_GE(a->BGM.size(), 7u);
    for (int i = 0; i < 12; ++i) {
        ASSERT_NE(Cue(a, i), nullptr) << i;
        // Stops the test here, because the next line dereferences the clip.
        ASSERT_TRUE(Cue(a, i)->clip) << i;
        EXPECT_GT(Cue(a, i)->clip->length(), 0.02f) << i;
        EXPECT_FLOAT_EQ(Cue(a, i)->volume, AudioManage::kCueVolume[i]) << i;
    }
    EXPECT_TRUE(a->BGMSource->isPlaying());
    EXPECT_FLOAT_EQ(a->BGMSource->volume, TrackVolume(a));
}

TEST_F(AudioObject, NothingIsSynthesizedUntilSomethingSoundsAndTheWarmUpMakesTheMenusClips) {
    // The clips live as long as the process: what this test looks at is only
    // there in a fresh one (ctest runs each test alone).
    const auto& clips = content::SoundClips();
    if (std::any_of(clips.begin(), clips.end(), [](const auto& c) { return c->ready(); }))
        GTEST_SKIP() << "an earlier test in this process made the clips";
    AudioManage* a = Make();
    a->PlayCatchAudio();
    // Headless: the twin plays by length alone, so no samples are made.
    for (const auto& clip : content::SoundClips()) EXPECT_FALSE(clip->ready()) << clip->name;
    // Noted while the clip has no samples, to show at the end that making them does not change the
    // reported length.
    const float before = a->BGM[0]->length();
    { content::SoundWarmUp warmUp; }  // stops early: clips may be left unmade
    {
        content::SoundWarmUp warmUp;
        const auto warm = content::WarmUpClips();
        auto allMade = [&] { return std::all_of(warm.begin(), warm.end(), [](const auto& c) { return c->ready(); }); };
        // Polls for at most about 10 s (2000 waits of 5 ms), so a stalled warm-up fails the test
        // instead of hanging it.
        for (int i = 0; i < 2000 && !allMade(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(allMade());
    }
    EXPECT_EQ(content::WarmUpClips().back(), a->BGM[0]) << "the menu's track is warmed";
    // A level's track waits until a level plays it.
    for (size_t i = 1; i < a->BGM.size(); ++i) EXPECT_FALSE(a->BGM[i]->ready()) << a->BGM[i]->name;
    for (const auto& clip : content::SoundClips()) {
        // Asking for the samples makes any clip the warm-up left out, so this loop must come after
        // the checks that the level tracks are not ready.
        const std::vector<float>& samples = clip->samples();
        EXPECT_EQ(samples.size(), static_cast<size_t>(clip->frames())) << clip->name;
        float peak = 0.f;
        for (float v : samples) peak = std::max(peak, std::fabs(v));
        // A clip of the right size could still be silent; the peak rules that out.
        EXPECT_GT(peak, 0.1f) << clip->name;
    }
    EXPECT_EQ(a->BGM[0]->length(), before);
}

TEST_F(AudioObject, MutedMusicStaysSilentAcrossTracksAndUnmutingRestoresTheTrack) {
    // Set before Make, so that the object's first frame already starts the music muted.
    Prefs::Of(engine).SetInt(profile::kIsMusicMute, 1);
    AudioManage* a = Make();
    EXPECT_EQ(a->BGMSource->volume, 0.f);
    // Repeated because the track is random, and starting any of them would bring its own volume
    // with it.
    for (int i = 0; i < 10; ++i) {
        a->StopBGM();
        a->PlayRandomBGM();
        EXPECT_EQ(a->BGMSource->volume, 0.f);
    }
    Prefs::Of(engine).SetInt(profile::kIsMusicMute, 0);
    a->MusicMuteSwitch();
    // The volume must be that of the track playing now, not of the one chosen before the mute.
    EXPECT_FLOAT_EQ(a->BGMSource->volume, TrackVolume(a));
}

TEST_F(AudioObject, MutingEffectsSilencesEveryCueAndLeavesTheMusic) {
    AudioManage* a = Make();
    const float music = a->BGMSource->volume;
    Prefs::Of(engine).SetInt(profile::kIsAudioMute, 1);
    a->AudioMuteSwitch();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Cue(a, i)->volume, 0.f) << i;
    EXPECT_EQ(a->BGMSource->volume, music);
    Prefs::Of(engine).SetInt(profile::kIsAudioMute, 0);
    a->AudioMuteSwitch();
    EXPECT_FLOAT_EQ(Cue(a, 0)->volume, 0.2f);
}

TEST_F(AudioObject, CuesRestartTheirSource) {
    AudioManage* a = Make();
    // Measured as a difference, so plays before this point do not matter; two calls without a
    // frame between them must still count as two starts.
    const uint64_t before = a->catchSource->playCount();
    a->PlayCatchAudio();
    a->PlayCatchAudio();
    EXPECT_EQ(a->catchSource->playCount(), before + 2);
    EXPECT_TRUE(a->catchSource->isPlaying());
}

TEST_F(AudioObject, VibrationFollowsTheSwitch) {
    AudioManage* a = Make();
    Vibration& v = *Vibration::Of(engine);
    a->DoVibration();
    EXPECT_EQ(v.count(), 1u);
    Prefs::Of(engine).SetInt(profile::kIsVibrationOff, 1);
    a->DoVibration();
    // The switch sound vibrates as well, so it has to obey the same setting. The count stays at 1
    // here and reaches 2 once vibration is back on.
    a->PlaySwitchAudio();
    EXPECT_EQ(v.count(), 1u);
    Prefs::Of(engine).SetInt(profile::kIsVibrationOff, 0);
    a->PlaySwitchAudio();
    EXPECT_EQ(v.count(), 2u);
}

TEST_F(AudioObject, GlobalPauseHoldsTheMusicAndResumesIt) {
    AudioManage* a = Make();
    AudioManage::PauseAudio();
    EXPECT_TRUE(Audio::Of(engine)->paused());
    const float at = a->BGMSource->time();
    // Half a second of frames: enough for the playback time to move clearly if the pause did not
    // hold it.
    for (int i = 0; i < 30; ++i) engine.Frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(a->BGMSource->time(), at);
    AudioManage::ContinueAudio();
    for (int i = 0; i < 30; ++i) engine.Frame(1.f / 60.f);
    EXPECT_GT(a->BGMSource->time(), at);
}

}  // namespace
}  // namespace vt
