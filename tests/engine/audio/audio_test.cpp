// Audio: sources play from the start and restart, the global pause holds
// every source, the headless twin counts, and a missing device is silent.

#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/synth.h"

namespace vt {
namespace {

AudioClipHandle Silence(const std::string& name, float seconds) {
    return std::make_shared<AudioClip>(name, std::vector<float>(static_cast<size_t>(seconds * 44100), 0.f));
}

class AudioTest : public ::testing::Test {
protected:
    AudioTest() : audio(engine.EmplaceModule<HeadlessAudio>(engine)) {}
    AudioSource* MakeSource(const std::string& name, AudioClipHandle clip) {
        auto* s = engine.CreateObject(name)->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
    // Advances real time in 1/60 s frames.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.f + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Frame(1.f / 60.f);
    }
    Engine engine;
    Audio& audio;
};

TEST_F(AudioTest, PlayStartsFromTheBeginningAndRestartsAPlayingSource) {
    AudioSource* s = MakeSource("cue", Silence("click", 1.f));
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Run(0.5f);
    EXPECT_NEAR(s->time(), 0.5f, 0.02f);
    s->Play();  // still playing: back to the start
    EXPECT_EQ(s->time(), 0.f);
    EXPECT_TRUE(s->isPlaying());
    Run(0.75f);
    EXPECT_TRUE(s->isPlaying());  // 0.75 s into the restarted play
    Run(0.35f);
    EXPECT_FALSE(s->isPlaying());  // a one-shot ends with its clip
    EXPECT_EQ(s->playCount(), 2u);
    EXPECT_EQ(audio.PlaysOfClip("click"), 2u);
}

TEST_F(AudioTest, LoopingMusicKeepsPlayingAndStopRewinds) {
    AudioSource* m = MakeSource("BGM", Silence("track0", 0.5f));
    m->loop = true;
    m->isMusic = true;
    m->Play();
    Run(1.3f);
    EXPECT_TRUE(m->isPlaying());
    EXPECT_NEAR(m->time(), 0.3f, 0.03f);
    m->Stop();
    EXPECT_FALSE(m->isPlaying());
    EXPECT_EQ(m->time(), 0.f);
    ASSERT_FALSE(audio.playLog().empty());
    EXPECT_TRUE(audio.playLog().back().music);
    EXPECT_EQ(audio.playLog().back().sourceObject, "BGM");
}

TEST_F(AudioTest, GlobalPauseHoldsEverySourceWhereItIsAndTimeScaleDoesNot) {
    AudioSource* music = MakeSource("BGM", Silence("track", 10.f));
    AudioSource* cue = MakeSource("cue", Silence("coin", 2.f));
    music->loop = true;
    music->Play();
    cue->Play();
    Run(0.5f);

    engine.time().SetTimeScale(0.f);  // a pause menu: sound goes on
    Run(0.5f);
    EXPECT_NEAR(music->time(), 1.f, 0.03f);

    audio.SetPaused(true);  // an advert opens
    EXPECT_TRUE(audio.paused());
    Run(3.f);
    EXPECT_NEAR(music->time(), 1.f, 0.03f);
    EXPECT_NEAR(cue->time(), 1.f, 0.03f);
    EXPECT_TRUE(cue->isPlaying());  // held, not over
    EXPECT_EQ(audio.playingCount(), 2);

    // A cue asked for during the pause waits at its start.
    AudioSource* late = MakeSource("late", Silence("win", 1.f));
    late->Play();
    Run(0.5f);
    EXPECT_EQ(late->time(), 0.f);

    audio.SetPaused(false);  // the advert closes
    Run(0.5f);
    EXPECT_NEAR(music->time(), 1.5f, 0.03f);
    EXPECT_NEAR(cue->time(), 1.5f, 0.03f);
    EXPECT_NEAR(late->time(), 0.5f, 0.03f);
}

TEST_F(AudioTest, ASourcePausedByItselfStaysPausedAfterTheGlobalResume) {
    AudioSource* music = MakeSource("BGM", Silence("track", 10.f));
    music->Play();
    Run(0.5f);
    music->Pause();
    audio.SetPaused(true);
    audio.SetPaused(false);
    Run(0.5f);
    EXPECT_NEAR(music->time(), 0.5f, 0.03f);
    music->UnPause();
    Run(0.5f);
    EXPECT_NEAR(music->time(), 1.f, 0.03f);
}

TEST_F(AudioTest, TheLogRecordsEffectiveVolumeAndIgnoresSourcesWithoutClips) {
    struct Case { float volume; bool mute; float master; float heard; } cases[] = {
        {0.2f, false, 1.f, 0.2f}, {0.8f, true, 1.f, 0.f}, {1.f, false, 0.5f, 0.5f}, {7.f, false, 1.f, 1.f},
        {-1.f, false, 1.f, 0.f},
    };
    AudioSource* s = MakeSource("cue", Silence("c", 0.1f));
    for (const auto& c : cases) {
        s->volume = c.volume;
        s->mute = c.mute;
        audio.SetMasterVolume(c.master);
        s->Play();
        EXPECT_FLOAT_EQ(audio.playLog().back().volume, c.heard) << c.volume << " " << c.mute << " " << c.master;
    }
    const uint64_t total = audio.totalPlays();
    AudioSource* empty = MakeSource("empty", nullptr);
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_EQ(audio.totalPlays(), total);
    EXPECT_EQ(empty->playCount(), 1u);  // asked for, though nothing sounded
}

TEST_F(AudioTest, DisabledOrDestroyedSourcesStopAndFreeTheirSlot) {
    AudioSource* a = MakeSource("a", Silence("x", 5.f));
    a->Play();
    a->gameObject().SetActive(false);
    EXPECT_FALSE(a->isPlaying());
    a->gameObject().SetActive(true);
    a->Play();
    engine.Destroy(&a->gameObject());
    Run(0.1f);
    EXPECT_EQ(audio.playingCount(), 0);
    // The freed slot serves a new source.
    AudioSource* b = MakeSource("b", Silence("y", 5.f));
    b->Play();
    EXPECT_EQ(audio.playingCount(), 1);
    // playOnAwake plays when enabled.
    engine.BeginBuild();
    AudioSource* c = engine.CreateObject("c")->AddComponent<AudioSource>();
    c->clip = Silence("z", 1.f);
    c->playOnAwake = true;
    engine.EndBuild();
    EXPECT_TRUE(c->isPlaying());
}

TEST(AudioModuleTest, SourcesWithoutAModuleDoNothing) {
    Engine engine;
    auto* s = engine.CreateObject("s")->AddComponent<AudioSource>();
    s->clip = Silence("x", 1.f);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
    s->Stop();
    s->Pause();
}

TEST(AudioModuleTest, HeadlessRunsSilentWithoutAWord) {
    Engine engine;
    testing::internal::CaptureStderr();
    Audio& a = CreateAudio(engine, /*headless=*/true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(a.audible());
    EXPECT_EQ(Audio::Of(engine), &a);
}

// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(AudioModuleTest, NoAudioDeviceMeansSilentPlayWithOneLineOnStderr) {
    ScopedEnv env("SDL_AUDIODRIVER", "no-such-driver");
    Engine engine;
    testing::internal::CaptureStderr();
    Audio& a = CreateAudio(engine, /*headless=*/false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(a.audible());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("running silent"), std::string::npos) << err;
    // The game goes on: sources play and count as ever.
    auto* s = engine.CreateObject("s")->AddComponent<AudioSource>();
    s->clip = Silence("x", 1.f);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
}

TEST(AudioModuleTest, TheMixerPlaysOnADeviceAndReportsTheEnd) {
    // SDL's dummy driver is a real device that plays into nothing, in real time.
    ScopedEnv env("SDL_AUDIODRIVER", "dummy");
    Engine engine;
    Audio& a = CreateAudio(engine, false);
    if (!a.audible()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    auto* s = engine.CreateObject("s")->AddComponent<AudioSource>();
    synth::Buffer b(0.05f);
    synth::Tone t;
    t.duration = 0.04f;
    b.AddTone(0.f, t);
    s->clip = b.ToClip("beep");
    s->Play();
    engine.Frame(0.f);
    EXPECT_TRUE(s->isPlaying());
    // Generous: the device drains the clip in about 0.05 s plus a buffer.
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.Frame(0.01f);
        ended = !s->isPlaying();
    }
    EXPECT_TRUE(ended);
    // Pause and resume a looping source on the device.
    s->loop = true;
    s->Play();
    a.SetPaused(true);
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.Frame(0.01f);
    }
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
    a.SetPaused(false);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioModuleTest, TheMixerPlaysAConvertedClipForTheClipsOwnLength) {
    ScopedEnv env("SDL_AUDIODRIVER", "dummy");
    Engine engine;
    Audio& a = CreateAudio(engine, false);
    if (!a.audible()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    // 0.4 s at 22.05 kHz, too loud: read as it is at the device's rate it
    // would be over in half the time. The dummy device plays no faster than
    // real time, so only a lower bound on the wall clock is safe.
    auto* s = engine.CreateObject("s")->AddComponent<AudioSource>();
    s->clip = std::make_shared<AudioClip>("slowRate", std::vector<float>(8820, 1.5f), 22050);
    const auto start = std::chrono::steady_clock::now();
    s->Play();
    for (int i = 0; i < 500 && s->isPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.Frame(0.005f);
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_GE(took, 0.3);
}

TEST(AudioClipTest, ADeferredClipKnowsItsLengthUpFrontAndIsMadeOnceToThatLength) {
    std::atomic<int> made{0};
    // Asks for 100 frames but renders 150: the clip stays 100 long.
    auto clip = std::make_shared<AudioClip>("later", 100, [&] {
        ++made;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::vector<float>(150, 0.25f);
    });
    EXPECT_FALSE(clip->ready());
    EXPECT_EQ(clip->frames(), 100);
    EXPECT_FLOAT_EQ(clip->length(), 100.f / 44100.f);
    EXPECT_EQ(made, 0);
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i) askers.emplace_back([&] { EXPECT_EQ(clip->samples().size(), 100u); });
    for (auto& t : askers) t.join();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(clip->ready());
    EXPECT_EQ(clip->samples().back(), 0.25f);
    // Rendering short pads with silence.
    auto shortClip = std::make_shared<AudioClip>("short", 10, [] { return std::vector<float>(4, 1.f); }, 44100, 2);
    ASSERT_EQ(shortClip->samples().size(), 20u);
    EXPECT_EQ(shortClip->samples()[3], 1.f);
    EXPECT_EQ(shortClip->samples()[4], 0.f);
}

TEST(AudioModuleTest, TheMixerSoundsADeferredClipOnceMadeWithoutHoldingTheFrame) {
    ScopedEnv env("SDL_AUDIODRIVER", "dummy");
    Engine engine;
    Audio& a = CreateAudio(engine, false);
    if (!a.audible()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    std::atomic<bool> release{false};
    auto clip = std::make_shared<AudioClip>("slow", 2205, [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::vector<float>(2205, 0.1f);
    });
    auto* s = engine.CreateObject("s")->AddComponent<AudioSource>();
    s->clip = clip;
    s->Play();  // returns while the clip is still being made
    engine.Frame(0.01f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(clip->ready());
    release = true;
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.Frame(0.01f);
        ended = !s->isPlaying();
    }
    EXPECT_TRUE(clip->ready());
    EXPECT_TRUE(ended);
}

TEST(AudioModuleTest, TheMixerPlaysATrackFrom16BitsAndMakesItAgainOnlyAfterAStop) {
    ScopedEnv env("SDL_AUDIODRIVER", "dummy");
    Engine engine;
    Audio& a = CreateAudio(engine, false);
    if (!a.audible()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    std::atomic<int> made{0};
    const int frames = 6 * 44100;  // long enough to count as music
    auto track = std::make_shared<AudioClip>("track", frames, [&] {
        ++made;
        return std::vector<float>(frames, 0.05f);
    });
    auto cue = std::make_shared<AudioClip>("cue", 441, [] { return std::vector<float>(441, 0.5f); });
    auto* music = engine.CreateObject("m")->AddComponent<AudioSource>();
    music->clip = track;
    music->loop = true;
    auto* blip = engine.CreateObject("c")->AddComponent<AudioSource>();
    blip->clip = cue;
    // Until the worker has made it and a frame has started it from its copy.
    auto waitPlaying = [&](int makes) {
        for (int i = 0; i < 500 && (made < makes || track->ready()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            engine.Frame(0.01f);
        }
    };
    music->Play();
    blip->Play();
    waitPlaying(1);
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(track->ready()) << "the track plays from its 16-bit copy and gives its floats back";
    // A paused track keeps its copy through sweeps: it resumes at once, not made again.
    music->Pause();
    for (int i = 0; i < 30; ++i) engine.Frame(0.1f);
    music->UnPause();
    engine.Frame(0.01f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(made, 1);
    // Played again while its copy is kept: still not made again (time
    // enough for the worker, were it asked).
    music->Play();
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.Frame(0.01f);
    }
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(track->ready());
    // Stopped, the copy goes at a sweep; the next play makes the track again.
    music->Stop();
    for (int i = 0; i < 30; ++i) engine.Frame(0.1f);
    EXPECT_TRUE(cue->ready()) << "short cues stay made";
    music->Play();
    waitPlaying(2);
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(music->isPlaying());
}

TEST(AudioModuleTest, TheMixerKeepsNoTrackWhosePlayStoppedBeforeItWasMade) {
    ScopedEnv env("SDL_AUDIODRIVER", "dummy");
    Engine engine;
    Audio& a = CreateAudio(engine, false);
    if (!a.audible()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    const int frames = 6 * 44100;
    std::atomic<int> madeFirst{0}, madeSecond{0};
    std::atomic<bool> go{false};
    auto first = std::make_shared<AudioClip>("first", frames, [&] {
        ++madeFirst;
        return std::vector<float>(frames, 0.05f);
    });
    auto second = std::make_shared<AudioClip>("second", frames, [&] {
        ++madeSecond;
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::vector<float>(frames, 0.05f);
    });
    auto* music = engine.CreateObject("m")->AddComponent<AudioSource>();
    // Swapped within the frame, as a level swaps the track its start chose:
    // the first is never made.
    music->clip = first;
    music->Play();
    music->Stop();
    music->clip = second;
    music->Play();
    for (int i = 0; i < 200 && madeSecond == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.Frame(0.01f);
    }
    ASSERT_EQ(madeSecond, 1);
    // Stopped while the worker makes it: once made, a sweep gives it back.
    music->Stop();
    go = true;
    for (int i = 0; i < 200 && !second->ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(second->ready());
    for (int i = 0; i < 30; ++i) engine.Frame(0.1f);
    EXPECT_FALSE(second->ready()) << "a track no one plays gives its samples back";
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(madeFirst, 0);
}

TEST(AudioClipTest, AClipMadeFromSamplesKeepsThemWhenReleased) {
    auto clip = std::make_shared<AudioClip>("given", std::vector<float>(10, 0.5f));
    EXPECT_FALSE(clip->Release());
    EXPECT_TRUE(clip->ready());
    EXPECT_EQ(clip->samples().size(), 10u);
}

TEST(VibrationTest, CountsEveryRequestWithOrWithoutADevice) {
    Vibration off(false);
    off.Vibrate();
    off.Vibrate(0.5f, 2.f);
    EXPECT_EQ(off.count(), 2u);
    EXPECT_FALSE(off.hasDevice());
    Vibration dev(true);  // whatever the machine has; none in CI
    dev.Vibrate(NAN, NAN);
    EXPECT_EQ(dev.count(), 1u);

    Engine engine;
    auto& v = engine.EmplaceModule<Vibration>();
    EXPECT_EQ(Vibration::Of(engine), &v);
}

}  // namespace
}  // namespace vt
