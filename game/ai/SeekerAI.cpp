/*
 * Steers the computer-controlled seeker and runs its buffs, its stun and its slowing by mucus.
 * Start picks a hider and StartCatch sets the chase going 5 s later; from then on Update follows
 * target, with a noticed prop taking precedence. Once UpdateHiders has run, it and RandomTarget
 * schedule each other, alternating between a hider and an area point. Speed is kept in seekerSpeed
 * and reaches the agent only while the seeker is not stunned, and isBuffExist lets one buff run at
 * a time.
 */
#include "game/ai/SeekerAI.h"

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "game/match/GameCountdown.h"
#include "game/menu/AudioManage.h"
#include "game/shared/ActorFx.h"
#include "game/shared/ActorRules.h"
#include "game/shared/profile.h"

namespace vt {

const std::array<std::string, 18> SeekerAI::modelPath = profile::AIModelPaths();

void SeekerAI::Start() {
    model = fx::CreateActorModel(gameObject(), modelPath);

    for (GameObject* h : engine().FindAllWithTag(profile::kTagHider)) hiders.push_back(h);
    if (!hiders.empty()) target = hiders[engine().random().Range(0, static_cast<int>(hiders.size()))];

    fx::SetActive(coneOfSightPoint, false);
    fx::SetActive(coneOfSight, false);
    Invoke(&SeekerAI::StartCatch, 5.f);

    seekerSpeed = seekerSpeedDefault;
    // The label is placed by hand every frame so it does not turn with the seeker.
    if (SeekerName) SeekerName->transform().SetParent(nullptr, true);

    // Looked up by name only when not already assigned; later uses check for null, so a scene
    // without either object still runs.
    if (!gameCountdown) gameCountdown = fx::FindComponent<GameCountdown>(engine(), profile::kGameCountdown);
    if (!audioManage) audioManage = fx::FindComponent<AudioManage>(engine(), profile::kAudioManage);
}

void SeekerAI::Update() {
    if (SeekerName) SeekerName->transform().SetPosition(transform().position() + Vec3(0, 0.9f, 0));

    const bool ended = gameCountdown && gameCountdown->isGameEnd;
    NavMeshAgent* nav = seekerNav.get();

    // Sent every frame because the target may be moving. The prop branch below runs later in the
    // same frame, so its destination wins.
    if (target && isCatchStart && !ended && nav) nav->SetDestination(target->transform().position());

    // Both transitions wait while the game is paused (time scale 0).
    const bool running = engine().time().timeScale() != 0.f;
    // isGameEnd remembers which state was last applied, so each transition acts once rather than
    // every frame.
    if (ended && !isGameEnd && running) {
        if (nav) nav->SetEnabled(false);
        isGameEnd = true;
        // Standing still from now on, so no run on the spot.
        fx::SetAnimBool(model, "isMove", false);
    } else if (!ended && isGameEnd && running) {
        if (nav) nav->SetEnabled(true);
        isGameEnd = false;
        // A seeker still stunned must not run on the spot; CancelSeekerBeCounter switches the
        // animation back on.
        if (!isBeCounter) fx::SetAnimBool(model, "isMove", true);
    }

    // The prop was taken or has gone. The destination set from target above already stands for
    // this frame, so the chase resumes at once.
    if (isClosingProp && !(prop && prop->activeInHierarchy())) {
        isClosingProp = false;
    } else if (!ended && isClosingProp && nav) {
        nav->SetDestination(prop->transform().position());
    }
}

void SeekerAI::OnTriggerEnter(Collider& other) {
    GameObject& o = other.gameObject();
    if (rules::BodyMeets(*this, o, profile::kTagMucus)) MucusEnter();
    else if (rules::BodyMeets(*this, o, profile::kTagCoin)) rules::TakeCoin(*this, o, audioManage.get());
}

void SeekerAI::OnTriggerStay(Collider& other) {
    // Repeated on every stay, so a step that StepIntoMucus turned down on entry is tried again
    // while the seeker remains in the mucus.
    if (rules::BodyMeets(*this, other.gameObject(), profile::kTagMucus)) MucusEnter();
}

void SeekerAI::OnTriggerExit(Collider& other) {
    // A stunned seeker keeps its mucus state and speed until the stun ends.
    if (!rules::BodyMeets(*this, other.gameObject(), profile::kTagMucus)) return;
    if (rules::StepOutOfMucus(isInMucus, isBeCounter)) ApplySpeed();
}

// The list is rebuilt from the tags, so a hider that is no longer tagged as one, such as a caged
// one, drops out. Buffs call this directly as well as the timer.
void SeekerAI::UpdateHiders() {
    hiders.clear();
    for (GameObject* h : engine().FindAllWithTag(profile::kTagHider)) hiders.push_back(h);
    const bool ended = gameCountdown && gameCountdown->isGameEnd;
    if (!hiders.empty() && isCatchStart && !ended) {
        target = hiders[engine().random().Range(0, static_cast<int>(hiders.size()))];
        if (seekerNav) seekerNav->SetDestination(target->transform().position());
    }
    // Each half of the cycle drops its own pending calls, which keeps a single chain. If
    // RandomTarget is due in 3 s and a buff adds another due in 5 s, the first to run cancels the
    // second.
    CancelInvoke(&SeekerAI::UpdateHiders);
    Invoke(&SeekerAI::RandomTarget, engine().random().Range(2.f, 6.f));
}

void SeekerAI::RandomTarget() {
    // A level without area points keeps the old target rather than stalling the cycle.
    std::vector<GameObject*> points = engine().FindAllWithTag(profile::kTagAreaPoint);
    // Only target changes here; Update passes it to the agent on its next run.
    if (!points.empty()) target = points[engine().random().Range(0, static_cast<int>(points.size()))];
    CancelInvoke(&SeekerAI::RandomTarget);
    Invoke(&SeekerAI::UpdateHiders, engine().random().Range(5.f, 8.f));
}

void SeekerAI::StartCatch() {
    // No hider existed at set-up (or it has gone): take one now, else wander.
    if (!target) {
        std::vector<GameObject*> pool = engine().FindAllWithTag(profile::kTagHider);
        if (pool.empty()) pool = engine().FindAllWithTag(profile::kTagAreaPoint);
        if (!pool.empty()) target = pool[engine().random().Range(0, static_cast<int>(pool.size()))];
    }
    if (seekerNav) seekerNav->SetEnabled(true);
    // Opens the destination updates in Update and the choice of hiders in UpdateHiders.
    isCatchStart = true;
    if (seekerNav && target) seekerNav->SetDestination(target->transform().position());
    fx::SetActive(coneOfSight, true);
    fx::SetActive(coneOfSightPoint, true);
    if (seekerNav) seekerNav->speed = seekerSpeed;
    fx::SetAnimBool(model, "isMove", true);
}

void SeekerAI::SeekerSpeedUp() {
    if (isBuffExist) return;
    isBuffExist = true;
    // A buff also picks a fresh hider at once, cutting short any wandering to an area point.
    UpdateHiders();
    isSpeedUp = true;
    ApplySpeed();
    Invoke(&SeekerAI::CancelSeekerSpeedUp, buffDuration);
}

void SeekerAI::SeekerVisionUp() {
    if (isBuffExist) return;
    isBuffExist = true;
    UpdateHiders();
    rules::SetVision(coneOfSight, coneOfSightPoint, scope, rules::kVisionUp);
    Invoke(&SeekerAI::CancelSeekerVisionUp, buffDuration);
}

void SeekerAI::SeekerPenetrate() {
    if (isBuffExist) return;
    isBuffExist = true;
    UpdateHiders();
    isPenetrate = true;
    Invoke(&SeekerAI::CancelSeekerPenetrate, buffDuration);
}

void SeekerAI::SeekerBeCounter() {
    // A second counter during the stun is ignored, so there is one timer and one cage to return.
    if (isBeCounter) return;
    // Only the agent is stopped. seekerSpeed keeps the running speed, for the stun's end to
    // restore.
    if (seekerNav) seekerNav->speed = 0.f;
    isBeCounter = true;
    fx::SetActive(coneOfSightPoint, false);
    fx::SetActive(coneOfSight, false);
    Invoke(&SeekerAI::CancelSeekerBeCounter, counterDuration);
    if (audioManage) audioManage->PlayCatchAudio();
    fx::PlayPooledEffect(gameObject(), profile::kCatchSmokePath, transform().position());
    cage = fx::TakeCage(gameObject());
    fx::SetAnimBool(model, "isMove", false);
}

// A later prop replaces the earlier one. While isClosingProp is set, RangeDetection lets this
// seeker catch the player but not AI hiders.
void SeekerAI::NoticeProp(GameObject& p) {
    prop = &p;
    isClosingProp = true;
}

void SeekerAI::ShowFootstep() { rules::ShowFootprints(*this); }

void SeekerAI::CancelSeekerSpeedUp() {
    isBuffExist = false;
    isSpeedUp = false;
    ApplySpeed();
}

void SeekerAI::CancelSeekerVisionUp() {
    isBuffExist = false;
    rules::SetVision(coneOfSight, coneOfSightPoint, scope, rules::kVisionNormal);
}

void SeekerAI::CancelSeekerPenetrate() {
    isBuffExist = false;
    isPenetrate = false;
}

void SeekerAI::CancelSeekerBeCounter() {
    // seekerSpeed may have changed meanwhile: a speed buff that ran out during the stun was
    // recorded there but kept from the agent until now.
    if (seekerNav) seekerNav->speed = seekerSpeed;
    fx::SetActive(coneOfSight, true);
    fx::SetActive(coneOfSightPoint, true);
    // From here the scope may catch again and ApplySpeed reaches the agent.
    isBeCounter = false;
    fx::ReturnCage(cage);
    // A stun that outlasts the match leaves the seeker standing.
    if (!isGameEnd) fx::SetAnimBool(model, "isMove", true);
}

void SeekerAI::HideFootstep() { rules::SetFootprints(*this, false); }

void SeekerAI::ApplySpeed() {
    // Worked out afresh from the default rather than adjusted step by step, so buff and mucus can
    // overlap and end in either order without leaving a remainder.
    seekerSpeed = rules::RunningSpeed(seekerSpeedDefault, isSpeedUp, speedUpValue, isInMucus, mucusSpeedDownValue);
    rules::ShowRunSpeed(model, isSpeedUp, isInMucus);
    // A stunned seeker stays still; the stun's end applies seekerSpeed.
    if (seekerNav && !isBeCounter) seekerNav->speed = seekerSpeed;
}

void SeekerAI::MucusEnter() {
    // Stays call this repeatedly; the footprints and the new speed follow only when the step is
    // accepted.
    if (!rules::StepIntoMucus(isInMucus, isBeCounter)) return;
    ShowFootstep();
    ApplySpeed();
}

}  // namespace vt
