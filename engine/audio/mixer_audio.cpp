// The SDL2_mixer backend: one mixer channel per source. The mixer runs in
// the clips' own format (float, mono, 44.1 kHz; SDL converts for the
// hardware), so a clip plays from its own samples with no copy; a clip in
// another format gets a converted copy. A long deferred clip (a music
// track) that has been played and is no longer playing gives its samples
// back, so only the music in use is held. Also the device side of vibration
// (SDL haptics, gamepad rumble).

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/audio/audio.h"

namespace vt {

namespace {

constexpr int kMusicGroup = 1;

// Makes deferred clips' samples on a thread of its own, so a first play of a
// clip that is not made yet never stalls a frame. Stops after the clip in
// hand when destroyed.
class ClipMaker {
public:
    ClipMaker() : thread_([this](std::stop_token stop) { Run(stop); }) {}
    ~ClipMaker() {
        thread_.request_stop();
        wake_.notify_all();
    }
    void Request(const AudioClipHandle& clip) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(clip);
        }
        wake_.notify_one();
    }

private:
    void Run(std::stop_token stop) {
        for (;;) {
            AudioClipHandle clip;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop.stop_requested() || !queue_.empty(); });
                if (stop.stop_requested()) return;
                clip = std::move(queue_.front());
                queue_.pop_front();
            }
            clip->samples();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<AudioClipHandle> queue_;
    std::jthread thread_;  // last: it starts once the rest exists
};

class MixerAudio : public Audio {
public:
    MixerAudio(Engine& engine, int rate, Uint16 format, int channels)
        : Audio(engine), rate_(rate), format_(format), channels_(channels) {}

    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        for (auto& [id, c] : chunks_) FreeChunk(c);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool audible() const override { return true; }

    void Update(float dt, float unscaledDt) override {
        StartMadeClips();
        Audio::Update(dt, unscaledDt);
        sweep_ += unscaledDt;
        if (sweep_ < 2.f) return;
        sweep_ = 0.f;
        Sweep();
    }

    // Every few seconds: the chunks of clips only this backend still holds,
    // and of long clips no channel plays, go (their samples too, when the
    // clip can make them again).
    void Sweep() {
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            Chunk& c = it->second;
            const bool orphan = c.clip.use_count() == 1;
            const bool idleLong = c.clip->length() >= kReleaseSeconds && !InUse(c);
            if (orphan || idleLong) {
                FreeChunk(c);  // halts channels still on it
                if (!orphan) c.clip->Release();
                it = chunks_.erase(it);
            } else {
                ++it;
            }
        }
    }

protected:
    void BackendPlay(int voice, const AudioClipHandle& clipHandle, bool loop, float gain, bool music) override {
        if (!clipHandle->ready()) {
            // Sounds a moment late, once made, rather than holding the frame.
            pending_[voice] = Pending{clipHandle, loop, gain, music, false};
            maker_.Request(clipHandle);
            return;
        }
        pending_.erase(voice);
        Start(voice, clipHandle, loop, gain, music);
    }
    void Start(int voice, const AudioClipHandle& clipHandle, bool loop, float gain, bool music) {
        const AudioClip& clip = *clipHandle;
        Mix_Chunk* chunk = ChunkFor(clipHandle);
        if (!chunk) return;
        EnsureChannels(voice + 1);
        Mix_GroupChannel(voice, music ? kMusicGroup : -1);
        Mix_Volume(voice, ToMixVolume(gain));
        if (Mix_PlayChannel(voice, chunk, loop ? -1 : 0) < 0 && !warned_) {
            warned_ = true;
            std::fprintf(stderr, "audio: cannot play \"%s\": %s\n", clip.name.c_str(), Mix_GetError());
        }
    }
    void BackendStop(int voice) override {
        pending_.erase(voice);
        if (voice < allocated_) Mix_HaltChannel(voice);
    }
    void BackendPause(int voice, bool pause) override {
        if (auto p = pending_.find(voice); p != pending_.end()) p->second.paused = pause;
        if (voice >= allocated_) return;
        if (pause) Mix_Pause(voice);
        else Mix_Resume(voice);
    }
    void BackendGain(int voice, float gain) override {
        if (auto p = pending_.find(voice); p != pending_.end()) p->second.gain = gain;
        if (voice < allocated_) Mix_Volume(voice, ToMixVolume(gain));
    }
    bool BackendReportsEnd() const override { return true; }
    bool BackendIsPlaying(int voice) const override {
        return pending_.count(voice) || (voice < allocated_ && Mix_Playing(voice) != 0);
    }
    void BackendReleaseVoice(int voice) override {
        pending_.erase(voice);
        if (voice < allocated_) Mix_HaltChannel(voice);
    }

