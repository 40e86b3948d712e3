#include "content/sounds/audio_prefab.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/synth.h"
#include "game/menu/AudioManage.h"
#include "game/shared/profile.h"

namespace vt::content {

namespace {

using namespace synth;

// The score of one music track: tempo, a lead line, a bass line and a drum
// pattern, and how the lead sounds; looped for `bars` bars.
struct TrackScore {
    const char* name;
    float bpm;
    const char* lead;
    const char* bass;
    const char* drums;  // one bar of sixteenth steps
    Wave leadWave;
    float leadVolume;
    int bars;
};

// A clip of `seconds` (the length its buffer starts at) whose samples
// render() makes on first use: headless runs never make them, a window makes
// them on the warm-up thread.
AudioClipHandle Deferred(const char* name, float seconds, std::function<Buffer()> render) {
    const int frames = static_cast<int>(std::lround(seconds * kSampleRate));
    auto make = [render = std::move(render)] {
        Buffer b = render();
        return std::move(b.samples());
    };
    return std::make_shared<AudioClip>(name, frames, std::move(make), kSampleRate, 1);
}

// Peak levels the clips are made at, below full scale so that the music and
// a few cues at once still leave the mixer room: the music under everything
// (at its loudest source volume it peaks near 0.33), a cue clear above it.
// The mixer's limiter only rounds off the rare moment when they all peak.
constexpr float kMusicPeak = 0.55f;
constexpr float kCuePeak = 0.6f;

// A track is exactly its bars long, so it loops on the beat.
float TrackSeconds(const TrackScore& t) { return 60.f / t.bpm * 4.f * t.bars; }
int TrackFrames(const TrackScore& t) { return static_cast<int>(std::lround(TrackSeconds(t) * kSampleRate)); }

Buffer RenderTrack(const TrackScore& t) {
    const float beat = 60.f / t.bpm;
    const float seconds = TrackSeconds(t);
    Buffer b(seconds + 0.3f);  // room for the last notes' release, folded onto the start below
    Instrument lead;
    lead.wave = t.leadWave;
    lead.volume = t.leadVolume;
    lead.envelope = {0.01f, 0.08f, 0.55f, 0.06f};
    lead.duty = 0.35f;
    lead.vibratoHz = 5.f;
    lead.vibratoDepth = 0.08f;
    Instrument bass;
    bass.wave = Wave::Triangle;
    bass.volume = 0.32f;
    bass.envelope = {0.005f, 0.1f, 0.7f, 0.05f};
    bass.gate = 0.8f;
    // Lead in eighths, bass in quarters; both repeat to fill the bars.
    const auto leadNotes = ParseNotes(t.lead);
    const auto bassNotes = ParseNotes(t.bass);
    const float leadLen = 0.5f * beat * 16.f;  // the lead phrase is two bars
    for (float at = 0.f; at + 0.01f < seconds; at += leadLen) b.AddSequence(at, t.bpm, 0.5f, leadNotes, lead);
    const float bassLen = beat * 8.f;
    for (float at = 0.f; at + 0.01f < seconds; at += bassLen) b.AddSequence(at, t.bpm, 1.f, bassNotes, bass);
    b.AddDrumPattern(0.f, t.bpm, 0.25f, t.drums, t.bars, 0.35f);
    // No fades at the ends: the join is the middle of the music, with the
    // tail ringing on into the first beat as it would from any other bar.
    b.FoldIntoLoop(TrackFrames(t));
    b.SoftClip();
    b.Normalize(kMusicPeak);
    return b;
}

const std::vector<AudioClipHandle>& MusicTracks() {
    static const std::vector<AudioClipHandle> tracks = [] {
        const TrackScore scores[] = {
            {"bgmMenu", 112, "C5 E5 G5 E5 A5 G5 E5 D5 C5 E5 G5 C6 B5 G5 A5 -", "C3 G2 A2 F2 C3 G2 F2 G2",
             "k...h...s...h...", Wave::Triangle, 0.28f, 8},
            {"bgmChase", 140, "A4 C5 E5 A5 G5 E5 C5 E5 F5 A5 C6 A5 G5 E5 D5 E5", "A2 A2 F2 F2 C3 C3 G2 E2",
             "k.h.s.h.k.k.s.h.", Wave::Square, 0.2f, 8},
            {"bgmSneak", 100, "E5 . G5 . A5 B5 A5 . G5 . E5 . D5 E5 - .", "E2 E2 C3 C3 A2 A2 B2 B2",
             "k..hs..hk.h.s..h", Wave::Triangle, 0.3f, 8},
            {"bgmPlayful", 126, "G5 A5 B5 D6 B5 A5 G5 E5 D5 E5 G5 A5 G5 - E5 D5", "G2 D3 E3 C3 G2 D3 C3 D3",
             "k.h.s.h.k.h.s.hh", Wave::Square, 0.18f, 8},
            {"bgmBounce", 132, "D5 F#5 A5 F#5 B5 A5 F#5 E5 D5 E5 F#5 A5 E5 - D5 -", "D3 A2 B2 G2 D3 A2 G2 A2",
             "k.hhs.h.k.hhs.hk", Wave::Saw, 0.14f, 8},
            {"bgmCarnival", 150, "C5 C5 G5 G5 A5 A5 G5 - F5 F5 E5 E5 D5 D5 C5 -", "C3 E3 F3 E3 F3 C3 G2 C3",
             "kshskshskshsksss", Wave::Square, 0.16f, 8},
            {"bgmNight", 96, "A4 - C5 E5 D5 - C5 B4 A4 - E5 - D5 C5 B4 -", "A2 E2 F2 C3 D2 A2 E2 E2",
             "k...h.h.s...h..h", Wave::Sine, 0.34f, 8},
        };
        std::vector<AudioClipHandle> out;
        for (const auto& t : scores) out.push_back(Deferred(t.name, TrackSeconds(t), [t] { return RenderTrack(t); }));
        return out;
    }();
    return tracks;
}

AudioClipHandle Blip(const char* name, Wave w, float f0, float f1, float dur, float vol, float duty = 0.5f) {
    return Deferred(name, dur + 0.1f, [=] {
        Buffer b(dur + 0.1f);
        Tone t;
        t.wave = w;
        t.frequency = f0;
        t.frequencyEnd = f1;
        t.duration = dur;
        t.volume = vol;
        t.duty = duty;
        t.envelope = {0.004f, 0.04f, 0.5f, 0.06f};
        b.AddTone(0.f, t);
        b.FadeEdges();
        return b;
    });
}

AudioClipHandle Jingle(const char* name, float bpm, const char* notes, Wave w, float vol, float tail = 0.4f) {
    auto seq = ParseNotes(notes);
    float steps = 0.f;
    for (const auto& n : seq) steps = std::max(steps, n.step + n.steps);
    const float seconds = steps * 0.5f * 60.f / bpm + tail;
    return Deferred(name, seconds, [=, seq = std::move(seq)] {
        Buffer b(seconds);
        Instrument inst;
        inst.wave = w;
        inst.volume = vol;
        inst.envelope = {0.005f, 0.06f, 0.6f, 0.12f};
        b.AddSequence(0.f, bpm, 0.5f, seq, inst);
        b.Normalize(kCuePeak);
        b.FadeEdges();
        return b;
    });
}

Buffer RenderTransfer() {
    Buffer b(0.6f);  // a rising whoosh with a shimmer
    Tone t;
    t.wave = Wave::Sine;
    t.frequency = 220.f;
    t.frequencyEnd = 1760.f;
    t.duration = 0.45f;
    t.volume = 0.5f;
    t.vibratoHz = 18.f;
    t.vibratoDepth = 0.6f;
    b.AddTone(0.f, t);
    b.AddNoise(0.f, 0.45f, 0.15f, {0.1f, 0.1f, 0.5f, 0.1f}, 3000.f, 7);
    b.Normalize(kCuePeak);
    return b;
}

Buffer RenderCatch() {
    Buffer b(0.5f);  // a thud and a falling buzz
    b.AddDrum(0.f, Drum::Kick, 0.8f);
    Tone t;
    t.wave = Wave::Saw;
    t.frequency = 440.f;
    t.frequencyEnd = 110.f;
    t.duration = 0.3f;
    t.volume = 0.35f;
    b.AddTone(0.02f, t);
    b.Normalize(kCuePeak);
    return b;
}

Buffer RenderEarnMoney() {
    Buffer b(1.2f);  // a run of coin pings
    for (int i = 0; i < 8; ++i) {
        Tone t;
        t.wave = Wave::Square;
        t.duty = 0.25f;
        t.frequency = 1200.f + 80.f * i;
        t.frequencyEnd = 2000.f + 80.f * i;
        t.duration = 0.06f;
        t.volume = 0.3f;
        b.AddTone(0.12f * i, t);
    }
    b.Normalize(kCuePeak);
    return b;
}

// The twelve cues in the order of AudioManage's sources.
const std::vector<AudioClipHandle>& Cues() {
    static const std::vector<AudioClipHandle> cues = {
        Blip("pickUpCoin", Wave::Square, 988.f, 1976.f, 0.1f, 0.45f, 0.25f),
        Deferred("transfer", 0.6f, RenderTransfer),
        Blip("click", Wave::Square, 1400.f, 900.f, 0.035f, 0.4f, 0.3f),
        Deferred("catch", 0.5f, RenderCatch),
        Jingle("getProp", 480, "C6 E6 G6 C7:2", Wave::Triangle, 0.5f),
        Blip("switch", Wave::Square, 660.f, 880.f, 0.06f, 0.35f),
        Jingle("rescue", 360, "G5 C6 E6 G6:3", Wave::Square, 0.3f),
        Jingle("buy", 420, "E6 G6 B6 E7:2", Wave::Triangle, 0.45f),
        Deferred("earnMoney", 1.2f, RenderEarnMoney),
        Jingle("start", 300, "C5 . C5 . C5 . G5:4", Wave::Square, 0.35f),
        Jingle("win", 320, "C5 E5 G5 C6 . G5 C6:4", Wave::Square, 0.35f, 0.6f),
        Jingle("lose", 200, "G4 F#4 F4 E4:5", Wave::Triangle, 0.45f, 0.6f),
    };
    return cues;
}

AudioSource* AddSource(GameObject* o, const AudioClipHandle& clip, float volume) {
    auto* s = o->AddComponent<AudioSource>();
    s->clip = clip;
    s->volume = volume;
    return s;
}

std::atomic<bool> g_soundsMade{false};

GameObject* BuildAudio(Engine& e) {
    // The clips are made once per run and shared by every later build;
    // their samples come only when something plays them (or the warm-up).
    MakeSounds();
    GameObject* root = e.CreateObject(profile::kAudioManage);
    auto* am = root->AddComponent<AudioManage>();
    am->BGM = MusicTracks();
    auto* music = AddSource(root, am->BGM[0], AudioManage::kBGMVolume[0]);
    music->isMusic = true;
    music->loop = true;
    am->BGMSource = Ref<AudioSource>(music);
    const auto& cues = Cues();
    const auto slots = am->CueSources();
    for (int i = 0; i < 12; ++i) *slots[i] = Ref<AudioSource>(AddSource(root, cues[i], AudioManage::kCueVolume[i]));
    return root;
}

}  // namespace

std::vector<AudioClipHandle> SoundClips() {
    std::vector<AudioClipHandle> all = Cues();
    all.insert(all.end(), MusicTracks().begin(), MusicTracks().end());
    return all;
}

std::vector<AudioClipHandle> WarmUpClips() {
    // The cues and the menu's track; a level's track is made on a worker
    // when it starts (a moment into the countdown), and the mixer gives a
    // track back once it stops, so seven tracks never sit in memory at once.
    std::vector<AudioClipHandle> some = Cues();
    some.push_back(MusicTracks().front());
    return some;
}

SoundWarmUp::SoundWarmUp()
    : thread_([clips = WarmUpClips()](std::stop_token stop) {
          for (const auto& clip : clips) {
              if (stop.stop_requested()) return;
              clip->samples();
          }
      }) {}

void MakeSounds() {
    static std::once_flag once;
    std::call_once(once, [] {
        MusicTracks();
        Cues();
        g_soundsMade.store(true, std::memory_order_release);
    });
}

bool SoundsMade() { return g_soundsMade.load(std::memory_order_acquire); }

void RegisterAudioPrefab(Engine& engine) { engine.RegisterPrefab(profile::kAudioManagePath, BuildAudio); }

}  // namespace vt::content
