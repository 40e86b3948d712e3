/*
 * Drives the player's actor in both the seeker and the hider role. OnEnable reads the stored role,
 * sets tag, layer and base speed, and opens one of two gate flags; a delayed StatrCatch or
 * StatrHide opens the other, and steering is refused until both are set. A fixed step then takes
 * its direction from one source, tried in the order autopilot, touch, mouse, keys, and hands it to
 * TurnToward and Move. Being caught, stunned or busy with a rescue is kept in flags that go
 * together with the body's constraints and the animator's flags, so they have to change together.
 * Buffs share the single slot isBuffExist, which a timed cancel clears.
 */
#include "game/player/PlayerControler.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/match/GameCountdown.h"
#include "game/match/GameScene.h"
#include "game/match/MoneyManage.h"
#include "game/menu/AudioManage.h"
#include "game/menu/Localization.h"
#include "game/menu/PlayerName.h"
#include "game/menu/TextTable.h"
#include "game/player/Buff.h"
#include "game/player/Footstep.h"
#include "game/player/RescueSlider.h"
#include "game/props/PropEffects.h"
#include "game/shared/ActorFx.h"
#include "game/shared/ActorRules.h"
#include "game/shared/profile.h"

namespace vt {

namespace {

// One fixed step of the default 50 per second: the game's speeds are units
// per second at that step, whatever the engine's fixed step is set to.
constexpr float kStepLength = 0.02f;
// Fraction of the remaining turn taken per moving step.
constexpr float kTurnFactor = 0.05f;

}  // namespace

// CreateModel indexes this table without a bounds check, so rules::SkinInUse has to return 0 to
// 17.
const std::array<std::string, 18> PlayerControler::modelPath = profile::SkinModelPaths();

// ---------------------------------------------------------------- lifecycle

void PlayerControler::OnEnable() {
    Engine& e = engine();
    Prefs& prefs = Prefs::Of(e);
    // The sight cone stays hidden for both roles here; for a seeker StatrCatch shows it once the
    // hide phase is over.
    fx::SetActive(coneOfSightPoint, false);
    fx::SetActive(coneOfSight, false);
    if (GameObject* tip = e.Find(profile::kMoveTip)) moveTip = tip->ref();
    fx::SetActive(moveTip, false);
    gameObject().SetName(profile::kPlayer);
    // The body is held still until StatrCatch or StatrHide loosens it to a rotation freeze.
    SetConstraints(kFreezeAll);

    const std::string role = prefs.GetString(profile::kPlayerIdentity);
    // The bonus level makes the player a seeker whatever role is stored. A role that matches
    // neither branch leaves the body frozen and schedules no start.
    if (role == profile::kSeeker || e.activeSceneName() == profile::kSceneBonusLevel) {
        gameObject().SetLayer(profile::kLayerSeekerPlayer);
        gameObject().SetTag(profile::kTagSeeker);
        if (scope) scope->SetTag(profile::kTagSeekerScope);
        Invoke(&PlayerControler::StatrCatch, 5.f);
        // A seeker has no hiding to wait for, so this half of the gate opens now. CanSteer still
        // refuses until StatrCatch sets isCatchStart five seconds later.
        isHideStart = true;
    } else if (role == profile::kHider) {
        gameObject().SetLayer(profile::kLayerHiddenHider);
        gameObject().SetTag(profile::kTagHider);
        if (GameObject* s = e.FindWithTag(profile::kTagSeeker)) seeker = s->ref();
        // Must come before speed is copied from speedDefault below, and before StatrHide can start
        // a speed buff that computes from it.
        speedDefault = 4.f;
        if (scope) scope->SetTag(profile::kTagPlayerHideScope);
        // Delayed instead of called directly: a starting speed buff applied here would be
        // overwritten when speed is set to speedDefault further down.
        Invoke(&PlayerControler::StatrHide, 0.01f);
        isCatchStart = true;
        fx::SetActive(moveTip, true);
    }

    if (GameObject* label = playerName.get()) {
        // The store may hold anything (an old build, a hand-edited file): the label shows it cleaned.
        std::string shown = player_name::Sanitize(prefs.GetString(profile::kPlayerName));
        // A name with nothing left after cleaning falls back to the default name in the current
        // language.
        if (shown.empty()) shown = TextTable::Of(e).Get(TextId::PlayerName, Localization::Current());
        if (auto* text = label->GetComponent<TextMesh>()) text->SetText(shown);
        // Detached, the label no longer turns with the actor. Update has to move it along each
        // frame, and does the same for the rescue canvas.
        label->transform().SetParent(nullptr, true);
    }
    if (GameObject* canvas = rescueCanvas.get()) canvas->transform().SetParent(nullptr, true);

    speed = speedDefault;
    if (auto* c = fx::FindComponent<GameScene>(e, profile::kGameCanvas)) gameScene = c->ref<GameScene>();
    if (auto* m = fx::FindComponent<MoneyManage>(e, profile::kMoneyManage)) moneyManage = m->ref<MoneyManage>();
    // The rescue length is a per-match setting; a shortened one never carries over.
    prefs.SetFloat(profile::kRescueTime, 2.f);
}

void PlayerControler::Start() {
    Engine& e = engine();
    CreateModel();
    // The lookups in this method fill only references that are still empty, so one that is already
    // set is kept.
    if (!pausebutton)
        if (GameObject* b = e.Find(profile::kPauseButton)) pausebutton = b->ref();
    if (!gameCountdown)
        if (auto* c = fx::FindComponent<GameCountdown>(e, profile::kGameCountdown))
            gameCountdown = c->ref<GameCountdown>();
    if (!audioManage)
        if (auto* a = fx::FindComponent<AudioManage>(e, profile::kAudioManage)) audioManage = a->ref<AudioManage>();
    if (!buffUI)
        if (auto* b = fx::FindComponent<Buff>(e, profile::kGameCanvas)) buffUI = b->ref<Buff>();
    // The AI seeker may be created after this actor was enabled.
    if (!seeker && CompareTag(profile::kTagHider))
        if (GameObject* s = e.FindWithTag(profile::kTagSeeker)) seeker = s->ref();
    // Runs after OnEnable has set speed to speedDefault. With the seeker's default of 3 the bonus
    // level is run at 6 units per second.
    if (e.activeSceneName() == profile::kSceneBonusLevel) speed = speedDefault * 2.f;
}

void PlayerControler::FixedUpdate() {
    // The gate is tested before any source of input, so the autopilot is held back by a catch, a
    // stun or the match end just as a finger is.
    if (!CanSteer()) {
        SetAnimBool("isMove", false);
        return;
    }
    if (steerActive_) {
        // Once the autopilot is active, real input is not read at all, even while its finger is
        // up. Only ClearSteer gives control back.
        if (!steerHeld_) {
            SetAnimBool("isMove", false);
            return;
        }
        SetAnimBool("isMove", true);
        // A zero drag has no direction to look along, so the actor keeps its heading and runs on.
        if (steerDrag_ != Vec2(0)) TurnToward(steerDrag_);
        Move();
        return;
    }

    Input* input = Input::Of(engine());
    if (!input) {
        SetAnimBool("isMove", false);
        return;
    }
    const Touch* touch = nullptr;
    // Picks the first touch still on the screen. Entries for lifted or cancelled fingers are
    // passed over, so a second finger takes over when the first goes up.
    for (int i = 0; i < input->touchCount() && !touch; ++i) {
        const Touch& t = input->GetTouch(i);
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) touch = &t;
    }
    if (touch) {
        // A press on the pause button ends the step here, so it neither steers nor falls through
        // to the mouse or the keys.
        if (PointerOnPauseButton(touch->position)) return;
        // Touches change per frame and steps run per fixed tick, so a step can
        // miss the frame a finger came down in; any step that runs the actor
        // shows it running.
        SetAnimBool("isMove", true);
        // A finger held still adds no turn but still runs the actor straight ahead.
        if (touch->phase == TouchPhase::Moved) TurnToward(touch->deltaPosition);
        Move();
        return;
    }
    if (input->GetMouseButton(0)) {
        if (PointerOnPauseButton(input->mousePosition())) return;
        SetAnimBool("isMove", true);
        const Vec2 axes(input->GetAxis("Mouse X"), input->GetAxis("Mouse Y"));
        if (axes != Vec2(0)) TurnToward(axes);
        Move();
        return;
    }
    // Arrow keys, WASD and a pad's stick: a drag held in that direction.
    const Vec2 keys = input->moveAxes();
    // Keys and stick come last, so a finger or a held mouse button outranks them.
    if (keys != Vec2(0)) {
        SetAnimBool("isMove", true);
        TurnToward(keys);
        Move();
        return;
    }
    SetAnimBool("isMove", false);
}

