#pragma once
// The computer-controlled seeker: walks the navigation mesh alternating
// between chasing a random free hider and wandering to a random area point,
// detours to props its scope notices, takes the seeker buffs, can be
// stunned and caged by a hider's counter, and is slowed by mucus. Catches
// are decided by its scope (RangeDetection), which calls back in here.

#include <array>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace vt {

class NavMeshAgent;
class GameCountdown;
class AudioManage;

class SeekerAI : public Component {
public:
    Ref<NavMeshAgent> seekerNav;        // template
    std::vector<Ref<GameObject>> hiders;  // objects tagged "Hider" at the last look-up
    Ref<GameObject> target;             // hider or area point being headed for
    bool isCatchStart = false;
    Ref<GameObject> coneOfSightPoint;   // carries ConeOfSight (template)
    Ref<GameObject> coneOfSight;        // the drawn cone mesh (template)
    Ref<GameObject> SeekerName;         // floating name label (template)
    Ref<GameObject> scope;              // "SeekerScope" child with RangeDetection (template)
    float seekerSpeedDefault = 2.f;     // units per second
    float seekerSpeed = 0.f;            // current agent speed, units per second
    Ref<GameObject> model;              // character model made at start
    Ref<GameObject> cage;               // pooled cage while countered
    Ref<GameCountdown> gameCountdown;
    bool isGameEnd = false;             // this seeker has registered the match end
    bool isClosingProp = false;         // walking to a prop (set by the scope)
    Ref<GameObject> prop;               // the prop being walked to
    float speedUpValue = 2.f;
    bool isBuffExist = false;           // one buff at a time
    float buffDuration = 5.f;           // seconds
    bool isSpeedUp = false;
    bool isPenetrate = false;           // sees through walls (read by the scope)
    bool isBeCounter = false;           // stunned by a counter (read by the scope)
    float counterDuration = 3.f;        // seconds
    bool isInMucus = false;
    float mucusSpeedDownValue = -1.f;
    bool isTransferForbid = false;      // owned by the transfer gates
    Ref<GameObject> transferGate;       // owned by the transfer gates
    Ref<AudioManage> audioManage;
    static const std::array<std::string, 18> modelPath;  // character model resources

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Re-picks a free hider to chase, then schedules RandomTarget in 2-6 s.
    void UpdateHiders();
    // Heads for a random area point, then schedules UpdateHiders in 5-8 s.
    void RandomTarget();
    void StartCatch();

    // Seeker buffs, granted by props; refused while another buff runs.
    void SeekerSpeedUp();
    void SeekerVisionUp();
    void SeekerPenetrate();
    // Stun and cage for counterDuration; ignored while already stunned.
    void SeekerBeCounter();
    // The scope has noticed a prop: walk there while it lasts.
    void NoticeProp(GameObject& prop);

    void ShowFootstep();

    // Delayed ends.
    void CancelSeekerSpeedUp();
    void CancelSeekerVisionUp();
    void CancelSeekerPenetrate();
    void CancelSeekerBeCounter();
    void HideFootstep();

private:
    void ApplySpeed();
    void MucusEnter();
};

}  // namespace vt
