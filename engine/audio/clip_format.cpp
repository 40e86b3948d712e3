#include "engine/audio/clip_format.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/audio/mix.h"

namespace vt::mix {

namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;

bool InRange(float v) { return v >= -1.f && v <= 1.f; }  // false for NaN too

float Clamped(float v) { return std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f; }

// Moves whatever the stream has ready onto the end of out.
bool Drain(SDL_AudioStream* stream, std::vector<float>& out) {
    for (int ready; (ready = SDL_AudioStreamAvailable(stream)) > 0;) {
        const size_t had = out.size();
        out.resize(had + static_cast<size_t>(ready) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, out.data() + had, ready);
        if (got < 0) return false;
        out.resize(had + static_cast<size_t>(got) / sizeof(float));
    }
    return true;
}

bool Put(SDL_AudioStream* stream, std::span<const float> values) {
    return SDL_AudioStreamPut(stream, values.data(), static_cast<int>(values.size_bytes())) == 0;
}

// SDL's converter to mono at kRate, run until at least `frames` frames are
// out; empty if it fails. Fed in pieces: its byte counts are ints, and a
// long track would pass INT_MAX.
std::vector<float> Resampled(std::span<const float> in, int channels, int sampleRate, size_t frames) {
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), sampleRate, AUDIO_F32SYS, 1, kRate);
    if (!stream) return {};
    constexpr size_t kPiece = 1 << 16;  // values; even, so frames stay whole
    std::vector<float> out;
    out.reserve(frames);
    bool ok = true;
    for (size_t at = 0; ok && at < in.size(); at += kPiece)
        ok = Put(stream, in.subspan(at, std::min(kPiece, in.size() - at))) && Drain(stream, out);
    // The resampler holds back the clip's last few hundred frames for its
    // filter, and SDL_AudioStreamFlush does not always let them out: push
    // silence through until they are.
    const std::vector<float> silence(8192, 0.f);
    for (int i = 0; ok && out.size() < frames && i < 16; ++i) ok = Put(stream, silence) && Drain(stream, out);
    SDL_FreeAudioStream(stream);
    if (!ok) out.clear();
    return out;
}

}  // namespace

bool MixesAsIs(std::span<const float> samples, int channels, int sampleRate) {
    return channels == 1 && sampleRate == kRate && std::all_of(samples.begin(), samples.end(), InRange);
}

std::vector<float> ToMixFormat(std::span<const float> samples, int channels, int sampleRate) {
    if ((channels != 1 && channels != 2) || sampleRate < kMinRate || sampleRate > kMaxRate) return {};
    const size_t frames = samples.size() / static_cast<size_t>(channels);  // a torn last frame goes
    std::vector<float> out(frames * static_cast<size_t>(channels));
    // Clamped before resampling, so a stray NaN or spike is not smeared
    // over its neighbours.
    std::transform(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(out.size()), out.begin(), Clamped);
    if (channels == 1 && sampleRate == kRate) return out;
    const double seconds = static_cast<double>(frames) / sampleRate;
    const auto mixFrames = static_cast<size_t>(std::llround(seconds * kRate));
    if (!out.empty()) out = Resampled(out, channels, sampleRate, mixFrames);
    // The resampler rings past -1..1 on steep edges; the copy is as long as
    // the clip says it is (and silent, should the converter fail).
    out.resize(mixFrames, 0.f);
    std::transform(out.begin(), out.end(), out.begin(), Clamped);
    return out;
}

std::vector<int16_t> ToPcm16(std::span<const float> samples) {
    std::vector<int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float v) {
        return static_cast<int16_t>(std::lround(Clamped(v) * 32767.f));
    });
    return pcm;
}

}  // namespace vt::mix
