#pragma once
// The one audio object of a run: background music, the twelve sound cues
// and vibration, following the stored mute switches. Created from
// "Prefabs/Audio/AudioManage" by the first scene that needs it, named
// "AudioManage", and kept across scene loads.

#include <array>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "game/shared/ActorParts.h"

namespace vt {

class AudioClip;
class AudioSource;

class AudioManage : public Component, public parts::CoinSound {
public:
    std::vector<std::shared_ptr<AudioClip>> BGM;  // music tracks; the first seven have set volumes
    Ref<AudioSource> BGMSource;
    Ref<AudioSource> pickUpCoinSource, transferSource, clickSource, catchSource, getPropSource,
        switchSource, rescueSource, buySource, earnMoneySource, startSource, winSource, loseSouce;

    // Music volume per track index (tracks beyond keep the current volume).
    static constexpr float kBGMVolume[7] = {0.3f, 0.5f, 0.6f, 0.5f, 0.5f, 0.5f, 0.6f};
    // Full volume of each cue, in the order of the sources above.
    static constexpr float kCueVolume[12] = {0.2f, 1.f, 0.5f, 1.f, 1.f, 1.f, 1.f, 0.8f, 0.8f, 1.f, 1.f, 1.f};

    void Start() override;

    // Music.
    void PlayRandomBGM();
    void PlayMainBGM();
    void PauseBGM();
    void ContinueBGM();
    void StopBGM();
    // Apply the stored mute switches to the volumes.
    void MusicMuteSwitch();
    void AudioMuteSwitch();

    // Cues: each starts its source from the beginning.
    void PlayPickUpCoinAudio();
    void PlayCoinSound() override { PlayPickUpCoinAudio(); }  // the shared coin rule's way in
    void PlayTransferAudio();
    void PlayClickAudio();
    void PlayCatchAudio();
    void PlayGetPropAudio();
    void PlaySwitchAudio();  // vibrates first
    void PlayRescueAudio();
    void PlayBuyAudio();
    void PlayEarnMoneyAudio();
    void PlayStartAudio();
    void PlayWinAudio();
    void PlayLoseAudio();

    // One short vibration unless vibration is switched off.
    void DoVibration();

    // The twelve cue sources in the order of kCueVolume.
    std::array<Ref<AudioSource>*, 12> CueSources();

    // Pause and resume every sound of the running engine at once.
    static void PauseAudio();
    static void ContinueAudio();

private:
    static void Play(const Ref<AudioSource>& s);
};

}  // namespace vt