void PlayerControler::Update() {
    Engine& e = engine();
    // The countdown stops when the match ends, so a rescue still under way then is not completed
    // or rewarded.
    if (isRescuing && !MatchOver()) {
        if (auto* body = GetComponent<Rigidbody>()) body->SetVelocity(Vec3(0));
        rescueTiming -= e.time().deltaTime();
        // Rescue clears isRescuing, so it fires once for each countdown and not on every later
        // frame.
        if (rescueTiming <= 0.f) Rescue();
    }
    const Vec3 here = transform().position();
    if (GameObject* label = playerName.get()) label->transform().SetPosition(here + Vec3(0, 0.9f, 0));
    if (GameObject* canvas = rescueCanvas.get()) canvas->transform().SetPosition(here + Vec3(0, 1.5f, 0));
    // Refreshed only while the player is caged; at other times the flag keeps its last value.
    if (isBeCaught)
        if (GameObject* s = seeker.get()) isSeekerNear = Distance(s->transform().position(), here) <= safeDis;
}

void PlayerControler::OnTriggerEnter(Collider& other) {
    GameObject& o = other.gameObject();
    if (rules::BodyMeets(*this, o, profile::kTagCoin)) PickUpCoin(o);
    else if (rules::BodyMeets(*this, o, profile::kTagMucus)) MucusEnter();
}

