// The mixer backend: one channel per source on SDL's audio device, mixed by
// our own callback (engine/audio/mix_device.h). The device runs in the
// clips' own format (float, mono, 44.1 kHz; SDL converts for the hardware),
// so a clip plays from its own samples with no copy; a clip in another
// layout, or with samples outside -1..1, plays from a converted copy. A long
// deferred clip (a music track) that has been played and is no longer
// playing gives its samples back, so only the music in use is held. Also the
// device side of vibration (SDL haptics, gamepad rumble).

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/clip_format.h"
#include "engine/audio/clip_maker.h"
#include "engine/audio/mix_device.h"

namespace vt {

namespace {

class MixerAudio : public Audio {
public:
    MixerAudio(Engine& engine, std::unique_ptr<MixDevice> device) : Audio(engine), device_(std::move(device)) {}

    bool audible() const override { return true; }

    void Update(float dt, float unscaledDt) override {
        StartMadeClips();
        RequestUnmadeClips();
        Audio::Update(dt, unscaledDt);
        sweep_ += unscaledDt;
        if (sweep_ < 2.f) return;
        sweep_ = 0.f;
        Sweep();
    }

    // Every few seconds: the samples of clips only this backend still holds,
    // and of long clips no channel plays, go (the clip's own too, when it
    // can make them again); so do a long clip's samples made for a play
    // that was stopped before they were ready.
    void Sweep() {
        std::erase_if(requested_, [&](const AudioClipHandle& clip) {
            if (clips_.count(clip->id())) return true;  // it played: its copy is swept below
            if (Waited(clip) || !clip->ready()) return false;
            clip->Release();
            return true;
        });
        for (auto it = clips_.begin(); it != clips_.end();) {
            const MixClip& c = it->second;
            const bool orphan = c.clip.use_count() == 1;
            const bool idleLong = c.clip->length() >= kReleaseSeconds && !InUse(c);
            if (orphan || idleLong) {
                device_->Unhook(c.data());  // first: no channel reads them from here on
                if (!orphan) c.clip->Release();
                it = clips_.erase(it);
            } else {
                // Made again by a request queued before its copy existed.
                if (!c.pcm.empty() && c.clip->ready()) c.clip->Release();
                ++it;
            }
        }
    }

protected:
    void BackendPlay(int voice, const AudioClipHandle& clip, bool loop, float gain, bool /*music*/) override {
        // A long clip kept in 16 bits has given its own samples back: it
        // plays from the copy at once.
        if (Unmade(clip)) {
            // Sounds a moment late, once made, rather than holding the frame.
            // Asked for at the next update, so a play replaced within the
            // frame (a scene's first track swapped for another) is never made.
            pending_[voice] = Pending{clip, loop, gain, false};
            return;
        }
        pending_.erase(voice);
        // Under the global pause it starts held at its first frame.
        Start(voice, clip, loop, gain, paused());
    }
    void BackendStop(int voice) override {
        pending_.erase(voice);
        device_->Halt(voice);
    }
    void BackendPause(int voice, bool pause) override {
        if (auto p = pending_.find(voice); p != pending_.end()) p->second.paused = pause;
        device_->SetPaused(voice, pause);
    }
    void BackendGain(int voice, float gain) override {
        if (auto p = pending_.find(voice); p != pending_.end()) p->second.gain = gain;
        device_->SetGain(voice, gain);
    }
    bool BackendReportsEnd() const override { return true; }
    bool BackendIsPlaying(int voice) const override { return pending_.count(voice) || device_->Playing(voice); }
    void BackendReleaseVoice(int voice) override {
        pending_.erase(voice);
        device_->Halt(voice);
    }

private:
    // A play waiting for its clip's samples.
    struct Pending {
        AudioClipHandle clip;
        bool loop = false;
        float gain = 1.f;
        bool paused = false;
        bool requested = false;  // handed to the maker
    };

