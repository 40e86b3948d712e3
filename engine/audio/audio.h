#pragma once
// Sound and vibration: clips of samples made in memory, sources that play
// them, one global pause of all output, and the device's vibration.
//
// Two backends behind one module: our own mixer on an SDL audio device, and
// a headless twin that plays nothing but keeps the same timing and counts
// every play, so tests can check what the player would have heard.
// CreateAudio picks the mixer and falls back to the twin (with one line on
// stderr) when there is no audio device.
//
// Game code uses AudioSource, AudioClip, Audio::SetPaused and Vibration;
// no SDL header is needed or included here.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace vt {

// Samples of one sound, made in memory (see engine/audio/synth.h).
// A clip may also be deferred: its length is fixed up front and its samples
// are made on first use, so a run that never sounds it (headless, tests)
// never pays for them, and a window can make them on a worker thread.
class AudioClip {
public:
    AudioClip() = default;
    // Interleaved float samples in -1..1 at sampleRate, 1 or 2 channels.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate = 44100, int channels = 1);
    // A deferred clip of `frames` frames: make() runs on whichever thread
    // first asks for the samples (others asking meanwhile wait), and again
    // only after Release(). What it returns is cut or padded to the frames,
    // so the clip's length never depends on whether or when it was made.
    AudioClip(std::string name, int frames, std::function<std::vector<float>()> make, int sampleRate = 44100,
              int channels = 1);

    std::string name;
    int sampleRate = 44100;       // Hz
    int channels = 1;             // 1 mono, 2 stereo (interleaved L, R)

    // Interleaved, frames() * channels values, -1..1; makes a deferred clip's
    // samples first (blocking until they exist).
    const std::vector<float>& samples() const;
    // True once the samples exist (always, for a clip made from samples).
    bool ready() const { return ready_.load(std::memory_order_acquire); }
    // A deferred clip gives its samples back, to be made again when next
    // asked for (a music track no one plays need not sit in memory); true
    // when it did. A clip made from samples keeps them. Call it on the
    // thread that reads samples(): a reference from there must not be held
    // across it.
    bool Release() const;
    int frames() const { return frames_; }
    // Duration in seconds.
    float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.f; }
    // Unique per clip object, never reused (backends key converted copies on it).
    uint64_t id() const { return id_; }

private:
    int frames_ = 0;
    mutable std::vector<float> samples_;
    std::function<std::vector<float>()> make_;
    mutable std::mutex making_;
    mutable std::atomic<bool> ready_{true};
    uint64_t id_ = NextId();
    static uint64_t NextId();
};
using AudioClipHandle = std::shared_ptr<AudioClip>;

class Audio;

// Plays a clip. Play() starts it from the beginning, restarting it when it
// is already playing. Volume and mute may be changed at any time (heard
// within the frame); loop and clip take effect at the next Play(). A
// disabled or destroyed source stops. Clips are treated as immutable once
// played (the mixer reads their samples, or a converted copy, as it plays).
class AudioSource : public Component {
public:
    AudioClipHandle clip;
    float volume = 1.f;           // 0..1
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;     // plays when enabled
    // The music source: the play log marks its plays (the headless twin
    // counts music apart).
    bool isMusic = false;

    // From the beginning; restarts a playing source. Nothing without a clip.
    void Play();
    // Stops and rewinds.
    void Stop();
    // Holds the place; UnPause continues from it.
    void Pause();
    void UnPause();
    // True from Play until the clip ends (never, when looping) or Stop.
    // A paused source, or one held by the global pause, still counts as
    // playing, as its sound resumes later.
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;
    // Times Play() was called on this source.
    uint64_t playCount() const { return plays_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Audio;
    Audio* module() const;
    uint64_t plays_ = 0;
    int voice_ = -1;              // the module's slot for this source
};

// What the twin (and the mixer, for the counts) remembers of a play.
struct AudioPlayRecord {
    std::string sourceObject;     // name of the source's object
    std::string clip;             // clip name
    float volume = 0.f;           // effective volume at play time (0 when muted)
    bool music = false;
    double unscaledTime = 0.0;    // engine's unscaled time when it started
};

// The audio module. Both backends share the bookkeeping (positions, counts,
// pause); a backend only makes sound.
class Audio : public EngineModule {
public:
    explicit Audio(Engine& engine);
    ~Audio() override;