void PlayerControler::OnTriggerStay(Collider& other) {
    GameObject& o = other.gameObject();
    if (o.CompareTag(profile::kTagMucus)) {
        // Tried again on each overlapping step, because an actor caged or stunned when it touched
        // the mucus may be free by now.
        if (rules::BodyMeets(*this, o, profile::kTagMucus)) MucusEnter();
        return;
    }
    // Repeating the attempt while the overlap lasts lets the player take over a cage whose earlier
    // claim has since been released.
    TryStartRescue(o);
}

void PlayerControler::OnTriggerExit(Collider& other) {
    // Only a slowed actor has anything to undo.
    if (!rules::BodyMeets(*this, other.gameObject(), profile::kTagMucus)) return;
    if (rules::StepOutOfMucus(isInMucus, !isInMucus)) ApplySpeed();
}

void PlayerControler::OnCollisionEnter(const Collision& collision) {
    if (collision.gameObject) TryStartRescue(*collision.gameObject);
}

void PlayerControler::OnCollisionExit(const Collision& collision) {
    GameObject* o = collision.gameObject;
    if (!o || !CompareTag(profile::kTagHider) || !o->CompareTag(profile::kTagHiderBeCaught)) return;
    HiderAI* hider = o->GetComponent<HiderAI>();
    // The claim must be the player's own. Without this test, brushing past a cage that an AI hider
    // is opening would cancel that hider's rescue.
    if (!hider || !hider->isBeHelping || hider->helpHiderScope.get() != &gameObject()) return;
    // Breaking off the contact gives the claim up; leaving a scope overlap does not.
    hider->ReleaseClaim();
    StopRescue();
}

// ------------------------------------------------------------ public operations

void PlayerControler::CreateModel() {
    // A stored skin out of range or never bought shows as the first skin.
    const int index = rules::SkinInUse(engine());
    Engine& e = engine();
    // Without the prefab the actor plays on with no model; SetAnimBool then finds no animator and
    // does nothing.
    if (!e.HasPrefab(modelPath[index])) return;
    Transform& t = transform();
    // The actor's centre is 0.45 above the floor, so the model is placed that much lower to stand
    // on it.
    GameObject* m = e.Instantiate(modelPath[index], t.position() - Vec3(0, 0.45f, 0), t.rotation());
    m->transform().SetParent(&t, true);
    // Set after parenting, so the factor of 7 is relative to the actor and replaces whatever scale
    // the parenting worked out.
    m->transform().SetLocalScale(Vec3(7.f));
    model = m->ref();
}

void PlayerControler::WinAni() {
    DoRotate(transform(), Vec3(0, 180, 0), 1.f);
    SetAnimBool("isDance", true);
    // The field outlives the cage's stay with the player; a cage handed on to
    // someone else since then is theirs and stays shown.
    if (GameObject* c = cage.get())
        if (c->transform().parent() == &transform()) c->SetActive(false);
}