    // A clip as the channels read it: a cue from its own samples (or a
    // converted copy), a long clip from a 16-bit copy, half the memory of
    // its floats, which it gives back.
    struct MixClip {
        AudioClipHandle clip;            // held: samples may be the clip's own
        std::vector<float> copy;         // a converted copy, or empty
        std::span<const float> samples;  // the clip's own, or the copy; empty with pcm
        std::vector<int16_t> pcm;        // a long clip's 16-bit copy, or empty
        const void* data() const { return pcm.empty() ? static_cast<const void*>(samples.data()) : pcm.data(); }
    };

    // Clips at least this long are given back when idle; cues stay made.
    static constexpr float kReleaseSeconds = 5.f;

    void Start(int voice, const AudioClipHandle& clip, bool loop, float gain, bool held) {
        const MixClip* c = MixClipFor(clip);
        if (!c) {
            device_->Halt(voice);
        } else if (!c->pcm.empty()) {
            device_->Start(voice, std::span<const int16_t>(c->pcm), loop, gain, held);
        } else {
            device_->Start(voice, c->samples, loop, gain, held);
        }
    }

    // Neither the clip's samples nor a copy of them exist yet: a play waits.
    bool Unmade(const AudioClipHandle& clip) const { return !clip->ready() && !clips_.count(clip->id()); }

    void StartMadeClips() {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (Unmade(it->second.clip)) {
                ++it;
                continue;
            }
            const int voice = it->first;
            const Pending p = std::move(it->second);
            it = pending_.erase(it);
            Start(voice, p.clip, p.loop, p.gain, p.paused || paused());
        }
    }

    void RequestUnmadeClips() {
        for (auto& [voice, p] : pending_) {
            if (p.requested) continue;
            p.requested = true;
            maker_.Request(p.clip);
            if (p.clip->length() >= kReleaseSeconds) requested_.push_back(p.clip);
        }
    }

    // True while a play waits for the clip's samples.
    bool Waited(const AudioClipHandle& clip) const {
        for (const auto& [voice, p] : pending_)
            if (p.clip == clip) return true;
        return false;
    }

    bool InUse(const MixClip& c) const {
        return Waited(c.clip) || device_->Reads(c.data());  // paused channels count
    }

    // What the channels read for a clip, made on first use; null when it
    // has nothing a device can play.
    const MixClip* MixClipFor(const AudioClipHandle& handle) {
        const AudioClip& clip = *handle;
        if (auto it = clips_.find(clip.id()); it != clips_.end()) return &it->second;
        // A deferred clip not yet made by the warm-up is made here.
        const std::vector<float>& own = clip.samples();
        if (own.empty()) return nullptr;
        std::vector<float> copy;
        if (!mix::MixesAsIs(own, clip.channels, clip.sampleRate)) {
            copy = mix::ToMixFormat(own, clip.channels, clip.sampleRate);
            if (copy.empty()) return nullptr;
        }
        MixClip& kept = clips_[clip.id()];
        kept.clip = handle;
        if (clip.length() >= kReleaseSeconds) {
            kept.pcm = mix::ToPcm16(copy.empty() ? std::span<const float>(own) : std::span<const float>(copy));
            // own is gone from here on; a clip that cannot make its samples
            // again keeps them and plays from them.
            if (clip.Release()) return &kept;
            kept.pcm.clear();
        }
        kept.copy = std::move(copy);
        kept.samples = kept.copy.empty() ? std::span<const float>(own) : std::span<const float>(kept.copy);
        return &kept;
    }

    float sweep_ = 0.f;
    std::unordered_map<uint64_t, MixClip> clips_;
    std::unordered_map<int, Pending> pending_;
    // Long clips handed to the maker that have not started playing yet.
    std::vector<AudioClipHandle> requested_;
    ClipMaker maker_;
    // Last, so destroyed first: the callback stops before the samples it
    // reads go.
    std::unique_ptr<MixDevice> device_;
};

}  // namespace