    // The audio module of an engine, or nullptr.
    static Audio* Of(Engine& engine) { return engine.GetModule<Audio>(); }

    // True when sound actually reaches a device.
    virtual bool audible() const = 0;

    // Global pause of all output: every source, music included, holds its
    // place until SetPaused(false). Play() while paused starts the source
    // held at its beginning.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    // Master volume 0..1 over every source.
    void SetMasterVolume(float v);
    float masterVolume() const { return master_; }

    // ---- counts (both backends) ----
    uint64_t totalPlays() const { return totalPlays_; }
    // Plays of clips with this name (any source).
    uint64_t PlaysOfClip(const std::string& clipName) const;
    // Every play since start (or the last ClearLog), oldest first; kept to
    // the last 4096.
    const std::vector<AudioPlayRecord>& playLog() const { return log_; }
    void ClearLog() { log_.clear(); }
    // Sources currently playing and not paused by themselves.
    int playingCount() const;

    void Update(float dt, float unscaledDt) override;

protected:
    // ---- backend hooks; voice is a stable small index per source ----
    virtual void BackendPlay(int voice, const AudioClipHandle& clip, bool loop, float gain, bool music) {}
    virtual void BackendStop(int voice) {}
    virtual void BackendPause(int voice, bool pause) {}
    virtual void BackendGain(int voice, float gain) {}
    // True while the device still sounds the voice (mixer); the twin uses
    // its own clock instead.
    virtual bool BackendReportsEnd() const { return false; }
    virtual bool BackendIsPlaying(int voice) const { return false; }
    virtual void BackendGlobalPause(bool pause) {}
    virtual void BackendReleaseVoice(int voice) {}

    Engine& engine_;

private:
    friend class AudioSource;
    struct Voice {
        AudioSource* source = nullptr;
        AudioClipHandle clip;
        bool playing = false;     // between Play and end/Stop
        bool selfPaused = false;  // Pause() on the source
        double position = 0.0;    // seconds into the clip
        float appliedGain = -1.f;
        bool appliedLoop = false;
    };
    int Attach(AudioSource* s);
    void Detach(AudioSource* s);
    void Play(AudioSource& s);
    void Stop(AudioSource& s);
    void Pause(AudioSource& s, bool pause);
    bool IsPlaying(const AudioSource& s) const;
    float Position(const AudioSource& s) const;
    float GainOf(const AudioSource& s) const;

    std::vector<Voice> voices_;
    bool paused_ = false;
    float master_ = 1.f;
    uint64_t totalPlays_ = 0;
    std::vector<AudioPlayRecord> log_;
};

// The twin: no device, same timing, counts.
class HeadlessAudio : public Audio {
public:
    explicit HeadlessAudio(Engine& engine) : Audio(engine) {}
    bool audible() const override { return false; }
};

// Adds the mixer backend to the engine, or the headless twin when
// headless is set or no audio device opens; in that case it prints one line
// on stderr ("audio: ... running silent"). Returns the module.
Audio& CreateAudio(Engine& engine, bool headless);

// ------------------------------------------------------------- vibration

// The device's vibration: SDL haptics or gamepad rumble when one is
// present, else nothing. Counts every request either way.
class Vibration : public EngineModule {
public:
    // useDevice false: never opens a device (headless runs, tests).
    explicit Vibration(bool useDevice = false);
    ~Vibration() override;

    // The vibration module of an engine, or nullptr.
    static Vibration* Of(Engine& engine) { return engine.GetModule<Vibration>(); }

    // One short standard vibration (about 0.2 s).
    void Vibrate(float seconds = 0.2f, float strength = 0.8f);
    // Vibrate() calls since start.
    uint64_t count() const { return count_; }
    // True when a haptic device or rumbling gamepad was found.
    bool hasDevice() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint64_t count_ = 0;
};

}  // namespace vt