void PlayerControler::FreezeRid() { SetConstraints(kFreezeAll); }

void PlayerControler::ShowFootstep() { rules::ShowFootprints(*this); }

void PlayerControler::HideFootstep() { rules::SetFootprints(*this, false); }

// Seeker role.

void PlayerControler::StatrCatch() {
    fx::SetActive(moveTip, true);
    // The second half of the seeker's gate: from here CanSteer can return true.
    isCatchStart = true;
    if (engine().activeSceneName() != profile::kSceneBonusLevel) fx::SetActive(coneOfSight, true);
    fx::SetActive(coneOfSightPoint, true);
    // Loosens the freeze set in OnEnable: the body can move again but not tip over.
    SetConstraints(kFreezeRotation);

    Prefs& prefs = Prefs::Of(engine());
    const std::string buff = prefs.GetString(profile::kBuff);
    // Only the seeker's own starting buffs apply; a hider's stays stored for a later match.
    if (buff == profile::kBuffSpeedUp) PlayerSpeedUp();
    else if (buff == profile::kBuffVisionUp) PlayerVisionUp();
    else if (buff == profile::kBuffPenetrate) PlayerPenetrate();
    else return;
    // Reached only when a buff was applied, so the same one is not granted again in the next
    // match.
    prefs.SetString(profile::kBuff, "");
}

void PlayerControler::CatchReward() {
    if (MoneyManage* m = moneyManage.get()) m->CatchReward();
}

void PlayerControler::PlayerBeCounter() {
    // A second stun during the first would queue another cancel and take another cage, while the
    // field remembers only one.
    if (isBeCounter) return;
    Vibrate();
    isBeCounter = true;
    fx::SetActive(coneOfSightPoint, false);
    fx::SetActive(coneOfSight, false);
    Invoke(&PlayerControler::CancelPlayerBeCounter, counterDuration);
    // The bar fills for its own fixed 3 seconds, not from counterDuration. The two values must
    // stay equal for the bar to run out as the stun ends.
    if (auto* bar = GetComponent<RescueSlider>()) bar->RescueSelfStart();
    SetConstraints(kFreezeAll);
    if (AudioManage* a = audioManage.get()) a->PlayCatchAudio();
    const Vec3 here = transform().position();
    fx::PlayPooledEffect(gameObject(), profile::kCatchSmokePath, here);
    // Kept in the field because CancelPlayerBeCounter needs it to give the cage back.
    if (GameObject* c = fx::TakeCage(gameObject())) cage = c->ref();
    SetAnimBool("isMove", false);
}

void PlayerControler::CancelPlayerBeCounter() {
    isBeCounter = false;
    fx::SetActive(coneOfSight, true);
    fx::SetActive(coneOfSightPoint, true);
    SetConstraints(kFreezeRotation);
    // Lasts only until the next fixed step, which sets the flag from the actual input, so a player
    // holding nothing is shown standing.
    SetAnimBool("isMove", true);
    fx::ReturnCage(cage);
}

// Hider role.

void PlayerControler::StatrHide() {
    // The hider's second gate flag; isCatchStart was already set in OnEnable.
    isHideStart = true;
    SetConstraints(kFreezeRotation);
    // The hider's starting buff runs twice as long as one from a prop.
    buffDuration = 10.f;
    Prefs& prefs = Prefs::Of(engine());
    const std::string buff = prefs.GetString(profile::kBuff);
    bool applied = true;
    if (buff == profile::kBuffSpeedUp) PlayerSpeedUp();
    else if (buff == profile::kBuffInvincible) PlayerInvincible();
    else if (buff == profile::kBuffCounter) PlayerCounter();
    else applied = false;
    if (applied) prefs.SetString(profile::kBuff, "");
    // Can go back at once: the buff has already handed the 10 seconds to its bar and to its timed
    // cancel.
    buffDuration = 5.f;
}

