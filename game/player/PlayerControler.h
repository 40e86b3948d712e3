#pragma once
// The player's actor, in either role. Sets the actor up for the stored role,
// loads the chosen skin, turns the first finger (or the mouse) into running
// and steering in the fixed step, keeps the name label and the progress bar
// above the actor, picks up coins, and plays the win animation. As seeker it
// starts catching after the hide phase and can be stunned by a countering
// hider; as hider it can be caught and caged, and rescues caged AI hiders by
// touch. It holds at most one buff at a time and is slowed by mucus.
//
// Its own state changes only here: the AI hiders and their scopes act on the
// caged player through the Catchable operations, and the player acts on a
// caged AI hider through that hider's.
//
// The autopilot steers through SetSteer, which stands in for the first
// finger: the same movement gate, turning rate and speed apply.

#include <array>
#include <string>

#include "engine/core/object.h"
#include "game/shared/Catchable.h"

namespace vt {

class GameCountdown;
class GameScene;
class MoneyManage;
class AudioManage;
class Buff;
class Animator;

class PlayerControler : public Catchable {
public:
    float speedDefault = 3.f;  // units per second; 4 for the hider role
    float speed = 0.f;         // current running speed, units per second
    Ref<GameObject> seeker;    // hider role: the object tagged "Seeker"
    float safeDis = 5.f;       // units: seeker this close keeps rescuers away from the caged player
    bool isSeekerNear = false; // caught player: seeker within safeDis (read by the hiders' scopes)
    Ref<GameObject> model;     // skin model instance, child of the actor
    Ref<GameObject> cage;      // last cage given to the player; kept after it returns to the pool
    Ref<GameObject> pausebutton;  // touches on it do not steer
    Ref<GameCountdown> gameCountdown;
    Ref<GameObject> moveTip;   // "touch and move" hint
    bool isSpeedUp = false;
    float speedUpValue = 2.f;  // units per second added by the speed buff
    float buffDuration = 5.f;  // seconds; 10 while the hider's starting buff is applied
    bool isBuffExist = false;  // one buff at a time
    bool isInvincible = false;
    bool isCounter = false;
    bool isPenetrate = false;
    float counterDuration = 3.f;  // seconds of stun when a countering hider is touched
    bool isBeCounter = false;     // seeker role: stunned
    bool isInMucus = false;
    bool isTransferForbid = false;  // owned by the transfer gates
    Ref<GameObject> transferGate;   // owned by the transfer gates
    float mucusSpeedDownValue = -1.f;  // units per second added in mucus
    Ref<GameObject> coneOfSightPoint;  // sight-cone emitter (template)
    Ref<GameObject> coneOfSight;       // sight-cone visual (template)
    bool isBeCaught = false;    // hider role: caught and caged
    bool isBeHelping = false;   // an AI hider has claimed the caged player's rescue
    Ref<GameObject> helpHiderScope;  // the scope of that AI hider
    Ref<GameObject> beHelpHider;     // the caged AI hider the player is rescuing
    float rescueTiming = 2.f;   // seconds left of the player's own rescue
    Ref<GameObject> playerName;    // world-space name label (template)
    Ref<GameObject> rescueCanvas;  // progress-bar canvas (template)
    Ref<GameObject> scope;         // trigger scope with the catch detector (template)
    bool isCatchStart = false;  // movement gate: catching (seeker) / set at once (hider)
    bool isHideStart = false;   // movement gate: set at once (seeker) / hiding begun (hider)
    bool isRescuing = false;    // rescuing beHelpHider
    Ref<GameScene> gameScene;
    Ref<MoneyManage> moneyManage;
    Ref<AudioManage> audioManage;
    Ref<Buff> buffUI;
    // Skin model resource paths, indexed by the stored "playerModel".
    static const std::array<std::string, 18> modelPath;

    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

    // Loads the stored skin and attaches it below the actor.
    void CreateModel();
    // The win dance: turn to face the camera, dance, hide the cage.
    void WinAni();
    // Freezes every axis of the body.
    void FreezeRid();
    // Footprints for 3 s (mucus).
    void ShowFootstep();
    void HideFootstep();

    // Seeker role.
    void StatrCatch();
    // Credits one catch to the match's earnings.
    void CatchReward();
    // Stun and cage for counterDuration; ignored while already stunned.
    void PlayerBeCounter();
    void CancelPlayerBeCounter();

    // Hider role.
    void StatrHide();
    // Caught by the seeker's scope; ignored while invincible.
    void PlayerBeCaught();
    // Completes the player's rescue of beHelpHider.
    void Rescue();
    // The hider being rescued was carried off by a gate: the rescue stops
    // here and the player may move again (the hider's claim is its own).
    void LoseCage();

    // The caged player, claimed and freed by AI hiders (see Catchable).
    bool IsCaught() const override { return isBeCaught; }
    bool IsSeekerNear() const override { return isSeekerNear; }
    bool FreeToClaim(const GameObject& claimer) const override;
    void BeClaimed(GameObject& claimer) override;
    void ReleaseClaim() override;
    void BeHeldForRescue() override;
    void BeFreed(float agentSpeed, bool hide) override;
    void BeCarried() override;

    // Buffs, from props and the starting buff; refused while another runs.
    void PlayerSpeedUp();
    void PlayerVisionUp();
    void PlayerPenetrate();
    void PlayerInvincible();
    void PlayerCounter();
    void CancelPlayerSpeedUp();
    void CancelPlayerVisionUp();
    void CancelPlayerPenetrate();
    void CancelPlayerInvincible();
    void CancelPlayerCounter();

    // Steering from the autopilot: while set, each fixed step reads this in
    // place of touch and mouse, as a finger held down (held) that moved by
    // dragPixels (screen right = world +x, screen up = world +z) since the
    // last step; a zero drag is a finger held still. ClearSteer hands
    // control back to the real input.
    void SetSteer(bool held, Vec2 dragPixels);
    void ClearSteer();
    bool steered() const { return steerActive_; }

    // True while the movement gate lets the player steer.
    bool CanSteer() const;

private:
    bool MatchOver() const;
    void TurnToward(Vec2 screenDelta);
    void Move();
    void SetConstraints(int flags);
    void SetAnimBool(const char* param, bool on);
    void ApplySpeed();
    bool BeginBuff();
    void StartFlagBuff(bool& flag, const char* key, void (PlayerControler::*cancel)());
    void ShowBuffBar(const char* key);
    void Vibrate();
    void PickUpCoin(GameObject& coin);
    void TryStartRescue(GameObject& other);
    void MucusEnter();
    bool PointerOnPauseButton(Vec2 screen) const;
    float StoredRescueTime() const;
    // Off the cage: the bar's timer reset, the body free to move.
    void StopRescue();

    Ref<Animator> animator_;  // the skin's, cached
    bool steerActive_ = false;
    bool steerHeld_ = false;
    Vec2 steerDrag_{0};
};

}  // namespace vt
