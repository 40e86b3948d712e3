#include "game/ai/SeekerAI.h"

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "game/ai/ConeOfSight.h"
#include "game/match/GameCountdown.h"
#include "game/menu/AudioManage.h"
#include "game/player/Footstep.h"
#include "game/props/PoolManage.h"
#include "game/shared/ActorFx.h"
#include "game/shared/profile.h"

namespace vt {

namespace {
// The AI actors dress from the same eighteen models, listed alphabetically.
std::array<std::string, 18> AIModelPaths() {
    static constexpr const char* names[18] = {
        "baozhatou", "chuanzhang", "chushi", "fashi", "gongren", "maoxianjia", "nongfu", "qingwa", "qiufan",
        "shengdanlaoren", "tiaozi", "xiaochou", "xiaoxuesheng", "xizhuang", "xuesheng", "yisheng", "yongzhuang",
        "zhentan"};
    std::array<std::string, 18> paths;
    for (int i = 0; i < 18; ++i) paths[i] = std::string(profile::kRoleModelsPrefix) + names[i];
    return paths;
}
}  // namespace

const std::array<std::string, 18> SeekerAI::modelPath = AIModelPaths();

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

    if (!gameCountdown) gameCountdown = fx::FindComponent<GameCountdown>(engine(), profile::kGameCountdown);
    if (!audioManage) audioManage = fx::FindComponent<AudioManage>(engine(), profile::kAudioManage);
}

void SeekerAI::Update() {
    if (SeekerName) SeekerName->transform().SetPosition(transform().position() + Vec3(0, 0.9f, 0));

    const bool ended = gameCountdown && gameCountdown->isGameEnd;
    NavMeshAgent* nav = seekerNav.get();

    if (target && isCatchStart && !ended && nav) nav->SetDestination(target->transform().position());

    // Both transitions wait while the game is paused (time scale 0).
    const bool running = engine().time().timeScale() != 0.f;
    if (ended && !isGameEnd && running) {
        if (nav) nav->SetEnabled(false);
        isGameEnd = true;
    } else if (!ended && isGameEnd && running) {
        if (nav) nav->SetEnabled(true);
        isGameEnd = false;
    }

    if (isClosingProp && !(prop && prop->activeInHierarchy())) {
        isClosingProp = false;
    } else if (!ended && isClosingProp && nav) {
        nav->SetDestination(prop->transform().position());
    }
}

void SeekerAI::OnTriggerEnter(Collider& other) {
    if (!fx::BodyTouched(*this)) return;
    GameObject& o = other.gameObject();
    if (o.CompareTag(profile::kTagMucus)) {
        MucusEnter(o);
    } else if (o.CompareTag(profile::kTagCoin)) {
        fx::TakeCoinUnpaid(*this, o, audioManage.get());
    }
}

void SeekerAI::OnTriggerStay(Collider& other) {
    if (other.gameObject().CompareTag(profile::kTagMucus) && fx::BodyTouched(*this)) MucusEnter(other.gameObject());
}

void SeekerAI::OnTriggerExit(Collider& other) {
    if (!other.gameObject().CompareTag(profile::kTagMucus) || !fx::BodyTouched(*this) || isBeCounter) return;
    isInMucus = false;
    ApplySpeed();
}

void SeekerAI::UpdateHiders() {
    hiders.clear();
    for (GameObject* h : engine().FindAllWithTag(profile::kTagHider)) hiders.push_back(h);
    const bool ended = gameCountdown && gameCountdown->isGameEnd;
    if (!hiders.empty() && isCatchStart && !ended) {
        target = hiders[engine().random().Range(0, static_cast<int>(hiders.size()))];
        if (seekerNav) seekerNav->SetDestination(target->transform().position());
    }
    CancelInvoke(&SeekerAI::UpdateHiders);
    Invoke(&SeekerAI::RandomTarget, engine().random().Range(2.f, 6.f));
}

void SeekerAI::RandomTarget() {
    // A level without area points keeps the old target rather than stalling the cycle.
    std::vector<GameObject*> points = engine().FindAllWithTag(profile::kTagAreaPoint);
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
    UpdateHiders();
    isSpeedUp = true;
    ApplySpeed();
    Invoke(&SeekerAI::CancelSeekerSpeedUp, buffDuration);
}

void SeekerAI::SeekerVisionUp() {
    if (isBuffExist) return;
    isBuffExist = true;
    UpdateHiders();
    SetVision(Vec3(16, 16, 0), 4.f, Vec3(16, 10, 16));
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
    if (isBeCounter) return;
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

void SeekerAI::ShowFootstep() {
    CancelInvoke(&SeekerAI::HideFootstep);
    if (auto* f = GetComponent<Footstep>()) f->isFootstepActive = true;
    Invoke(&SeekerAI::HideFootstep, 3.f);
}

void SeekerAI::CancelSeekerSpeedUp() {
    isBuffExist = false;
    isSpeedUp = false;
    ApplySpeed();
}

void SeekerAI::CancelSeekerVisionUp() {
    isBuffExist = false;
    SetVision(Vec3(12, 12, 0), 2.5f, Vec3(12, 10, 12));
}

void SeekerAI::CancelSeekerPenetrate() {
    isBuffExist = false;
    isPenetrate = false;
}

void SeekerAI::CancelSeekerBeCounter() {
    if (seekerNav) seekerNav->speed = seekerSpeed;
    fx::SetActive(coneOfSight, true);
    fx::SetActive(coneOfSightPoint, true);
    isBeCounter = false;
    fx::ReturnCage(cage);
    fx::SetAnimBool(model, "isMove", true);
}

void SeekerAI::HideFootstep() {
    if (auto* f = GetComponent<Footstep>()) f->isFootstepActive = false;
}

void SeekerAI::ApplySpeed() {
    seekerSpeed = seekerSpeedDefault + (isSpeedUp ? speedUpValue : 0.f) + (isInMucus ? mucusSpeedDownValue : 0.f);
    fx::SetAnimFloat(model, "runSpeed", fx::RunSpeed(isSpeedUp, isInMucus));
    // A stunned seeker stays still; the stun's end applies seekerSpeed.
    if (seekerNav && !isBeCounter) seekerNav->speed = seekerSpeed;
}

void SeekerAI::MucusEnter(GameObject&) {
    if (isInMucus || isBeCounter) return;
    isInMucus = true;
    ShowFootstep();
    ApplySpeed();
}

void SeekerAI::SetVision(const Vec3& coneScale, float range, const Vec3& scopeScale) {
    if (coneOfSight) coneOfSight->transform().SetLocalScale(coneScale);
    if (coneOfSightPoint)
        if (auto* cone = coneOfSightPoint->GetComponent<ConeOfSight>()) cone->MaxDistance = range;
    if (scope) scope->transform().SetLocalScale(scopeScale);
}

}  // namespace vt