void PlayerControler::PlayerBeCaught() {
    // A second catch of a caged player would count it twice.
    if (isInvincible || isBeCaught) return;
    // Set first, as it closes the steering gate and makes a repeated catch return at the guard
    // above.
    isBeCaught = true;
    Vibrate();
    if (isRescuing) {
        // The hider stays caged for someone else to free.
        if (GameObject* h = beHelpHider.get())
            if (auto* caged = h->GetComponent<Catchable>()) caged->ReleaseClaim();
        SetAnimBool("isRescue", false);
    }
    isRescuing = false;
    rescueTiming = StoredRescueTime();
    if (GameScene* g = gameScene.get()) g->ChangeCatchNum(1);
    // The new tag also bars the player from starting rescues, since TryStartRescue asks for the
    // hider tag.
    gameObject().SetTag(profile::kTagHiderBeCaught);
    gameObject().SetLayer(profile::kLayerCaughtHider);
    // Let the actor settle onto the floor for a second, then hold it.
    SetConstraints(kFreezeAllButPositionY);
    Invoke(&PlayerControler::FreezeRid, 1.f);
    // The AI seeker is told only now, when the player's flag, tag and layer all say caught.
    if (GameObject* s = engine().FindWithTag(profile::kTagSeeker))
        if (auto* ai = s->GetComponent<SeekerAI>()) ai->UpdateHiders();
    if (AudioManage* a = audioManage.get()) a->PlayCatchAudio();
    fx::PlayPooledEffect(gameObject(), profile::kCatchSmokePath, transform().position());
    if (GameObject* c = fx::TakeCage(gameObject())) cage = c->ref();
    SetAnimBool("isMove", false);
    SetAnimBool("isRescue", false);
}

void PlayerControler::Rescue() {
    GameObject* h = beHelpHider.get();
    HiderAI* hider = h ? h->GetComponent<HiderAI>() : nullptr;
    // A rescuer who has been caught cannot finish: the claim goes back and nothing is rewarded or
    // counted.
    if (isBeCaught) {
        if (hider) hider->ReleaseClaim();
        return;
    }
    // Cleared before the check for a vanished hider, or Update would call this again every frame.
    isRescuing = false;
    if (!hider) return;  // the hider went with its scene
    Vibrate();
    if (MoneyManage* m = moneyManage.get()) m->RescueReward();
    // Takes back the one that a catch adds to the count.
    if (GameScene* g = gameScene.get()) g->ChangeCatchNum(-1);

    // At its own speed, and seen until its next show hides it again.
    hider->BeFreed(hider->hiderSpeed, false);

    if (AudioManage* a = audioManage.get()) a->PlayRescueAudio();
    SetConstraints(kFreezeRotation);
    fx::PlayPooledEffect(*h, profile::kRescueEffectPath, h->transform().position());
    SetAnimBool("isRescue", false);
}

void PlayerControler::LoseCage() {
    // Without a rescue under way there is nothing to stop, and StopRescue would loosen a body that
    // may be frozen for another reason, such as a cage or a stun.
    if (!isRescuing) return;
    StopRescue();
}

// Caged, claimed and freed by AI hiders.

bool PlayerControler::FreeToClaim(const GameObject& claimer) const {
    // The hider that already holds the claim gets true as well, so it can ask again without
    // locking itself out.
    return !isBeHelping || helpHiderScope.get() == &claimer;
}

void PlayerControler::BeClaimed(GameObject& claimer) {
    isBeHelping = true;
    helpHiderScope = claimer.ref();
}

void PlayerControler::BeCarried() {
    if (!isBeHelping) return;
    // A known rescuer is told to drop the cage itself, so its own state ends too. When none is
    // found, only the claim on the player is cleared, which opens the cage to others.
    if (HiderAI* rescuer = HiderAI::RescuerOf(helpHiderScope.get())) rescuer->LoseCage();
    else ReleaseClaim();
}

void PlayerControler::ReleaseClaim() {
    // helpHiderScope keeps its old value. That does no harm, because FreeToClaim and BeCarried
    // look at isBeHelping first.
    isBeHelping = false;
    if (auto* bar = GetComponent<RescueSlider>()) bar->RescueStop();
}

void PlayerControler::BeHeldForRescue() {
    SetConstraints(kFreezeAll);
    if (auto* bar = GetComponent<RescueSlider>()) bar->RescueStart();
}

// The agent speed is left unnamed because the player moves by its own speed field.
void PlayerControler::BeFreed(float, bool hide) {
    gameObject().SetTag(profile::kTagHider);
    // Without hide, the layer set by the catch is left as it is.
    if (hide) gameObject().SetLayer(profile::kLayerHiddenHider);
    // Reopens the steering gate, so the constraints are loosened in the same call.
    isBeCaught = false;
    isBeHelping = false;
    SetConstraints(kFreezeRotation);
    fx::ReturnCage(cage);
    SetAnimBool("isMove", false);
    SetAnimBool("isRescue", false);
}

