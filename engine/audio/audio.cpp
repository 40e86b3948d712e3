// The audio module's bookkeeping, shared by the mixer and the headless twin:
// which source plays what, where it is in its clip, the global pause and the
// play counts. Backends only turn these decisions into sound.

#include "engine/audio/audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vt {

namespace {
// When the log is full, Play drops the oldest quarter in one go, so erasing from the front is
// rare: 4096 records become 3072, and the new one makes 3073.
constexpr size_t kLogLimit = 4096;

// The finite test comes first because std::clamp passes NaN through; NaN and infinities become 0,
// which is silence.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }
}  // namespace

// Atomic, so clips built on different threads still get distinct ids. Counting starts at 1, so 0
// is never handed out.
uint64_t AudioClip::NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

AudioClip::AudioClip(std::string n, std::vector<float> s, int rate, int ch)
    : name(std::move(n)), sampleRate(rate > 0 ? rate : 44100), channels(ch == 2 ? 2 : 1), samples_(std::move(s)) {
    // A stereo buffer with an odd count has a torn last frame.
    if (channels == 2 && samples_.size() % 2) samples_.pop_back();
    // Counted after the trim above: 5 stereo values become 4, which is 2 frames.
    frames_ = static_cast<int>(samples_.size()) / channels;
}

AudioClip::AudioClip(std::string n, int frames, std::function<std::vector<float>()> make, int rate, int ch)
    : name(std::move(n)), sampleRate(rate > 0 ? rate : 44100), channels(ch == 2 ? 2 : 1), frames_(std::max(0, frames)),
      make_(std::move(make)), ready_(false) {}

// Double-checked: the acquire load in ready() pairs with the release store below, so a caller that
// sees true also sees the finished samples without locking. The second test, under the lock, keeps
// threads that waited from making them again.
const std::vector<float>& AudioClip::samples() const {
    if (ready()) return samples_;
    std::lock_guard lock(making_);
    if (!ready()) {
        if (make_) samples_ = make_();
        // Holds the buffer to the promised length whatever make_ returned; with no make_ the clip
        // is all silence.
        samples_.resize(static_cast<size_t>(frames_) * static_cast<size_t>(channels), 0.f);
        ready_.store(true, std::memory_order_release);
    }
    return samples_;
}

bool AudioClip::Release() const {
    if (!make_) return false;
    std::lock_guard lock(making_);
    if (!ready()) return false;
    ready_.store(false, std::memory_order_release);
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<float>().swap(samples_);
    return true;
}

// ------------------------------------------------------------ AudioSource

// Looked up each time rather than cached: a cue is a rare call, and a
// lookup cannot dangle if the module goes first.
Audio* AudioSource::module() const { return engine().GetModule<Audio>(); }

void AudioSource::Play() {
    // Counted before the module and clip are checked, so a call that sounds nothing still adds
    // one, unlike in Audio::totalPlays_.
    ++plays_;
    if (Audio* a = module()) a->Play(*this);
}

void AudioSource::Stop() {
    if (Audio* a = module()) a->Stop(*this);
}

void AudioSource::Pause() {
    if (Audio* a = module()) a->Pause(*this, true);
}

void AudioSource::UnPause() {
    if (Audio* a = module()) a->Pause(*this, false);
}

bool AudioSource::isPlaying() const {
    const Audio* a = module();
    return a && a->IsPlaying(*this);
}

float AudioSource::time() const {
    const Audio* a = module();
    return a ? a->Position(*this) : 0.f;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    if (Audio* a = module()) a->Detach(this);
}

// ------------------------------------------------------------------ Audio

Audio::Audio(Engine& engine) : engine_(engine) {}

Audio::~Audio() {
    // Sources may outlive the module, so their slot numbers are reset. Backend hooks are not
    // called here: the derived backend is already destroyed by now.
    for (auto& v : voices_)
        if (v.source) v.source->voice_ = -1;
}

// Returns the source's slot, reusing its own, then a free one, then growing the list. Slots are
// never erased, so an index stays valid for the backend, but growth may move the voices: take
// references only after this call.
int Audio::Attach(AudioSource* s) {
    if (s->voice_ >= 0 && s->voice_ < static_cast<int>(voices_.size()) && voices_[s->voice_].source == s)
        return s->voice_;
    int slot = -1;
    for (size_t i = 0; i < voices_.size() && slot < 0; ++i)
        if (!voices_[i].source) slot = static_cast<int>(i);
    if (slot < 0) {
        slot = static_cast<int>(voices_.size());
        voices_.emplace_back();
    }
    voices_[slot] = Voice{};
    voices_[slot].source = s;
    s->voice_ = slot;
    return slot;
}

