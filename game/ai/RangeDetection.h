#pragma once
// An actor's scope: a child object with a trigger volume. On the seeker's
// scope ("SeekerScope") it decides catches: a hider that stays inside,
// within catchAngle of the scope's facing and in line of sight (or the
// seeker sees through walls) is caught, or counters the seeker. On an AI
// hider's scope ("HiderScope") it claims caged hiders for a rescue and
// notices props. The AI seeker's scope notices props too.
//
// The scope keeps only its own flags; what it decides about its owner or a
// caged hider it hands to their operations (NoticeProp, HeadForCage,
// ArriveAtCage, Catchable::BeClaimed), and the owner clears the scope's
// flags through ClearRescue.

#include "engine/core/object.h"
#include "game/shared/profile.h"

namespace vt {

class Catchable;
class HiderAI;

class RangeDetection : public Component {
public:
    Ref<GameObject> seeker;  // hider scope: the object tagged "Seeker"
    Vec3 hiderVector{0};     // last flat vector from the scope to the tested collider
    Vec3 thisForward{0};     // last flat forward of the scope
    float hiderAngle = 0.f;  // degrees between the two
    float catchAngle = 45.f; // widest catch angle, degrees
    int layer = profile::kMaskCatchRay;  // line-of-sight mask: every layer but 8, 11 and 12
    Ref<GameObject> lookTarget;  // hider under a line-of-sight test, retested every frame
    bool isInView = false;   // result of the last line-of-sight test that hit something
    bool isCatchStart = false;
    bool isPlayerSeeker = false;  // stored role is "Seeker"
    float rescueDistance = 0.5f;  // units: an approach turns into a rescue this close
    bool isClosing = false;   // hider scope: the owner walks to a caged hider
    bool isRescuing = false;  // hider scope: the owner rescues

    void Start() override;
    void Update() override;
    void OnTriggerStay(Collider& other) override;

    // Line-of-sight test from the owner towards lookTarget; returns the first
    // object tagged "Hider" that the ray hits, else lookTarget.
    GameObject* RayTest();
    void StartCatch();
    // The owner's rescue is over or given up: the scope is idle again.
    void ClearRescue();

    // Flat angle between the scope's facing and the direction to a world point,
    // degrees; also stores hiderVector, thisForward and hiderAngle.
    float FlatAngleTo(const Vec3& worldPoint);

private:
    GameObject* Owner() const;
    // The owner's HiderAI, or nullptr; kept between calls, as a hider
    // scope asks for it on every stay with a cage.
    HiderAI* OwnerHider();
    Ref<HiderAI> ownerHider_;
    bool SeekerNoticesProp(GameObject& other);
    bool SeekerMeetsAIHider(GameObject& other);
    bool SeekerMeetsPlayer(GameObject& other);
    bool HiderMeetsCaged(GameObject& other);
    bool HiderNoticesProp(GameObject& other);
    // An AI hider's scope reaching a caged hider, AI or player: claim it, or
    // turn the approach into the rescue once close enough.
    void ClaimOrRescue(HiderAI& self, GameObject& other, Catchable& caged);
};

}  // namespace vt
