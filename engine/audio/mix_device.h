#pragma once
// The audio device the mixer plays on, and the channel table its callback
// mixes. SDL runs the callback on its audio thread with the device's lock
// held; every change here takes the same lock, so the callback sees each
// change whole, and samples a call here unhooks are never read again once
// it returns. Main thread only.

#include <SDL.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/mix.h"

namespace vt {

class MixDevice {
public:
    // The default device, opened in float mono at mix::kRate (SDL converts
    // for the hardware) and running; null with SDL's reason in why when
    // there is none.
    static std::unique_ptr<MixDevice> Open(std::string& why);
    // Stops the callback before anything it reads can go.
    ~MixDevice();
    MixDevice(const MixDevice&) = delete;
    MixDevice& operator=(const MixDevice&) = delete;

    // Plays samples on a channel from their first frame, replacing what it
    // played; the table grows to hold the channel. Empty samples only halt it.
    void Start(int channel, std::span<const float> samples, bool loop, float gain, bool paused);
    void Start(int channel, std::span<const int16_t> pcm, bool loop, float gain, bool paused);
    void Halt(int channel);
    void SetPaused(int channel, bool paused);
    void SetGain(int channel, float gain);
    // True until the channel's one-shot has been mixed to its end or it is
    // halted; a paused channel is still playing.
    bool Playing(int channel) const;
    // True while any channel plays from these samples, paused or not.
    bool Reads(const void* samples) const;
    // Halts every channel on these samples, so they may be freed.
    void Unhook(const void* samples);

private:
    // Holds the device's lock for a scope.
    class Locked {
    public:
        explicit Locked(SDL_AudioDeviceID id) : id_(id) { SDL_LockAudioDevice(id_); }
        ~Locked() { SDL_UnlockAudioDevice(id_); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        SDL_AudioDeviceID id_;
    };

    MixDevice() = default;
    static void SDLCALL Fill(void* self, Uint8* stream, int bytes);
    bool Has(int channel) const { return channel >= 0 && static_cast<size_t>(channel) < channels_.size(); }
    void Grow(size_t count);
    void Put(int channel, const mix::Channel& c);

    SDL_AudioDeviceID id_ = 0;
    // Only this thread resizes it (under the lock), so reading its size
    // here needs no lock.
    std::vector<mix::Channel> channels_;
    mix::Limiter limiter_;  // touched by the callback only
};

}  // namespace vt