private:
    // A play waiting for its clip's samples.
    struct Pending {
        AudioClipHandle clip;
        bool loop = false;
        float gain = 1.f;
        bool music = false;
        bool paused = false;
    };

    void StartMadeClips() {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (!it->second.clip->ready()) {
                ++it;
                continue;
            }
            const int voice = it->first;
            const Pending p = std::move(it->second);
            it = pending_.erase(it);
            Start(voice, p.clip, p.loop, p.gain, p.music);
            if (p.paused || paused()) Mix_Pause(voice);
        }
    }

    struct Chunk {
        Mix_Chunk* chunk = nullptr;
        std::vector<uint8_t> data;  // a converted copy the chunk points into, or empty
        // Held: the chunk may point into the clip's own samples.
        AudioClipHandle clip;
    };

    // Clips at least this long are given back when idle; cues stay made.
    static constexpr float kReleaseSeconds = 5.f;

    bool InUse(const Chunk& c) const {
        for (const auto& [voice, p] : pending_)
            if (p.clip == c.clip) return true;
        // Paused channels count as playing.
        for (int ch = 0; ch < allocated_; ++ch)
            if (Mix_Playing(ch) && Mix_GetChunk(ch) == c.chunk) return true;
        return false;
    }

    // Whether the mixer can read these samples as they are.
    bool PlaysAsIs(const AudioClip& clip, const std::vector<float>& samples) const {
        if (format_ != AUDIO_F32SYS || clip.sampleRate != rate_ || clip.channels != channels_) return false;
        return std::all_of(samples.begin(), samples.end(), [](float v) { return v >= -1.f && v <= 1.f; });
    }

    static int ToMixVolume(float gain) {
        return std::clamp(static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
    }

    static void FreeChunk(Chunk& c) {
        if (c.chunk) Mix_FreeChunk(c.chunk);
        c.chunk = nullptr;
    }

    void EnsureChannels(int n) {
        if (n <= allocated_) return;
        allocated_ = Mix_AllocateChannels(std::max(n, allocated_ * 2));
    }

    // The clip in the device's format, converted on first use.
    Mix_Chunk* ChunkFor(const AudioClipHandle& handle) {
        const AudioClip& clip = *handle;
        auto it = chunks_.find(clip.id());
        if (it != chunks_.end()) return it->second.chunk;
        // A deferred clip not yet made by the warm-up is made here.
        const std::vector<float>& samples = clip.samples();
        if (samples.empty()) return nullptr;
        if (PlaysAsIs(clip, samples)) {
            // SDL_mixer only reads a chunk's buffer.
            Chunk c;
            c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<float*>(samples.data())),
                                        static_cast<Uint32>(samples.size() * sizeof(float)));
            if (!c.chunk) return nullptr;
            c.clip = handle;
            Mix_Chunk* out = c.chunk;
            chunks_.emplace(clip.id(), std::move(c));
            return out;
        }
        // Out of range, or another format: float -> S16 -> the device's format, by SDL.
        std::vector<int16_t> s16(samples.size());
        for (size_t i = 0; i < s16.size(); ++i) {
            float v = samples[i];
            if (!std::isfinite(v)) v = 0.f;
            s16[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
        }
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate, format_,
                              static_cast<Uint8>(channels_), rate_) < 0)
            return nullptr;
        Chunk c;
        const size_t bytes = s16.size() * sizeof(int16_t);
        c.data.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
        std::memcpy(c.data.data(), s16.data(), bytes);
        cvt.buf = c.data.data();
        cvt.len = static_cast<int>(bytes);
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return nullptr;
        const int outLen = cvt.needed ? cvt.len_cvt : static_cast<int>(bytes);
        c.data.resize(static_cast<size_t>(outLen));
        c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
        if (!c.chunk) return nullptr;
        c.clip = handle;
        Mix_Chunk* out = c.chunk;
        chunks_.emplace(clip.id(), std::move(c));
        return out;
    }

    int rate_;
    Uint16 format_;
    int channels_;
    int allocated_ = 0;
    bool warned_ = false;
    float sweep_ = 0.f;
    std::unordered_map<uint64_t, Chunk> chunks_;
    std::unordered_map<int, Pending> pending_;
    ClipMaker maker_;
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
        // The mixer opens in the clips' own format (every sound is mono):
        // SDL converts for the hardware, and no clip needs a copy.
        std::string why;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else if (Mix_OpenAudioDevice(44100, AUDIO_F32SYS, 1, 1024, nullptr, 0) != 0) {
            why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            int rate = 0, channels = 0;
            Uint16 format = 0;
            Mix_QuerySpec(&rate, &format, &channels);
            return engine.EmplaceModule<MixerAudio>(engine, rate, format, channels);
        }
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
