#include "game/bot/PlayerBot.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "game/ai/HiderAI.h"
#include "game/bot/BotGrid.h"
#include "game/player/PlayerControler.h"
#include "game/shared/profile.h"

namespace vt {

namespace {

constexpr double kForgetHider = 5.0;       // seconds a seeker keeps hunting a hider it lost
constexpr double kFleeSeeker = 2.5;        // seconds a hider keeps fleeing a seeker it lost
constexpr double kForgetSeeker = 10.0;     // seconds a hider keeps away from where it saw the seeker
constexpr float kDangerDistance = 7.f;     // units: a seeker this close sends the hider running
constexpr float kCageUnsafe = 6.f;         // units: a seeker this close to a cage keeps the hider away
constexpr float kWaypointReach = 0.4f;     // units
constexpr float kDragPixels = 100.f;       // length of the pretend finger's drag per step
constexpr double kPropLookInterval = 0.25; // seconds between looks for props on screen

Vec3 Flat(const Vec3& v) { return Vec3(v.x, 0.f, v.z); }
float FlatDistance(const Vec3& a, const Vec3& b) { return Length(Flat(a - b)); }

}  // namespace

void PlayerBot::Start() {
    pc_ = GetComponent<PlayerControler>();
    // Its own generator, seeded once from the run's, so its choices do not
    // shift the game's own draws from frame to frame.
    random_.Seed(static_cast<uint64_t>(engine().random().Range(0, 1 << 30)));
}

void PlayerBot::Update() {
    if (!pc_) return;
    if (mode == Mode::Idle) {
        Hold("idle");
        return;
    }
    const double now = engine().time().time();
    if (!grid_) grid_ = &BotGrid::ForScene(engine(), transform().position().y);
    if (!pc_->CanSteer()) {
        Hold("wait");
        path_.clear();
        hasGoal_ = false;
        return;
    }
    Perceive(now);
    if (CompareTag(profile::kTagSeeker)) PlanSeeker(now);
    else PlanHider(now);
}

// ---------------------------------------------------------------- seeing

const Camera* PlayerBot::MainCamera() {
    if (!camera_)
        if (Camera* c = Camera::Main(engine())) camera_ = c->ref<Camera>();
    return camera_.get();
}

bool PlayerBot::OnScreen(const GameObject& o, const Camera& camera, std::optional<Camera::ScreenMapping>& screen) {
    if (!o.activeInHierarchy() || !camera.DrawsLayer(o.layer())) return false;
    if (!screen) screen = camera.screenMapping();  // once per look, and only when needed
    const Vec3 p = (*screen)(o.transform().position());
    return p.z > 0.f && p.x >= 0.f && p.y >= 0.f && p.x <= screen->width && p.y <= screen->height;
}

void PlayerBot::Remember(GameObject& o, double now) {
    const Vec3 pos = o.transform().position();
    for (Sighting& s : seen_) {
        if (s.who.get() != &o) continue;
        const double dt = now - s.time;
        if (dt > 1e-4 && dt < 0.5) s.velocity = s.velocity * 0.5f + (pos - s.position) * (0.5f / static_cast<float>(dt));
        else if (dt >= 0.5) s.velocity = Vec3(0);
        s.position = pos;
        s.time = now;
        return;
    }
    seen_.push_back({o.ref(), pos, Vec3(0), now});
}

void PlayerBot::Perceive(double now) {
    Engine& e = engine();
    // The cast does not change during a match; look it up now and then only.
    if (now >= nextSeekerRefresh_) {
        nextSeekerRefresh_ = now + 2.0;
        cast_.clear();
        for (HiderAI* h : e.FindObjectsOfType<HiderAI>()) cast_.push_back(h->gameObject().ref());
        seeker_.reset();
        if (GameObject* s = e.FindWithTag(profile::kTagSeeker); s && s != &gameObject()) seeker_ = s->ref();
    }
    const bool asSeeker = CompareTag(profile::kTagSeeker);
    // The camera does not move while the bot looks: its mapping is shared.
    const Camera* camera = MainCamera();
    std::optional<Camera::ScreenMapping> screen;
    auto onScreen = [&](const GameObject& o) { return camera && OnScreen(o, *camera, screen); };
    // A seeker hunts free hiders; a hider looks for cages to open.
    const std::string_view wanted = asSeeker ? profile::kTagHider : profile::kTagHiderBeCaught;
    for (auto& r : cast_) {
        GameObject* h = r.get();
        if (h && h->CompareTag(wanted) && onScreen(*h)) Remember(*h, now);
    }
    if (!asSeeker)
        if (GameObject* s = seeker_.get(); s && onScreen(*s)) Remember(*s, now);
    if (prop_ && !(prop_->activeInHierarchy() && prop_->CompareTag(profile::kTagProp))) prop_.reset();
    if (now >= nextPropLook_) {
        nextPropLook_ = now + kPropLookInterval;
        LookForProp();
    }
    // Forget what no longer matters: caged hiders (the seeker sees the cage),
    // opened cages (the catch bar drops), and old trails.
    std::erase_if(seen_, [&](const Sighting& s) {
        GameObject* o = s.who.get();
        if (!o) return true;
        if (asSeeker) return !o->CompareTag(profile::kTagHider) || now - s.time > kForgetHider;
        if (o == seeker_.get()) return now - s.time > kForgetSeeker;
        return !o->CompareTag(profile::kTagHiderBeCaught);
    });
}

void PlayerBot::LookForProp() {
    const Camera* camera = MainCamera();
    if (!camera) return;
    std::optional<Camera::ScreenMapping> screen;
    const Vec3 me = transform().position();
    prop_.reset();
    float nearest = 1e30f;
    for (GameObject* p : engine().FindAllWithTag(profile::kTagProp)) {
        if (!OnScreen(*p, *camera, screen)) continue;
        const float d = FlatDistance(me, p->transform().position());
        if (d < nearest) { nearest = d; prop_ = p->ref(); }
    }
}

// ---------------------------------------------------------------- deciding

bool PlayerBot::TakeProp(double now) {
    GameObject* p = prop_.get();
    // A second buff would be lost, so a bot holding one leaves props alone.
    if (!p || pc_->isBuffExist) return false;
    activity_ = "prop";
    GoTo(grid_->NearestWalkable(p->transform().position()), now);
    Steer(now);
    return true;
}

void PlayerBot::PlanSeeker(double now) {
    const Vec3 me = transform().position();
    const Sighting* best = nullptr;
    for (const Sighting& s : seen_)
        if (!best || s.time > best->time) best = &s;
    if (best) {
        const double age = now - best->time;
        const float lead = static_cast<float>(std::min(age + 0.3, 1.5));
        const Vec3 guess = grid_->NearestWalkable(best->position + best->velocity * lead);
        if (age > 1.0 && FlatDistance(me, guess) < 1.0f) {
            // Nobody where it ought to be: give the trail up.
            std::erase_if(seen_, [&](const Sighting& s) { return &s == best; });
        } else {
            activity_ = age < 0.1 ? "chase" : "search";
            GoTo(guess, now);
            Steer(now);
            return;
        }
    }
    if (TakeProp(now)) return;
    activity_ = "sweep";
    if (!hasGoal_ || FlatDistance(me, goal_) < 1.0f || now - goalSince_ > 8.0) {
        // Sweep: of a few random reachable spots, head for the farthest.
        Vec3 pick = me;
        float far = -1.f;
        for (int i = 0; i < 3; ++i) {
            const Vec3 c = grid_->RandomReachable(me, random_);
            if (FlatDistance(c, me) > far) { far = FlatDistance(c, me); pick = c; }
        }
        hasGoal_ = false;
        GoTo(pick, now);
    }
    Steer(now);
}

void PlayerBot::PlanHider(double now) {
    const Vec3 me = transform().position();
    const Sighting* seeker = nullptr;
    for (const Sighting& s : seen_)
        if (s.who.get() == seeker_.get()) seeker = &s;
    const bool danger =
        seeker && now - seeker->time < kFleeSeeker && FlatDistance(seeker->position, me) < kDangerDistance;
    if (pc_->isRescuing && !danger) {
        // Standing by the cage keeps a rescue begun by touch going; one begun
        // through the scope goes on even if the seeker makes us run.
        Hold("rescue");
        return;
    }
    if (danger) {
        activity_ = "flee";
        if (!hasGoal_ || now >= nextPlan_ || FlatDistance(me, goal_) < 0.8f) Flee(me, *seeker, now);
        Steer(now);
        return;
    }
    // A cage the seeker is not watching, and that nobody else has claimed.
    const Sighting* cage = nullptr;
    for (const Sighting& s : seen_) {
        GameObject* o = s.who.get();
        if (!o || o == seeker_.get()) continue;
        auto* h = o->GetComponent<HiderAI>();
        if (!h || (h->isBeHelping && h->helpHiderScope.get() != &gameObject())) continue;
        if (seeker && FlatDistance(seeker->position, s.position) < kCageUnsafe) continue;
        if (!cage || FlatDistance(me, s.position) < FlatDistance(me, cage->position)) cage = &s;
    }
    if (cage) {
        activity_ = "rescue";
        GoTo(cage->position, now);
        Steer(now);
        return;
    }
    if (TakeProp(now)) return;
    // Nothing to do: keep still a while, then look around for cages.
    if (now < waitUntil_) {
        Hold("hide");
        return;
    }
    activity_ = "explore";
    if (!hasGoal_) GoTo(HidingSpot(me, seeker), now);
    if (FlatDistance(me, goal_) < 0.6f || now - goalSince_ > 8.0) {
        hasGoal_ = false;
        waitUntil_ = now + 4.0;
        Hold("hide");
        return;
    }
    Steer(now);
}

Vec3 PlayerBot::HidingSpot(const Vec3& me, const Sighting* seeker) {
    // The camera looks north over the actor and sees little behind it, so
    // the best places to wait have a wall at the back (south): whoever comes
    // is seen coming. Away from where the seeker was last seen, if anywhere.
    Vec3 pick = grid_->RandomReachable(me, random_);
    float bestScore = -1e30f;
    for (int i = 0; i < 16; ++i) {
        const Vec3 c = grid_->RandomReachable(me, random_);
        float score = 0.f;
        if (!grid_->Walkable(c + Vec3(0, 0, -0.8f))) score += 4.f;
        if (!grid_->Walkable(c + Vec3(0.8f, 0, 0)) || !grid_->Walkable(c + Vec3(-0.8f, 0, 0))) score += 1.f;
        if (seeker) score += 0.3f * FlatDistance(c, seeker->position);
        score -= 0.1f * FlatDistance(c, me);
        if (score > bestScore) { bestScore = score; pick = c; }
    }
    return pick;
}

void PlayerBot::Flee(const Vec3& me, const Sighting& seeker, double now) {
    // Where the seeker is by now, if it kept going.
    const float age = static_cast<float>(std::min(now - seeker.time, 1.0));
    const Vec3 threat = seeker.position + seeker.velocity * age;
    const Vec3 toThreat = SafeNormalize(Flat(threat - me));
    const Vec3 facing = SafeNormalize(Flat(transform().forward()));
    // Of a ring of spots in reach, the one far from the seeker, out of its
    // line of sight, not past it, and not needing a long turn first (the
    // actor runs on while it turns).
    Vec3 pick = me;
    float bestScore = -1e30f;
    for (int i = 0; i < 24; ++i) {
        const float a = random_.Range(0.f, 6.2831853f);
        const float r = random_.Range(3.f, 8.f);
        const Vec3 c = grid_->NearestWalkable(me + Vec3(std::cos(a), 0, std::sin(a)) * r);
        if (FlatDistance(c, me) < 2.f || !grid_->LineClear(me, c)) continue;
        const Vec3 away = SafeNormalize(Flat(c - me));
        float score = FlatDistance(c, threat) - 0.3f * FlatDistance(c, me);
        if (!grid_->LineClear(threat, c)) score += 2.5f;
        if (glm::dot(away, toThreat) > 0.3f) score -= 6.f;
        score -= 1.5f * (1.f - glm::dot(away, facing));
        if (score > bestScore) { bestScore = score; pick = c; }
    }
    path_.assign(1, pick);
    pathIndex_ = 0;
    goal_ = pick;
    hasGoal_ = true;
    goalSince_ = now;
    nextPlan_ = now + 0.4;
}

// ---------------------------------------------------------------- moving

void PlayerBot::GoTo(const Vec3& goal, double now) {
    const bool moved = !hasGoal_ || FlatDistance(goal, goal_) > 0.75f;
    if (!moved && pathIndex_ < path_.size()) return;
    if (moved) goalSince_ = now;
    goal_ = goal;
    hasGoal_ = true;
    pathIndex_ = 0;
    if (!grid_->FindPath(transform().position(), goal, path_)) path_.assign(1, goal);
}

void PlayerBot::Steer(double now) {
    const Vec3 me = transform().position();
    while (pathIndex_ < path_.size() && FlatDistance(me, path_[pathIndex_]) < kWaypointReach) ++pathIndex_;
    if (pathIndex_ >= path_.size()) {
        pc_->SetSteer(false, Vec2(0));
        return;
    }
    // Pushed into a corner: look for another way (or another goal) soon.
    if (now >= stuckCheck_) {
        if (stuckCheck_ > 0.0 && FlatDistance(me, stuckProbe_) < 0.25f) {
            hasGoal_ = false;
            path_.clear();
            pathIndex_ = 0;
        }
        stuckProbe_ = me;
        stuckCheck_ = now + 1.0;
        if (path_.empty()) {
            pc_->SetSteer(false, Vec2(0));
            return;
        }
    }
    const Vec3 d = SafeNormalize(Flat(path_[pathIndex_] - me));
    pc_->SetSteer(true, Vec2(d.x, d.z) * kDragPixels);
}

void PlayerBot::Hold(const char* what) {
    activity_ = what;
    if (pc_) pc_->SetSteer(false, Vec2(0));
}

}  // namespace vt
