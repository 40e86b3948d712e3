/*
 * Drives a computer-controlled hider that roams between area points, shows itself briefly at
 * intervals, can be caged and can free others. Timers set in OnEnable open these phases one after
 * another, and Update then picks one movement rule per frame from flags raised by HeadForCage,
 * ArriveAtCage and NoticeProp. A rescue runs through HeadForCage, ArriveAtCage, StartRescue and,
 * after a delay, Rescue; LoseCage and BeCaught break it off through GiveUpRescue. The caged side
 * is reached through Catchable, and its claim tells other rescuers that the cage is taken. Claims
 * and flags must be released on each of these exits, or a cage stays reserved for nobody.
 */
#include "game/ai/HiderAI.h"

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "game/ai/RangeDetection.h"
#include "game/ai/SeekerAI.h"
#include "game/match/GameCountdown.h"
#include "game/match/GameScene.h"
#include "game/menu/AudioManage.h"
#include "game/player/PlayerControler.h"
#include "game/player/RescueSlider.h"
#include "game/props/EscapePointManage.h"
#include "game/shared/ActorFx.h"
#include "game/shared/ActorRules.h"
#include "game/shared/profile.h"

namespace vt {

const std::array<std::string, 18> HiderAI::modelPath = profile::AIModelPaths();

// Staggers the opening by delay, not by call order: walking starts after 0.2, the hidden layer
// comes on after 2, and the show cycle may run after 5.
void HiderAI::OnEnable() {
    Invoke(&HiderAI::Hide, 2.f);
    Invoke(&HiderAI::StartHide, 0.2f);
    Invoke(&HiderAI::StartCatch, 5.f);
    gameScene = fx::FindComponent<GameScene>(engine(), profile::kGameCanvas);
    // Both float above the hider but must not turn with it.
    if (hiderName) hiderName->transform().SetParent(nullptr, true);
    if (rescueCanvas) rescueCanvas->transform().SetParent(nullptr, true);
    if (!gameCountdown) gameCountdown = fx::FindComponent<GameCountdown>(engine(), profile::kGameCountdown);
    if (!audioManage) audioManage = fx::FindComponent<AudioManage>(engine(), profile::kAudioManage);
}

// Order matters here: the seeker and areaPoints must be filled in before ChooseFarthest, which
// measures every point from the seeker.
void HiderAI::Start() {
    model = fx::CreateActorModel(gameObject(), modelPath);
    GameObject* player = engine().Find(profile::kPlayer);
    isPlayerSeeker = player && player->CompareTag(profile::kTagSeeker);
    hiderSpeed = hiderSpeedDefault;
    seeker = engine().FindWithTag(profile::kTagSeeker);
    escapePointManage = fx::FindComponent<EscapePointManage>(engine(), profile::kEscapePointManage);
    areaPoints.clear();
    if (escapePointManage)
        for (auto& p : escapePointManage->areaPoints) areaPoints.push_back(p);
    farthest = ChooseFarthest();
    displayInterval = engine().random().Range(4.f, 6.f);
}

void HiderAI::Update() {
    const Vec3 pos = transform().position();
    // The name and the rescue canvas lost their parent in OnEnable, so they follow only because
    // their positions are rewritten each frame.
    if (hiderName) hiderName->transform().SetPosition(pos + Vec3(0, 0.9f, 0));
    if (rescueCanvas) rescueCanvas->transform().SetPosition(pos + Vec3(0, 1.5f, 0));

    const float dt = engine().time().deltaTime();
    const bool ended = gameCountdown && gameCountdown->isGameEnd;
    NavMeshAgent* nav = hiderNav.get();

    // Match end, and its undoing by extra time: a free hider's agent runs
    // again (a caged one stays in its cage).
    const bool running = engine().time().timeScale() != 0.f;
    // The member isGameEnd remembers what was last acted on, so each branch runs once per change
    // of the countdown's flag and not every frame. A change seen while the time scale is 0 is
    // handled on the first running frame afterwards.
    if (ended && !isGameEnd && running) {
        if (nav) nav->SetEnabled(false);
        isGameEnd = true;
        if (auto* bar = GetComponent<RescueSlider>()) bar->RescueStop();
        fx::SetAnimBool(model, "isMove", false);
        fx::SetAnimBool(model, "isRescue", false);
    } else if (!ended && isGameEnd && running) {
        isGameEnd = false;
        if (nav && !isBeCaught) nav->SetEnabled(true);
    }

    // Show cycle.
    if (isCatchStart && !isBeCaught && !ended) {
        displayTime += dt;
        if (displayTime >= displayInterval) {
            SetVisibleLayer(profile::kLayerExposedHider);
            if (seeker && seeker->name() != profile::kPlayer)
                if (auto* s = seeker->GetComponent<SeekerAI>()) s->UpdateHiders();
            // The exposure lasts 0.3 unless the hider is caught or starts rescuing meanwhile; Hide
            // then leaves the layer alone.
            Invoke(&HiderAI::Hide, 0.3f);
            // Subtract the old interval before drawing the new one, so the overshoot carries over:
            // with an interval of 4.5 and a timer at 4.52, the next cycle starts at 0.02.
            displayTime -= displayInterval;
            displayInterval = engine().random().Range(4.f, 6.f);
        }
    }

    // Movement: the first rule that holds applies.
    auto go = [nav](const Vec3& p) {
        // A disabled agent (before StartHide, in a cage, after the match) is given no destination.
        if (nav && nav->enabled()) nav->SetDestination(p);
    };
    if (isClosing && !isBeCaught && !ended) {
        if (beHelpHider) go(beHelpHider->transform().position());
        // Heading for a cage drops any noticed prop for good; it is not resumed when the rescue
        // ends.
        isClosingProp = false;
    } else if (isClosingProp && !(prop && prop->activeInHierarchy())) {
        isClosingProp = false;
    } else if (isClosingProp) {
        if (!isBeCaught && !isClosing && !isRescuing && !ended) go(prop->transform().position());
    } else if (!isClosing && !isBeCaught && isHideStart && !ended) {
        Random& rng = engine().random();
        // Despite the method's name this is the area point nearest to the seeker. When it changes,
        // the seeker has moved to another part of the level, so the hider picks a new target
        // without waiting for the timer.
        GameObject* nearest = ChooseFarthest();
        if (nearest != farthest.get()) {
            farthest = nearest;
            target = RandomTarget();
            if (target) {
                const float x = rng.Range(-4.f, 4.f);
                const float z = rng.Range(-4.f, 4.f);
                go(target->transform().position() + Vec3(x, 0, z));
            }
        }
        updateTiming += dt;
        // Not negative before the addition: the first roaming frame re-targets at once.
        if (updateTiming >= dt) {
            target = RandomTarget();
            if (target) {
                const float x = rng.Range(-4.f, 4.f);
                const float y = rng.Range(-4.f, 4.f);
                const float z = rng.Range(-4.f, 4.f);
                go(target->transform().position() + Vec3(x, y, z));
            }
            // The test above amounts to asking whether the timer was at least 0 before this
            // frame's addition. If updateInterval were 3 and dt 0.02, a timer at 0 would become
            // 0.02, pass, and drop to -2.98, giving the next target about 3 seconds later.
            updateTiming -= updateInterval;
        }
    }

    // Rescue start: the scope has just switched this hider from walking to rescuing.
    if (isRescuing && isStartRescue) StartRescue();

    // Face the caged hider while rescuing.
    if (isRescuing && beHelpHider) {
        // Height is dropped so the body turns only about the vertical axis, and a zero offset is
        // skipped because it gives no direction to look in. At time scale 1 each frame covers 5%
        // of the remaining angle, so 90 degrees shrinks by 4.5 first; at scale 0 the turn stops.
        Vec3 d = beHelpHider->transform().position() - pos;
        d.y = 0.f;
        if (d.x != 0.f || d.z != 0.f)
            transform().SetRotation(
                Slerp(transform().rotation(), LookRotation(d), engine().time().timeScale() * 0.05f));
    }

    // Refreshed only while caged; after a release the flag keeps its last value.
    if (isBeCaught && seeker) isSeekerNear = Distance(seeker->transform().position(), pos) <= safeDis;
}

void HiderAI::OnTriggerEnter(Collider& other) {
    GameObject& o = other.gameObject();
    if (rules::BodyMeets(*this, o, profile::kTagMucus)) MucusEnter();
    else if (rules::BodyMeets(*this, o, profile::kTagCoin)) rules::TakeCoin(*this, o, audioManage.get());
}

// Asked again on each stay report, so a step that StepIntoMucus refused on entry can still be
// taken while the hider remains inside.
void HiderAI::OnTriggerStay(Collider& other) {
    if (rules::BodyMeets(*this, other.gameObject(), profile::kTagMucus)) MucusEnter();
}

void HiderAI::OnTriggerExit(Collider& other) {
    if (!rules::BodyMeets(*this, other.gameObject(), profile::kTagMucus)) return;
    if (rules::StepOutOfMucus(isInMucus, isBeCaught)) ApplySpeed();
}

// Returns the live area point with the smallest distance to the seeker, or to the world origin
// without a seeker. The strict comparison lets the earlier point win a tie: distances 7, 3, 3 give
// the second. The result is null when no point is live, and farthestFlag is updated as a side
// effect.
GameObject* HiderAI::ChooseFarthest() {
    GameObject* best = nullptr;
    float bestDist = 0.f;
    const Vec3 s = seeker ? seeker->transform().position() : Vec3(0);
    for (auto& p : areaPoints) {
        GameObject* point = p.get();  // once: each look checks the handle
        if (!point) continue;
        const float d = Distance(point->transform().position(), s);
        if (!best || d < bestDist) {
            best = point;
            bestDist = d;
        }
    }
    if (farthestFlag.get() != best) farthestFlag = best;  // a new handle only when it changes
    return best;
}

// Draws area points at random until one is live and is not the point nearest to the seeker. With
// three live points and index 1 nearest, draws of 1, 1, 2 return the third point.
GameObject* HiderAI::RandomTarget() {
    const int n = static_cast<int>(areaPoints.size());
    if (n == 0) return nullptr;
    GameObject* avoid = ChooseFarthest();
    // With fewer than two points there is nothing else to flee to: take what there is.
    int live = 0;
    // Dead handles are not counted, because the loop below ends only if a live point other than
    // the avoided one exists. This relies on areaPoints holding different objects.
    for (auto& p : areaPoints) live += p ? 1 : 0;
    if (live < 2) {
        for (auto& p : areaPoints)
            if (p) random = p;
        return random.get();
    }
    do {
        random = areaPoints[engine().random().Range(0, n)];
    } while (!random || random.get() == avoid);
    return random.get();
}

// The first check makes a repeated catch harmless: the catch count rises once and one cage is
// taken. Invincibility also stops a catch here, before anything has changed.
void HiderAI::BeCaught() {
    if (isBeCaught || isInvincible) return;
    if (hiderNav) hiderNav->SetEnabled(false);
    SetVisibleLayer(profile::kLayerCaughtHider);
    gameObject().SetTag(profile::kTagHiderBeCaught);
    isBeCaught = true;
    if (hiderNav) hiderNav->speed = 0.f;
    // BeFreed does not undo this count; the rescuer's Rescue takes the one off again.
    if (gameScene) gameScene->ChangeCatchNum(1);
    fx::SetAnimBool(model, "isMove", false);
    fx::SetAnimBool(model, "isRescue", false);
    if (audioManage) audioManage->PlayCatchAudio();
    fx::PlayPooledEffect(gameObject(), profile::kCatchSmokePath, transform().position());
    cage = fx::TakeCage(gameObject());
    // A rescuer caught on the way or at the cage must give its claim back, or the other caged
    // hider would stay reserved.
    if (isClosing || isRescuing) GiveUpRescue();
    if (!isPlayerSeeker && seeker)
        if (auto* s = seeker->GetComponent<SeekerAI>()) s->UpdateHiders();
}

// The current claimer gets true as well, so asking again does not lock it out of its own claim.
bool HiderAI::FreeToClaim(const GameObject& claimer) const {
    return !isBeHelping || helpHiderScope.get() == &claimer;
}

// On a caged hider helpHiderScope names whoever claimed it; on a rescuer, HeadForCage stores the
// rescuer's claiming scope in the same field.
void HiderAI::BeClaimed(GameObject& claimer) {
    isBeHelping = true;
    helpHiderScope = &claimer;
}

// The old claimer's handle stays behind, which is harmless to FreeToClaim because it reads the
// handle only while isBeHelping is set.
void HiderAI::ReleaseClaim() {
    isBeHelping = false;
    if (auto* bar = GetComponent<RescueSlider>()) bar->RescueStop();
}

void HiderAI::BeHeldForRescue() {
    fx::SetConstraints(gameObject(), kFreezeAll);
    if (auto* bar = GetComponent<RescueSlider>()) bar->RescueStart();
}

// The given speed goes to the agent but not into hiderSpeed, so this hider's next ApplySpeed
// replaces it. With hide false the layer set by the catch remains until someone else changes it.
void HiderAI::BeFreed(float agentSpeed, bool hide) {
    if (hiderNav) hiderNav->SetEnabled(true);
    gameObject().SetTag(profile::kTagHider);
    if (hide) SetVisibleLayer(profile::kLayerHiddenHider);
    isBeCaught = false;
    isBeHelping = false;
    if (hiderNav) hiderNav->speed = agentSpeed;
    if (auto* bar = GetComponent<RescueSlider>()) bar->RescueStop();
    fx::ReturnCage(cage);
    fx::SetAnimBool(model, "isMove", true);
    fx::SetAnimBool(model, "isRescue", false);
}

// An AI claims through a scope object that is a child of the rescuing hider, hence the step to the
// parent. Null means no claimer, no parent, or a parent without HiderAI, as BeCarried expects for
// a player's claim.
HiderAI* HiderAI::RescuerOf(GameObject* claimer) {
    Transform* parent = claimer ? claimer->transform().parent() : nullptr;
    return parent ? parent->gameObject().GetComponent<HiderAI>() : nullptr;
}

// Ends the rescue from the caged side when this hider is moved away. An AI rescuer's LoseCage
// releases the claim itself through GiveUpRescue, so that path returns early; the others release
// it at the end.
void HiderAI::BeCarried() {
    if (!isBeHelping) return;
    GameObject* claimer = helpHiderScope.get();
    if (HiderAI* rescuer = RescuerOf(claimer)) {
        rescuer->LoseCage();
        return;
    }
    // The player's claim is its own actor: its rescue stops as an AI's does,
    // or it would free this hider from across the level.
    if (PlayerControler* player = claimer ? claimer->GetComponent<PlayerControler>() : nullptr)
        if (player->beHelpHider.get() == &gameObject()) player->LoseCage();
    ReleaseClaim();
}

void HiderAI::LoseCage() {
    if (!isClosing && !isRescuing) return;
    // Must be read before GiveUpRescue resets both flags. It is true only once StartRescue has
    // run; a hider still walking to the cage has no layer, animation or speed to restore.
    const bool wasRescuing = isRescuing && !isStartRescue;
    // Without this the pending timer would still free the caged hider after the rescue was lost.
    CancelInvoke(&HiderAI::Rescue);
    GiveUpRescue();
    if (wasRescuing) {
        SetVisibleLayer(profile::kLayerHiddenHider);
        fx::SetAnimBool(model, "isRescue", false);
        if (hiderNav && !isBeCaught) hiderNav->speed = hiderSpeed;
    }
}

void HiderAI::NoticeProp(GameObject& p) {
    prop = &p;
    isClosingProp = true;
}

// Only records the goal; Update sends the agent there every frame while isClosing holds, so a cage
// that moves is followed.
void HiderAI::HeadForCage(GameObject& caged, GameObject& claimingScope) {
    beHelpHider = &caged;
    helpHiderScope = &claimingScope;
    isClosing = true;
    isRescuing = false;
}

// The next Update sees isRescuing together with isStartRescue and calls StartRescue. That needs
// isStartRescue to be true, which is why Rescue and GiveUpRescue both set it again.
void HiderAI::ArriveAtCage() {
    isClosing = false;
    isRescuing = true;
}

// All three buffs share isBuffExist, so only one runs at a time; a request during another buff is
// dropped and neither queued nor added to the remaining time.
void HiderAI::HiderSpeedUp() {
    if (isBuffExist) return;
    isBuffExist = true;
    isSpeedUp = true;
    ApplySpeed();
    Invoke(&HiderAI::CancelHiderSpeedUp, buffDuration);
}

void HiderAI::HiderInvincible() {
    if (isBuffExist) return;
    isBuffExist = true;
    isInvincible = true;
    Invoke(&HiderAI::CancelHiderInvincible, buffDuration);
}

void HiderAI::HiderCounter() {
    if (isBuffExist) return;
    isBuffExist = true;
    isCounter = true;
    Invoke(&HiderAI::CancelHiderCounter, buffDuration);
}

void HiderAI::ShowFootstep() { rules::ShowFootprints(*this); }

void HiderAI::StartHide() {
    if (hiderNav) hiderNav->SetEnabled(true);
    isHideStart = true;
    fx::SetAnimBool(model, "isMove", true);
}

// Reached from timers that may fire late, so a caught hider keeps its caught layer and a rescuing
// one stays exposed.
void HiderAI::Hide() {
    if (isBeCaught || isRescuing) return;
    SetVisibleLayer(profile::kLayerHiddenHider);
}

// Opens the show cycle in Update; BeCaught does not consult this flag.
void HiderAI::StartCatch() { isCatchStart = true; }

// Completes the rescue when the delay set by StartRescue runs out. If this hider was caught or the
// match ended meanwhile, nobody is freed.
void HiderAI::Rescue() {
    if (isBeCaught || (gameCountdown && gameCountdown->isGameEnd)) return;
    if (hiderNav) hiderNav->speed = hiderSpeed;
    isClosing = false;
    isRescuing = false;
    isStartRescue = true;
    SetVisibleLayer(profile::kLayerHiddenHider);
    if (gameScene) gameScene->ChangeCatchNum(-1);
    fx::SetAnimBool(model, "isRescue", false);

    if (GameObject* caged = beHelpHider.get()) {
        fx::PlayPooledEffect(*caged, profile::kRescueEffectPath, caged->transform().position());
        if (audioManage) audioManage->PlayRescueAudio();
        // The freed hider walks on at its rescuer's speed.
        if (auto* c = caged->GetComponent<Catchable>()) c->BeFreed(hiderSpeed, true);
    }
    if (helpHiderScope)
        if (auto* sc = helpHiderScope->GetComponent<RangeDetection>()) sc->ClearRescue();
    if (!isPlayerSeeker && seeker)
        if (auto* s = seeker->GetComponent<SeekerAI>()) s->UpdateHiders();
}

void HiderAI::CancelHiderSpeedUp() {
    isBuffExist = false;
    isSpeedUp = false;
    ApplySpeed();
}

void HiderAI::CancelHiderInvincible() {
    isBuffExist = false;
    isInvincible = false;
}

void HiderAI::CancelHiderCounter() {
    isBuffExist = false;
    isCounter = false;
}

void HiderAI::HideFootstep() { rules::SetFootprints(*this, false); }

// Works from hiderSpeedDefault rather than the current speed, so buffs and mucus can begin and end
// in any order without compounding.
void HiderAI::ApplySpeed() {
    hiderSpeed = rules::RunningSpeed(hiderSpeedDefault, isSpeedUp, speedUpValue, isInMucus, mucusSpeedDownValue);
    rules::ShowRunSpeed(model, isSpeedUp, isInMucus);
    // A caught or rescuing hider stands still; its rescue's end applies hiderSpeed.
    if (hiderNav && !isBeCaught && !isRescuing) hiderNav->speed = hiderSpeed;
}

// Object, name label and meshes change together, or a hidden hider's name would give it away. The
// object's layer also matters to sight: ConeOfSight treats hits on the hidden layer as nothing
// seen.
void HiderAI::SetVisibleLayer(int layer) {
    gameObject().SetLayer(layer);
    if (hiderName) hiderName->SetLayer(layer);
    fx::SetMeshLayer(model, layer);
}

void HiderAI::MucusEnter() {
    if (!rules::StepIntoMucus(isInMucus, isBeCaught)) return;
    ShowFootstep();
    ApplySpeed();
}

void HiderAI::StartRescue() {
    // Shown while rescuing, body and all: a seeker player sees who is at the cage.
    SetVisibleLayer(profile::kLayerExposedHider);
    if (model) model->SetLayer(profile::kLayerExposedHider);
    if (hiderNav) hiderNav->speed = 0.f;
    fx::SetConstraints(gameObject(), kFreezeAll);
    rescueTime = fx::StoredRescueTime(engine());
    Invoke(&HiderAI::Rescue, rescueTime);
    // Keeps Update from calling this again next frame, which would schedule another Rescue each
    // time.
    isStartRescue = false;
    fx::SetAnimBool(model, "isRescue", true);
    if (beHelpHider)
        if (auto* c = beHelpHider->GetComponent<Catchable>()) c->BeHeldForRescue();
}

// Clears the claim, the scope and the flags only; layer, animation, speed and the pending Rescue
// timer are the caller's to settle, as LoseCage does.
void HiderAI::GiveUpRescue() {
    // The cage is left for another rescuer.
    if (beHelpHider)
        if (auto* c = beHelpHider->GetComponent<Catchable>()) c->ReleaseClaim();
    if (helpHiderScope)
        if (auto* sc = helpHiderScope->GetComponent<RangeDetection>()) sc->ClearRescue();
    isClosing = false;
    isRescuing = false;
    isStartRescue = true;
}

}  // namespace vt