void Audio::Detach(AudioSource* s) {
    const int v = s->voice_;
    // The slot must also point back at this source, or a stale index would release another
    // source's voice.
    if (v < 0 || v >= static_cast<int>(voices_.size()) || voices_[v].source != s) return;
    if (voices_[v].playing) BackendStop(v);
    BackendReleaseVoice(v);
    voices_[v] = Voice{};
    s->voice_ = -1;
}

float Audio::GainOf(const AudioSource& s) const { return s.mute ? 0.f : Clamp01(s.volume) * master_; }

void Audio::Play(AudioSource& s) {
    if (!s.clip) return;
    const int v = Attach(&s);
    Voice& voice = voices_[v];
    // A restart stops the old sound first, while the voice still holds the old clip.
    if (voice.playing) BackendStop(v);
    voice.clip = s.clip;
    voice.playing = true;
    voice.selfPaused = false;
    voice.position = 0.0;
    voice.appliedGain = GainOf(s);
    voice.appliedLoop = s.loop;
    BackendPlay(v, s.clip, s.loop, voice.appliedGain, s.isMusic);
    // Under the global pause a new sound waits at its start.
    if (paused_) BackendPause(v, true);

    ++totalPlays_;
    if (log_.size() >= kLogLimit) log_.erase(log_.begin(), log_.begin() + kLogLimit / 4);
    AudioPlayRecord rec;
    rec.sourceObject = s.gameObject().name();
    rec.clip = s.clip->name;
    rec.volume = voice.appliedGain;
    rec.music = s.isMusic;
    rec.unscaledTime = engine_.time().unscaledTime();
    log_.push_back(std::move(rec));
}

void Audio::Stop(AudioSource& s) {
    const int v = s.voice_;
    if (v < 0 || v >= static_cast<int>(voices_.size()) || voices_[v].source != &s) return;
    Voice& voice = voices_[v];
    if (voice.playing) BackendStop(v);
    voice.playing = false;
    voice.selfPaused = false;
    voice.position = 0.0;
}

void Audio::Pause(AudioSource& s, bool pause) {
    const int v = s.voice_;
    if (v < 0 || v >= static_cast<int>(voices_.size()) || voices_[v].source != &s) return;
    Voice& voice = voices_[v];
    // Acts only on a change, so repeated calls reach the backend once.
    if (!voice.playing || voice.selfPaused == pause) return;
    voice.selfPaused = pause;
    // While the global pause holds, the voice stays held either way.
    if (!paused_) BackendPause(v, pause);
}

bool Audio::IsPlaying(const AudioSource& s) const {
    const int v = s.voice_;
    return v >= 0 && v < static_cast<int>(voices_.size()) && voices_[v].source == &s && voices_[v].playing;
}

float Audio::Position(const AudioSource& s) const {
    if (!IsPlaying(s)) return 0.f;
    return static_cast<float>(voices_[s.voice_].position);
}

void Audio::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    BackendGlobalPause(paused);
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        // Voices paused by their own source are already held, and must stay held when the global
        // pause lifts.
        if (v.source && v.playing && !v.selfPaused) BackendPause(static_cast<int>(i), paused);
    }
}

void Audio::SetMasterVolume(float v) {
    master_ = Clamp01(v);
    // Update() pushes the new gains.
}

uint64_t Audio::PlaysOfClip(const std::string& clipName) const {
    uint64_t n = 0;
    // Counts from the log, so plays trimmed or cleared from it no longer count here, though
    // totalPlays_ keeps them.
    for (const auto& r : log_)
        if (r.clip == clipName) ++n;
    return n;
}

int Audio::playingCount() const {
    int n = 0;
    for (const auto& v : voices_)
        if (v.source && v.playing && !v.selfPaused) ++n;
    return n;
}

void Audio::Update(float, float unscaledDt) {
    // Sound runs on real time: a time scale of 0 (pause menu, advert) does
    // not stop it; only the global pause does.
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.source || !v.playing) continue;
        const int id = static_cast<int>(i);
        const float gain = GainOf(*v.source);
        // Runs before the pause check below, so a volume, mute or master change reaches held
        // voices too.
        if (gain != v.appliedGain) {
            v.appliedGain = gain;
            BackendGain(id, gain);
        }
        if (paused_ || v.selfPaused) continue;
        const double len = v.clip ? v.clip->length() : 0.0;
        v.position += unscaledDt;
        if (v.appliedLoop && len > 0.0) {
            // Keeps the overshoot: in a 2 s loop, 1.75 plus 0.5 gives 0.25. The len test above
            // avoids fmod by zero, which is NaN.
            v.position = std::fmod(v.position, len);
        } else if (BackendReportsEnd() ? !BackendIsPlaying(id) : v.position >= len) {
            // The voice stays attached, so the source's next Play reuses its slot.
            v.playing = false;
            v.position = 0.0;
        } else if (v.position > len) {
            // The clock can run ahead of a device that is still sounding the voice; the position
            // then waits at the clip's end.
            v.position = len;
        }
    }
}

}  // namespace vt
