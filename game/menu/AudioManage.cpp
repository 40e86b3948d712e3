/*
 * Plays the background music and the sound cues, with volumes that follow the stored mute
 * settings. Start applies both mute settings before it picks a track, because the music methods
 * take a volume of 0 to mean muted and leave it alone. Whoever changes a mute setting must store
 * it first and then call the matching switch method, which reads the preference afresh.
 */
#include "game/menu/AudioManage.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/shared/profile.h"

namespace vt {

void AudioManage::Start() {
    MusicMuteSwitch();
    AudioMuteSwitch();
    PlayRandomBGM();
}

void AudioManage::PlayRandomBGM() {
    AudioSource* music = BGMSource.get();
    if (!music || BGM.empty()) return;
    // Range leaves out its upper bound, so with seven tracks a runs from 0 to 6 and is a valid
    // index.
    const int a = engine().random().Range(0, static_cast<int>(BGM.size()));
    music->clip = BGM[a];
    // A muted source stays silent; a track beyond the table keeps the volume.
    if (music->volume != 0.f && a <= 6) music->volume = kBGMVolume[a];
    music->Play();
}

void AudioManage::PlayMainBGM() {
    AudioSource* music = BGMSource.get();
    if (!music || BGM.empty()) return;
    music->clip = BGM[0];
    if (music->volume != 0.f) music->volume = kBGMVolume[0];
    music->Play();
}

void AudioManage::PauseBGM() {
    if (AudioSource* music = BGMSource.get()) music->Pause();
}

void AudioManage::ContinueBGM() {
    // "Play again": from the start of the track, as the music source does.
    if (AudioSource* music = BGMSource.get()) music->Play();
}

void AudioManage::StopBGM() {
    if (AudioSource* music = BGMSource.get()) music->Stop();
}

// Unmuting has to restore a volume that muting overwrote with 0, so it is looked up again from the
// clip in the source: the second track gives kBGMVolume[1], 0.5.
void AudioManage::MusicMuteSwitch() {
    AudioSource* music = BGMSource.get();
    if (!music) return;
    float trackVolume = 0.f;
    for (size_t i = 0; i < BGM.size(); ++i) {
        if (BGM[i] == music->clip) {
            if (i <= 6) trackVolume = kBGMVolume[i];
            break;
        }
    }
    music->volume = Prefs::Of(engine()).GetInt(profile::kIsMusicMute) == 1 ? 0.f : trackVolume;
}

// Only volumes change here. A muted cue still plays, silently, so the Play methods need no mute
// check.
void AudioManage::AudioMuteSwitch() {
    const bool muted = Prefs::Of(engine()).GetInt(profile::kIsAudioMute) == 1;
    const auto cues = CueSources();
    for (int i = 0; i < 12; ++i)
        if (AudioSource* s = cues[i]->get()) s->volume = muted ? 0.f : kCueVolume[i];
}

void AudioManage::PlayPickUpCoinAudio() { Play(pickUpCoinSource); }
void AudioManage::PlayTransferAudio() { Play(transferSource); }
void AudioManage::PlayClickAudio() { Play(clickSource); }
void AudioManage::PlayCatchAudio() { Play(catchSource); }
void AudioManage::PlayGetPropAudio() { Play(getPropSource); }
void AudioManage::PlaySwitchAudio() {
    DoVibration();
    Play(switchSource);
}
void AudioManage::PlayRescueAudio() { Play(rescueSource); }
void AudioManage::PlayBuyAudio() { Play(buySource); }
void AudioManage::PlayEarnMoneyAudio() { Play(earnMoneySource); }
void AudioManage::PlayStartAudio() { Play(startSource); }
void AudioManage::PlayWinAudio() { Play(winSource); }
void AudioManage::PlayLoseAudio() { Play(loseSouce); }

void AudioManage::DoVibration() {
    // The settings switch stores its choice at once, so the stored value is
    // the switch's state in every scene, with or without the menu.
    if (Prefs::Of(engine()).GetInt(profile::kIsVibrationOff) == 1) return;
    if (Vibration* v = Vibration::Of(engine())) v->Vibrate();
}

// Static, and works through the current engine, so callers need no AudioManage object.
void AudioManage::PauseAudio() {
    if (Engine* e = Engine::Current())
        if (Audio* a = Audio::Of(*e)) a->SetPaused(true);
}

void AudioManage::ContinueAudio() {
    if (Engine* e = Engine::Current())
        if (Audio* a = Audio::Of(*e)) a->SetPaused(false);
}

// The position here selects the volume in kCueVolume: clickSource at index 2 gets 0.5, buySource
// at index 7 gets 0.8. A new cue needs the same place in both, and the array sizes and the loop in
// AudioMuteSwitch must grow with it.
std::array<Ref<AudioSource>*, 12> AudioManage::CueSources() {
    return {&pickUpCoinSource, &transferSource, &clickSource, &catchSource, &getPropSource,   &switchSource,
            &rescueSource,     &buySource,      &earnMoneySource, &startSource, &winSource, &loseSouce};
}

void AudioManage::Play(const Ref<AudioSource>& s) {
    if (AudioSource* src = s.get()) src->Play();
}

}  // namespace vt