namespace {

// ALSA writes a page of errors to stderr when it is probed on a machine with
// no sound card. With no card, only a sound server can play: ask SDL for
// those alone, so a silent machine gets our one line and nothing else.
void SkipAlsaWithoutCards() {
    if (std::getenv("SDL_AUDIODRIVER")) return;  // the user chose
    std::FILE* f = std::fopen("/proc/asound/cards", "r");
    bool cards = false;
    if (f) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strstr(line, "]:")) cards = true;
        std::fclose(f);
    }
    if (!cards) SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio");
}

}  // namespace

Audio& CreateAudio(Engine& engine, bool headless) {
    if (!headless) {
        SkipAlsaWithoutCards();
        std::string why;
        if (auto device = MixDevice::Open(why)) return engine.EmplaceModule<MixerAudio>(engine, std::move(device));
        std::fprintf(stderr, "audio: no audio device (%s), running silent\n", why.empty() ? "unknown" : why.c_str());
    }
    return engine.EmplaceModule<HeadlessAudio>(engine);
}

// ------------------------------------------------------------- vibration

struct Vibration::Impl {
    bool useDevice = false;
    bool sdlUp = false;
    SDL_Haptic* haptic = nullptr;
    SDL_GameController* pad = nullptr;
    int joysticksSeen = -1;

    void Scan() {
        if (!useDevice) return;
        if (!sdlUp) {
            sdlUp = SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) == 0;
            if (!sdlUp) {
                useDevice = false;  // no haptics on this system: stop trying
                return;
            }
        }
        if (haptic || pad) return;
        const int n = SDL_NumJoysticks();
        if (n == joysticksSeen && SDL_NumHaptics() == 0) return;
        joysticksSeen = n;
        for (int i = 0; i < SDL_NumHaptics() && !haptic; ++i) {
            haptic = SDL_HapticOpen(i);
            if (haptic && SDL_HapticRumbleInit(haptic) != 0) {
                SDL_HapticClose(haptic);
                haptic = nullptr;
            }
        }
        for (int i = 0; i < n && !haptic && !pad; ++i) {
            if (!SDL_IsGameController(i)) continue;
            pad = SDL_GameControllerOpen(i);
            if (pad && !SDL_GameControllerHasRumble(pad)) {
                SDL_GameControllerClose(pad);
                pad = nullptr;
            }
        }
    }

    ~Impl() {
        if (haptic) SDL_HapticClose(haptic);
        if (pad) SDL_GameControllerClose(pad);
        if (sdlUp) SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
    }
};

Vibration::Vibration(bool useDevice) : impl_(std::make_unique<Impl>()) {
    impl_->useDevice = useDevice;
    impl_->Scan();
}

Vibration::~Vibration() = default;

bool Vibration::hasDevice() const { return impl_->haptic || impl_->pad; }

void Vibration::Vibrate(float seconds, float strength) {
    ++count_;
    if (!impl_->useDevice) return;
    impl_->Scan();
    if (!std::isfinite(seconds) || seconds <= 0.f) seconds = 0.2f;
    if (!std::isfinite(strength)) strength = 0.8f;
    strength = std::clamp(strength, 0.f, 1.f);
    const Uint32 ms = static_cast<Uint32>(std::min(seconds, 5.f) * 1000.f);
    if (impl_->haptic) {
        if (SDL_HapticRumblePlay(impl_->haptic, strength, ms) != 0) {
            SDL_HapticClose(impl_->haptic);  // unplugged: look again next time
            impl_->haptic = nullptr;
        }
    } else if (impl_->pad) {
        const Uint16 s = static_cast<Uint16>(strength * 0xFFFF);
        if (SDL_GameControllerRumble(impl_->pad, s, s, ms) != 0) {
            SDL_GameControllerClose(impl_->pad);
            impl_->pad = nullptr;
        }
    }
}

}  // namespace vt