// Buffs.

bool PlayerControler::BeginBuff() {
    // A refused buff is dropped, not queued, and does not lengthen the running one. Callers must
    // return on false, or their cancel would free a slot that belongs to another buff.
    if (isBuffExist) return false;
    Vibrate();
    isBuffExist = true;
    return true;
}

void PlayerControler::PlayerSpeedUp() {
    if (!BeginBuff()) return;
    // The flag goes first because ApplySpeed works the speed out from it.
    isSpeedUp = true;
    ApplySpeed();
    ShowBuffBar(profile::kBuffSpeedUp);
    Invoke(&PlayerControler::CancelPlayerSpeedUp, buffDuration);
}

void PlayerControler::PlayerVisionUp() {
    if (!BeginBuff()) return;
    rules::SetVision(coneOfSight, coneOfSightPoint, scope, rules::kVisionUp);
    ShowBuffBar(profile::kBuffVisionUp);
    Invoke(&PlayerControler::CancelPlayerVisionUp, buffDuration);
}

void PlayerControler::PlayerPenetrate() {
    StartFlagBuff(isPenetrate, profile::kBuffPenetrate, &PlayerControler::CancelPlayerPenetrate);
}

void PlayerControler::PlayerInvincible() {
    StartFlagBuff(isInvincible, profile::kBuffInvincible, &PlayerControler::CancelPlayerInvincible);
}

void PlayerControler::PlayerCounter() {
    StartFlagBuff(isCounter, profile::kBuffCounter, &PlayerControler::CancelPlayerCounter);
}

// The cancel passed in must clear the same flag and isBuffExist, or the buff would never end or
// would block all later ones.
void PlayerControler::StartFlagBuff(bool& flag, const char* key, void (PlayerControler::*cancel)()) {
    if (!BeginBuff()) return;
    flag = true;
    ShowBuffBar(key);
    Invoke(cancel, buffDuration);
}

// The bar runs for this buff's duration with its icon and its name in the
// current language.
void PlayerControler::ShowBuffBar(const char* key) {
    Buff* bar = buffUI.get();
    const props::PropEffect* effect = props::FindEffect(key);
    // Only the display is skipped here; the buff itself still runs and ends on time.
    if (!bar || !effect || effect->icon < 0) return;
    bar->BuffStart(buffDuration, effect->icon);
    if (Text* t = bar->buffText.get())
        t->SetText(std::string(TextTable::Of(engine()).Get(effect->name, Localization::Current())));
}

void PlayerControler::CancelPlayerSpeedUp() {
    isSpeedUp = false;
    isBuffExist = false;
    // Recomputed after the flag is cleared, so a buff that ends while the actor stands in mucus
    // leaves the mucus slowdown in place.
    ApplySpeed();
}

void PlayerControler::CancelPlayerVisionUp() {
    rules::SetVision(coneOfSight, coneOfSightPoint, scope, rules::kVisionNormal);
    isBuffExist = false;
}

void PlayerControler::CancelPlayerPenetrate() { isPenetrate = isBuffExist = false; }

void PlayerControler::CancelPlayerInvincible() { isInvincible = isBuffExist = false; }

void PlayerControler::CancelPlayerCounter() { isCounter = isBuffExist = false; }

// Steering.

void PlayerControler::SetSteer(bool held, Vec2 dragPixels) {
    // The values stay until the next call. Several fixed steps between two calls each apply the
    // same drag again.
    steerActive_ = true;
    steerHeld_ = held;
    steerDrag_ = dragPixels;
}

void PlayerControler::ClearSteer() {
    steerActive_ = false;
    steerHeld_ = false;
    steerDrag_ = Vec2(0);
}

bool PlayerControler::CanSteer() const {
    return !isBeCaught && isCatchStart && isHideStart && !isBeCounter && !MatchOver();
}

bool PlayerControler::MatchOver() const {
    const GameCountdown* c = gameCountdown.get();
    // Without a countdown the match counts as still running.
    return c && c->isGameEnd;
}

// ---------------------------------------------------------------- helpers

