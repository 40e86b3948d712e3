/*
 * Turns what stays inside an actor's trigger volume into game decisions. Each stay is sorted by
 * the scope's own tag: a seeker's scope tries a prop, then an AI hider, then the player, while a
 * hider's scope tries a caged hider before a prop. Catches must pass the start delay, the flat
 * angle and a ray cast from the owner, in that order. Rescues run through isClosing and
 * isRescuing, which stay set across stays until the owner calls ClearRescue.
 */
#include "game/ai/RangeDetection.h"

#include <cmath>
#include <optional>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/core/portable_math.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/player/PlayerControler.h"
#include "game/shared/Catchable.h"
#include "game/shared/ActorFx.h"
#include "game/shared/profile.h"

namespace vt {

namespace {
// Float rounding of a hider placed exactly on the edge of the catch angle
// must not decide the catch; 1e-4 degrees is far below anything visible.
constexpr float kAngleSlack = 1e-4f;
}  // namespace

// The parent's tag picks the volume's size, so the scope must already be attached to its tagged
// owner here. The five second delay holds back catches only: props and cages are handled from the
// first stay.
void RangeDetection::Start() {
    isPlayerSeeker = fx::StoredRole(engine()) == profile::kSeeker;
    Transform* parent = transform().parent();
    GameObject* owner = parent ? &parent->gameObject() : nullptr;
    if (owner && owner->CompareTag(profile::kTagSeeker)) {
        transform().SetLocalScale(Vec3(12, 10, 12));
    } else if (owner && owner->CompareTag(profile::kTagHider)) {
        seeker = engine().FindWithTag(profile::kTagSeeker);
        transform().SetLocalScale(Vec3(10, 1, 10));
    } else {
        fx::Log("What Happen?");
    }
    Invoke(&RangeDetection::StartCatch, 5.f);
}

void RangeDetection::Update() {
    if (lookTarget) RayTest();
}

// A true result means the collider has been dealt with, not that a catch or claim happened; it
// only stops the later checks.
void RangeDetection::OnTriggerStay(Collider& collider) {
    GameObject& other = collider.gameObject();
    if (CompareTag(profile::kTagSeekerScope)) {
        if (SeekerNoticesProp(other) || SeekerMeetsAIHider(other)) return;
        SeekerMeetsPlayer(other);
    } else if (CompareTag(profile::kTagHiderScope)) {
        if (HiderMeetsCaged(other)) return;
        HiderNoticesProp(other);
    }
}

// The result alone does not prove sight, because a blocked ray also returns lookTarget. Callers
// therefore need both the expected object and isInView. The ray may also meet a different hider
// first, which sets isInView but fails the caller's comparison.
GameObject* RangeDetection::RayTest() {
    GameObject* target = lookTarget.get();
    GameObject* owner = Owner();
    if (!target || !owner) return target;
    const Vec3 from = owner->transform().position();
    const Vec3 dir = SafeNormalize(target->transform().position() - from);
    if (dir == Vec3(0)) return target;
    std::optional<RaycastHit> hit = PhysicsWorld::Get(engine()).Raycast(from, dir, 10000.f, layer);
    if (!hit) return target;
    GameObject* first = hit->gameObject;
    if (first && first->CompareTag(profile::kTagHider)) {
        isInView = true;
        return first;
    }
    isInView = false;
    return target;
}

void RangeDetection::StartCatch() { isCatchStart = true; }

// Resets only this scope's flags; a claim held on a caged hider is not released here.
void RangeDetection::ClearRescue() {
    isClosing = false;
    isRescuing = false;
}

// Height is ignored, and the absolute cross product makes left and right equal, so the result runs
// from 0 to 180. With the scope at the origin facing +z and a point at (3, 7, 3), dot and cross
// are equal and the angle is 45. The scope's scale lengthens thisForward but cancels out in the
// ratio.
float RangeDetection::FlatAngleTo(const Vec3& worldPoint) {
    const Vec3 here = transform().position();
    hiderVector = Vec3(worldPoint.x - here.x, 0.f, worldPoint.z - here.z);
    thisForward = transform().TransformPoint(Vec3(0, 0, 100)) - here;
    thisForward.y = 0.f;
    // atan2 of the cross and dot products in double keeps an exact 45 degrees exact.
    const double ax = hiderVector.x, az = hiderVector.z, bx = thisForward.x, bz = thisForward.z;
    const double dot = ax * bx + az * bz, cross = std::fabs(ax * bz - az * bx);
    // A point straight above or below the scope has no flat direction and counts as faced, at 0
    // degrees.
    hiderAngle = (dot == 0.0 && cross == 0.0) ? 0.f : static_cast<float>(vt::Atan2(cross, dot) * 57.29577951308232);
    return hiderAngle;
}

GameObject* RangeDetection::Owner() const {
    Transform* parent = transform().parent();
    return parent ? &parent->gameObject() : nullptr;
}

HiderAI* RangeDetection::OwnerHider() {
    GameObject* owner = Owner();
    // The cached component is used only while it still sits on the present parent, so a scope
    // moved to another owner looks it up afresh.
    if (HiderAI* h = ownerHider_.get(); h && &h->gameObject() == owner) return h;
    HiderAI* h = owner ? owner->GetComponent<HiderAI>() : nullptr;
    if (h) ownerHider_ = h;  // the player's scope has none: it asks again
    return h;
}

bool RangeDetection::SeekerNoticesProp(GameObject& other) {
    if (!other.CompareTag(profile::kTagProp) || isPlayerSeeker) return false;
    GameObject* owner = Owner();
    SeekerAI* ai = owner ? owner->GetComponent<SeekerAI>() : nullptr;
    if (!ai || ai->isBeCounter) return false;
    ai->NoticeProp(other);
    return true;
}

bool RangeDetection::SeekerMeetsAIHider(GameObject& other) {
    if (!other.CompareTag(profile::kTagHider) || other.name() == profile::kPlayer || !isCatchStart) return false;
    HiderAI* hider = other.GetComponent<HiderAI>();
    if (!hider || hider->isBeCaught || hider->isInvincible) return false;
    if (FlatAngleTo(other.transform().position()) > catchAngle + kAngleSlack) return true;
    // Stays set when the sight test below fails, so Update goes on testing this hider; a catch or
    // counter clears it.
    lookTarget = &other;
    GameObject* owner = Owner();
    if (!owner) return true;
    if (isPlayerSeeker) {
        PlayerControler* pc = owner->GetComponent<PlayerControler>();
        if (!pc || pc->isBeCounter) return true;
        const bool seen = RayTest() == &other && isInView;
        if (!seen && !pc->isPenetrate) return true;
        lookTarget.reset();
        // Tested last, so a counter triggers only where a catch would have succeeded.
        if (hider->isCounter) {
            pc->PlayerBeCounter();
        } else {
            pc->CatchReward();
            hider->BeCaught();
        }
    } else {
        SeekerAI* ai = owner->GetComponent<SeekerAI>();
        // An AI seeker on its way to a prop passes AI hiders by.
        if (!ai || ai->isBeCounter || ai->isClosingProp) return true;
        const bool seen = RayTest() == &other && isInView;
        if (!seen && !ai->isPenetrate) return true;
        lookTarget.reset();
        if (hider->isCounter) ai->SeekerBeCounter();
        else hider->BeCaught();
    }
    return true;
}

bool RangeDetection::SeekerMeetsPlayer(GameObject& other) {
    if (!other.CompareTag(profile::kTagHider) || other.name() != profile::kPlayer || !isCatchStart) return false;
    PlayerControler* pc = other.GetComponent<PlayerControler>();
    if (!pc || pc->isBeCaught || pc->isInvincible) return false;
    if (FlatAngleTo(other.transform().position()) > catchAngle + kAngleSlack) return true;
    GameObject* owner = Owner();
    SeekerAI* ai = owner ? owner->GetComponent<SeekerAI>() : nullptr;
    // A seeker walking to a prop still catches the player.
    if (!ai || ai->isBeCounter) return true;
    lookTarget = &other;
    const bool seen = RayTest() == &other && isInView;
    if (!seen && !ai->isPenetrate) return true;
    lookTarget.reset();
    if (pc->isCounter) ai->SeekerBeCounter();
    else pc->PlayerBeCaught();
    return true;
}

bool RangeDetection::HiderMeetsCaged(GameObject& other) {
    if (!other.CompareTag(profile::kTagHiderBeCaught)) return false;
    HiderAI* self = OwnerHider();
    // An AI hider or the caged player: both are met the same way.
    if (Catchable* caged = other.GetComponent<Catchable>(); self && caged) ClaimOrRescue(*self, other, *caged);
    // True even when nothing was claimed, so a cage never reaches the prop check.
    return true;
}

// Runs on every stay with a cage. The first accepted stay claims it and starts the walk; later
// ones wait until the distance is at most rescueDistance, so 0.6 keeps walking and 0.5 starts the
// rescue. FreeToClaim is asked again each time, so it must keep accepting the scope that holds the
// claim.
void RangeDetection::ClaimOrRescue(HiderAI& self, GameObject& other, Catchable& caged) {
    if (self.isBeCaught || caged.IsSeekerNear() || !caged.FreeToClaim(gameObject())) return;
    if (isClosing) {
        // Only the cage being walked to turns into a rescue; passing another
        // cage on the way must not start a rescue of the first from afar.
        if (isRescuing || self.beHelpHider.get() != &other) return;
        if (Distance(transform().position(), other.transform().position()) <= rescueDistance) {
            isClosing = false;
            isRescuing = true;
            self.ArriveAtCage();
        }
        return;
    }
    // One rescue at a time: no new cage is claimed until ClearRescue has run.
    if (isRescuing) return;
    caged.BeClaimed(gameObject());
    self.HeadForCage(other, gameObject());
    isClosing = true;
    isRescuing = false;
}

bool RangeDetection::HiderNoticesProp(GameObject& other) {
    if (!other.CompareTag(profile::kTagProp)) return false;
    HiderAI* self = OwnerHider();
    if (!self || self->isBeCaught || isClosing || isRescuing) return false;
    self->NoticeProp(other);
    return true;
}

}  // namespace vt
