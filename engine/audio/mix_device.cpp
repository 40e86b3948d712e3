/*
 * Owns the SDL playback device and the table of channels its callback mixes. A play builds a
 * complete channel record, grows the table if needed, then stores the record under the device's
 * lock; halts, pauses and gain changes edit the stored record under that same lock. SDL calls Fill
 * from its audio thread, which hands the table and the limiter to MixInto. Channel numbers outside
 * the table are ignored or, for a play, make the table larger.
 */
#include "engine/audio/mix_device.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

constexpr Uint16 kBufferFrames = 1024;  // about 23 ms at 44.1 kHz

// NaN and infinities become silence; clamp alone would let NaN through into the mix.
float SafeGain(float gain) { return std::isfinite(gain) ? std::clamp(gain, 0.f, 1.f) : 0.f; }

// A channel at its first frame, its samples still to be set.
mix::Channel Starting(size_t frames, bool loop, float gain, bool paused) {
    mix::Channel c;
    c.frames = frames;
    c.gain = SafeGain(gain);
    c.loop = loop;
    c.paused = paused;
    return c;
}

}  // namespace

std::unique_ptr<MixDevice> MixDevice::Open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<MixDevice> device(new MixDevice);  // quits the subsystem if the open fails
    SDL_AudioSpec want{};
    want.freq = mix::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = Fill;
    // The callback keeps this raw pointer. Returning the unique_ptr moves ownership only, so the
    // object stays at the same address.
    want.userdata = device.get();
    // No obtained spec, no allowed changes: the callback always gets the
    // clips' own format, and SDL converts for the hardware.
    device->id_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device->id_ == 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // SDL opens a device paused; the callback starts running here, once id_ is set.
    SDL_PauseAudioDevice(device->id_, 0);
    return device;
}

MixDevice::~MixDevice() {
    // Closing ends the callback before the members, and so the channel table, are destroyed.
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL MixDevice::Fill(void* self, Uint8* stream, int bytes) {
    auto& device = *static_cast<MixDevice*>(self);
    mix::MixInto(device.channels_,
                 std::span(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float)),
                 device.limiter_);
}

// At least doubles the table, so raising channel numbers one by one seldom allocates: with 8
// channels, a count of 9 gives 16.
void MixDevice::Grow(size_t count) {
    if (count <= channels_.size()) return;
    // Allocated before the lock and freed after it: the callback never
    // waits on the heap.
    std::vector<mix::Channel> grown(std::max(count, channels_.size() * 2));
    // Declared after grown, so it is destroyed first: the lock is released before the old storage,
    // now in grown, is freed.
    Locked lock(id_);
    std::copy(channels_.begin(), channels_.end(), grown.begin());
    channels_.swap(grown);
}

void MixDevice::Start(int channel, std::span<const float> samples, bool loop, float gain, bool paused) {
    mix::Channel c = Starting(samples.size(), loop, gain, paused);
    c.samples = samples.data();
    Put(channel, c);
}

void MixDevice::Start(int channel, std::span<const int16_t> pcm, bool loop, float gain, bool paused) {
    mix::Channel c = Starting(pcm.size(), loop, gain, paused);
    c.pcm = pcm.data();
    Put(channel, c);
}

// Overwrites the whole record, so the position returns to 0 and a pointer left from the other
// sample format is cleared.
void MixDevice::Put(int channel, const mix::Channel& c) {
    if (channel < 0) return;
    if (c.frames == 0) {
        Halt(channel);
        return;
    }
    Grow(static_cast<size_t>(channel) + 1);
    Locked lock(id_);
    channels_[static_cast<size_t>(channel)] = c;
}

void MixDevice::Halt(int channel) {
    if (!Has(channel)) return;
    Locked lock(id_);
    channels_[static_cast<size_t>(channel)].End();
}

void MixDevice::SetPaused(int channel, bool paused) {
    if (!Has(channel)) return;
    Locked lock(id_);
    channels_[static_cast<size_t>(channel)].paused = paused;
}

void MixDevice::SetGain(int channel, float gain) {
    if (!Has(channel)) return;
    const float g = SafeGain(gain);
    Locked lock(id_);
    channels_[static_cast<size_t>(channel)].gain = g;
}

bool MixDevice::Playing(int channel) const {
    if (!Has(channel)) return false;
    Locked lock(id_);
    return channels_[static_cast<size_t>(channel)].playing();
}

// An ended channel's data() is null, so without the null test a null query would match idle
// channels.
bool MixDevice::Reads(const void* samples) const {
    Locked lock(id_);
    return std::any_of(channels_.begin(), channels_.end(),
                       [samples](const mix::Channel& c) { return samples && c.data() == samples; });
}

void MixDevice::Unhook(const void* samples) {
    if (!samples) return;
    Locked lock(id_);
    for (mix::Channel& c : channels_)
        if (c.data() == samples) c.End();
}

}  // namespace vt
