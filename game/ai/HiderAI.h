#pragma once
// A computer-controlled hider: hidden on layer 9, shown on layer 10 for
// 0.3 s every 4-6 s of the catch phase, roaming between area points away
// from the one nearest the seeker, walking to props and caged hiders its
// scope noticed; caught and caged on layer 11, freed by a rescuer; rescues
// caged hiders (the player included); takes the hider buffs; slowed by mucus.
//
// Its own state changes only here: the scope reports what it met through
// NoticeProp, HeadForCage and ArriveAtCage, and rescuers act on a caged
// hider through the Catchable operations.

#include <array>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/shared/Catchable.h"

namespace vt {

class NavMeshAgent;
class EscapePointManage;
class GameScene;
class GameCountdown;
class AudioManage;

class HiderAI : public Catchable {
public:
    Ref<GameObject> seeker;              // the object tagged "Seeker"
    float hiderSpeedDefault = 4.f;       // units per second
    float hiderSpeed = 0.f;              // current speed, units per second
    Ref<GameObject> model;               // character model made on the first frame
    Ref<EscapePointManage> escapePointManage;
    std::vector<Ref<GameObject>> areaPoints;
    Ref<GameObject> farthestFlag;        // work variable of ChooseFarthest
    Ref<GameObject> farthest;            // area point nearest the seeker at the last re-target
    Ref<NavMeshAgent> hiderNav;          // template
    Ref<GameObject> target;              // area point being headed for
    Ref<GameObject> random;              // work variable of RandomTarget
    float updateTiming = 0.f;            // roam timer, seconds
    float updateInterval = 2.f;          // seconds between roam re-targets
    bool isPlayerSeeker = false;         // the "Player" object is tagged "Seeker"
    float displayTime = 0.f;             // show timer, seconds
    float displayInterval = 4.f;         // seconds until the next show
    bool isCatchStart = false;
    bool isHideStart = false;
    Ref<GameObject> hiderName;           // floating name label (template)
    Ref<GameObject> rescueCanvas;        // rescue bar above the hider (template)
    bool isClosing = false;              // walking to a caged hider
    bool isRescuing = false;             // rescuing a caged hider
    bool isStartRescue = true;           // the next rescuing frame starts a rescue
    Ref<GameObject> helpHiderScope;      // the scope (or the player) owning the current rescue
    Ref<GameObject> beHelpHider;         // the caged hider approached or rescued
    float rescueTime = 0.f;              // seconds, the current rescue's length
    float safeDis = 5.f;                 // units: a seeker this close keeps rescuers away
    bool isSeekerNear = false;
    Ref<GameObject> scope;               // "HiderScope" child with RangeDetection (template)
    bool isBeCaught = false;
    bool isBeHelping = false;            // caught: a rescuer has claimed this hider
    bool isBuffExist = false;
    float buffDuration = 5.f;            // seconds
    bool isClosingProp = false;          // walking to a prop (set by the scope)
    Ref<GameObject> prop;
    bool isSpeedUp = false;
    float speedUpValue = 2.f;
    bool isInvincible = false;
    bool isCounter = false;
    Ref<GameObject> cage;                // pooled cage while caught
    bool isInMucus = false;
    bool isTransferForbid = false;       // owned by the transfer gates
    Ref<GameObject> transferGate;        // owned by the transfer gates
    float mucusSpeedDownValue = -1.f;
    Ref<GameScene> gameScene;
    Ref<AudioManage> audioManage;
    Ref<GameCountdown> gameCountdown;
    bool isGameEnd = false;              // this hider has registered the match end
    static const std::array<std::string, 18> modelPath;  // the AI actors' models, as the seeker's

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // The area point nearest the seeker (the earliest on ties): the one avoided.
    GameObject* ChooseFarthest();
    // A random area point other than the one nearest the seeker.
    GameObject* RandomTarget();

    // Caught by the seeker's scope; ignored while caught or invincible.
    // A rescue under way is given up, so another hider can take the cage on.
    void BeCaught();

    // Being caged, claimed and freed (see Catchable).
    bool IsCaught() const override { return isBeCaught; }
    bool IsSeekerNear() const override { return isSeekerNear; }
    bool FreeToClaim(const GameObject& claimer) const override;
    void BeClaimed(GameObject& claimer) override;
    void ReleaseClaim() override;
    void BeHeldForRescue() override;
    void BeFreed(float agentSpeed, bool hide) override;
    void BeCarried() override;
    // The hider being approached or rescued has been carried off: give the
    // rescue up and walk on.
    void LoseCage();
    // The AI hider whose scope is claimer, if it is one.
    static HiderAI* RescuerOf(GameObject* claimer);

    // What the hider's scope met, as it reports it.
    // A prop to walk to (while not busy with a cage).
    void NoticeProp(GameObject& prop);
    // The approach to a caged hider begins; scope is the one that claimed it.
    void HeadForCage(GameObject& caged, GameObject& scope);
    // Close enough: the approach turns into the rescue on the next frame.
    void ArriveAtCage();

    // Hider buffs, granted by props; refused while another buff runs.
    void HiderSpeedUp();
    void HiderInvincible();
    void HiderCounter();
    void ShowFootstep();

    // Delayed calls.
    void StartHide();
    void Hide();
    void StartCatch();
    void Rescue();
    void CancelHiderSpeedUp();
    void CancelHiderInvincible();
    void CancelHiderCounter();
    void HideFootstep();

private:
    void ApplySpeed();
    void SetVisibleLayer(int layer);  // the hider, its label and its mesh
    void MucusEnter();
    void StartRescue();
    void GiveUpRescue();
};

}  // namespace vt