void PlayerControler::TurnToward(Vec2 screenDelta) {
    // Screen right is world +x and screen up world +z under the fixed camera.
    const Quat want = LookRotation(Vec3(screenDelta.x, 0.f, screenDelta.y));
    // Only the direction of the drag matters, not its length. Each step takes 5% of the angle
    // left: a 90 degree turn moves 4.5 degrees in the first step, then 4.275, and is about half
    // done after 14 steps.
    transform().SetRotation(Slerp(transform().rotation(), want, kTurnFactor));
}

void PlayerControler::Move() {
    // The first step the player runs dismisses the hint.
    fx::SetActive(moveTip, false);
    SetConstraints(kFreezeRotation);
    // At speed 3 a step covers 0.06 units, which makes 3 units per second at 50 steps; a hider at
    // 4 covers 0.08.
    transform().Translate(transform().forward() * (speed * kStepLength));
}

void PlayerControler::SetConstraints(int flags) { fx::SetConstraints(gameObject(), flags); }

void PlayerControler::SetAnimBool(const char* param, bool on) {
    // Looked up once: the movement step sets "isMove" every fixed step.
    if (!animator_ && model)
        if (auto* a = model->GetComponentInChildren<Animator>()) animator_ = a->ref<Animator>();
    // With no model yet the lookup is simply tried again on the next call, and the flag is not
    // remembered.
    if (Animator* a = animator_.get()) a->SetBool(param, on);
}

void PlayerControler::ApplySpeed() {
    // Worked out afresh from the flags instead of adding and subtracting, so a buff and a stretch
    // of mucus may overlap and end in either order without leaving a wrong speed.
    speed = rules::RunningSpeed(speedDefault, isSpeedUp, speedUpValue, isInMucus, mucusSpeedDownValue);
    rules::ShowRunSpeed(model, isSpeedUp, isInMucus);
}

void PlayerControler::Vibrate() {
    if (AudioManage* a = audioManage.get()) a->DoVibration();
}

void PlayerControler::PickUpCoin(GameObject& coin) {
    // The body and the scope can both meet the same coin in one step.
    if (coin.destroyRequested()) return;
    if (MoneyManage* m = moneyManage.get()) m->PickUpMoney();
    Vibrate();
    rules::TakeCoin(*this, coin, audioManage.get());
}

void PlayerControler::TryStartRescue(GameObject& other) {
    // The isRescuing test matters because OnTriggerStay calls this on every overlapping step;
    // without it a second cage in reach could replace the one being opened.
    if (!CompareTag(profile::kTagHider) || isBeCaught || isRescuing) return;
    if (!other.CompareTag(profile::kTagHiderBeCaught)) return;
    HiderAI* hider = other.GetComponent<HiderAI>();
    // A cage already claimed is left to its rescuer.
    if (!hider || hider->isBeHelping) return;
    isRescuing = true;
    beHelpHider = other.ref();
    rescueTiming = StoredRescueTime();
    // The claim keeps AI rescuers away from this cage.
    hider->BeClaimed(gameObject());
    // The bar shown is the caged hider's, while the rescue is timed by the player's own
    // rescueTiming. Both start from the stored rescue time.
    if (auto* bar = other.GetComponent<RescueSlider>()) bar->RescueStart();
    SetAnimBool("isMove", false);
    SetAnimBool("isRescue", true);
    SetConstraints(kFreezeAll);
}

void PlayerControler::MucusEnter() {
    // Called on entry and on every overlapping step, so the footprints and the speed change follow
    // only when the rule reports a real entry.
    if (!rules::StepIntoMucus(isInMucus, isBeCaught || isBeCounter)) return;
    ShowFootstep();
    ApplySpeed();
}

bool PlayerControler::PointerOnPauseButton(Vec2 screen) const {
    GameObject* b = pausebutton.get();
    // A hidden pause button blocks nothing, so touches in its area steer as usual.
    if (!b || !b->activeInHierarchy()) return false;
    auto* rect = b->GetComponent<RectTransform>();
    return rect && rect->ContainsScreenPoint(screen);
}

void PlayerControler::StopRescue() {
    // The claim on the hider is not touched here: OnCollisionExit releases it beforehand, and
    // LoseCage leaves it to the hider.
    isRescuing = false;
    rescueTiming = StoredRescueTime();
    SetAnimBool("isRescue", false);
    SetConstraints(kFreezeRotation);
}

float PlayerControler::StoredRescueTime() const { return fx::StoredRescueTime(engine()); }

}  // namespace vt
