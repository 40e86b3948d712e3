#include "game/bot/PlayerBot.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "game/ai/HiderAI.h"
#include "game/match/GameCountdown.h"
#include "game/match/GameScene.h"
#include "game/bot/BotGrid.h"
#include "game/player/PlayerControler.h"
#include "game/shared/profile.h"

namespace vt {

namespace {

constexpr double kForgetHider = 5.0;       // seconds a seeker keeps hunting a hider it lost
constexpr double kFleeSeeker = 2.5;        // seconds a hider keeps fleeing a seeker it lost
constexpr double kForgetSeeker = 10.0;     // seconds a hider keeps away from where it saw the seeker
constexpr float kDangerDistance = 7.f;     // units: a seeker this close sends the hider running
constexpr double kShadowMemory = 4.0;     // seconds a hider keeps tailing a seeker it lost
constexpr float kShadowDistance = 8.f;     // units behind the seeker a tailing hider keeps
constexpr float kFleeReach = 12.f;        // units of walking a flight plans over
constexpr float kFleeMargin = 2.f;         // units of the seeker's walk a flight's goal must be ahead by
constexpr float kFleeTurnCost = 3.f;       // score of a flight's goal behind the actor, with the seeker close
constexpr float kFleeTowardCost = 8.f;     // score of a flight's goal that starts toward a close seeker
constexpr float kFleeCover = 3.f;          // score of a flight's goal out of the seeker's sight
constexpr double kCageWatch = 6.0;        // seconds a seeker seen by a cage is taken to stay near it
constexpr double kLateCageWatch = 1.5;    // the same near the end of the match
constexpr float kLateCageUnsafe = 4.f;     // units: near the end, only a seeker this close keeps the hider off
constexpr float kLateSeconds = 18.f;       // seconds left that count as the end of the match
constexpr float kSouthCost = 0.4f;         // score per unit south of the bot a walk's goal lies
constexpr float kCatchHintRadius = 3.f;    // units around the seeker's last place a catch off screen is looked for
constexpr float kViewCell = 2.f;           // units a side of the cells the bot remembers looking at
constexpr float kCageUnsafe = 9.f;         // units: a seeker this close to a cage keeps the hider away
constexpr float kWaypointReach = 0.4f;     // units
constexpr float kDragPixels = 100.f;       // length of the pretend finger's drag per step
constexpr double kPropLookInterval = 0.25; // seconds between looks for props on screen
constexpr float kGuardRing = 2.5f;         // units from a cage a guarding seeker walks
constexpr float kGuardSeconds = 10.f;      // seconds left from which a seeker at its goal guards the cages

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
    MarkViewed(now);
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
    // A hider leaves a prop the seeker was lately seen near: it is bait.
    if (!CompareTag(profile::kTagSeeker))
        for (const Sighting& s : seen_)
            if (s.who.get() == seeker_.get() && now - s.time < kForgetSeeker &&
                FlatDistance(s.position, p->transform().position()) < kCageUnsafe)
                return false;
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
    if (GuardCages(now)) return;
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

bool PlayerBot::GuardCages(double now) {
    // Late, with the catch bar at its goal, the match is won if it stays
    // there: walk round the cages on screen, where rescuers must come,
    // rather than off after more hiders.
    if (ClockLeft() > kGuardSeconds) return false;
    const int caged = CagedOnTheBar();  // looks the scene up
    const GameScene* g = scene_.get();
    if (!g || caged <= 0 || caged < g->catchGoal) return false;
    const Camera* camera = MainCamera();
    if (!camera) return false;
    std::optional<Camera::ScreenMapping> screen;
    const Vec3 me = transform().position();
    std::vector<GameObject*> cages;
    for (auto& r : cast_)
        if (GameObject* h = r.get(); h && h->CompareTag(profile::kTagHiderBeCaught) && OnScreen(*h, *camera, screen))
            cages.push_back(h);
    if (cages.empty()) return false;
    activity_ = "guard";
    const bool going = hasGoal_ && FlatDistance(me, goal_) > 1.0f && now - goalSince_ < 4.0 &&
                       std::any_of(cages.begin(), cages.end(), [&](GameObject* c) { return FlatDistance(goal_, c->transform().position()) < kGuardRing + 1.f; });
    if (!going) {
        const Vec3 c = cages[static_cast<size_t>(random_.Range(0, static_cast<int>(cages.size())))]->transform().position();
        const float a = random_.Range(0.f, 6.2832f);
        hasGoal_ = false;
        GoTo(grid_->NearestWalkable(c + Vec3(std::cos(a), 0.f, std::sin(a)) * kGuardRing), now);
    }
    Steer(now);
    return true;
}

void PlayerBot::PlanHider(double now) {
    const Vec3 me = transform().position();
    const Sighting* seeker = nullptr;
    for (const Sighting& s : seen_)
        if (s.who.get() == seeker_.get()) seeker = &s;
    // Shielded (invincible, or a counter that stuns a seeker who catches):
    // nothing to run from while it lasts, and every cage is worth the walk.
    const bool shielded = pc_->isInvincible || pc_->isCounter;
    const bool danger = !shielded && seeker && now - seeker->time < kFleeSeeker &&
                        FlatDistance(seeker->position, me) < kDangerDistance;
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
    // Near the end every cage opened counts, and risks are worth taking.
    const bool late = ClockLeft() < kLateSeconds;
    const Sighting* cage = nullptr;
    for (const Sighting& s : seen_) {
        GameObject* o = s.who.get();
        if (!o || o == seeker_.get()) continue;
        auto* h = o->GetComponent<HiderAI>();
        if (!h || (h->isBeHelping && h->helpHiderScope.get() != &gameObject())) continue;
        if (!shielded && seeker && now - seeker->time < (late ? kLateCageWatch : kCageWatch) &&
            FlatDistance(seeker->position, s.position) < (late ? kLateCageUnsafe : kCageUnsafe))
            continue;
        if (!cage || FlatDistance(me, s.position) < FlatDistance(me, cage->position)) cage = &s;
    }
    if (cage) {
        activity_ = "rescue";
        GoTo(cage->position, now);
        Steer(now);
        return;
    }
    if (TakeProp(now)) return;
    if (SearchForCages(me, seeker, now)) return;
    if (Shadow(me, seeker, now)) return;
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

float PlayerBot::ClockLeft() {
    if (!countdown_)
        if (GameObject* o = engine().Find(profile::kGameCountdown))
            if (auto* c = o->GetComponent<GameCountdown>()) countdown_ = c->ref<GameCountdown>();
    const GameCountdown* c = countdown_.get();
    return c && c->isCatchStart ? c->countdownTime : 1e9f;
}

int PlayerBot::CagedOnTheBar() {
    if (!scene_)
        if (GameObject* o = engine().Find(profile::kGameCanvas))
            if (auto* g = o->GetComponent<GameScene>()) scene_ = g->ref<GameScene>();
    const GameScene* g = scene_.get();
    return g ? g->catchNum : 0;
}

void PlayerBot::MarkViewed(double now) {
    // What the screen has shown lately, in coarse cells: where to look next
    // for cages is where the bot has not looked for longest.
    if (now < nextViewMark_ || grid_->empty()) return;
    nextViewMark_ = now + 0.5;
    const Camera* camera = MainCamera();
    if (!camera) return;
    if (viewed_.empty()) {
        const Vec3 lo = grid_->CellCentre(0), hi = grid_->CellCentre(grid_->cellCount() - 1);
        viewLo_ = Vec3(lo.x, lo.y, lo.z);
        viewNx_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / kViewCell)));
        viewNz_ = std::max(1, static_cast<int>(std::ceil((hi.z - lo.z) / kViewCell)));
        viewed_.assign(static_cast<size_t>(viewNx_ * viewNz_), -1e9);
    }
    const Camera::ScreenMapping screen = camera->screenMapping();
    for (int z = 0; z < viewNz_; ++z)
        for (int x = 0; x < viewNx_; ++x) {
            const Vec3 c = ViewCellCentre(x, z);
            const Vec3 p = screen(c);
            if (p.z > 0.f && p.x >= 0.f && p.y >= 0.f && p.x <= screen.width && p.y <= screen.height)
                viewed_[static_cast<size_t>(z * viewNx_ + x)] = now;
        }
}

Vec3 PlayerBot::ViewCellCentre(int x, int z) const {
    return viewLo_ + Vec3((static_cast<float>(x) + 0.5f) * kViewCell, 0.f, (static_cast<float>(z) + 0.5f) * kViewCell);
}

bool PlayerBot::SearchForCages(const Vec3& me, const Sighting* seeker, double now) {
    // The catch bar says hiders are caged, but none is known: go and look
    // where the screen has not shown for longest, away from the seeker.
    const int caged = CagedOnTheBar();
    if (caged > barSeen_ && seeker && now - seeker->time < kForgetSeeker) {
        // A catch off screen: it happened where the seeker was heading.
        // Forget having looked there, so the search goes there first.
        const float lead = static_cast<float>(std::min(now - seeker->time, 2.0));
        const Vec3 at = seeker->position + seeker->velocity * lead;
        for (int z = 0; z < viewNz_; ++z)
            for (int x = 0; x < viewNx_; ++x)
                if (FlatDistance(ViewCellCentre(x, z), at) < kCatchHintRadius) viewed_[static_cast<size_t>(z * viewNx_ + x)] = -1e9;
    }
    barSeen_ = caged;
    if (caged <= 0 || viewed_.empty()) return false;
    activity_ = "look";
    if (hasGoal_ && FlatDistance(me, goal_) > 1.0f && now - goalSince_ < 6.0) {
        Steer(now);
        return true;
    }
    Vec3 pick = me;
    float bestScore = -1e30f;
    for (int z = 0; z < viewNz_; ++z)
        for (int x = 0; x < viewNx_; ++x) {
            const Vec3 c = grid_->NearestWalkable(ViewCellCentre(x, z));
            if (!grid_->Walkable(c)) continue;
            const float age = static_cast<float>(std::min(now - viewed_[static_cast<size_t>(z * viewNx_ + x)], 30.0));
            // The screen shows far ahead to the north and little to the
            // south: walking south, a seeker is seen too late to run from.
            float score = age - 0.4f * FlatDistance(c, me) - kSouthCost * std::max(0.f, me.z - c.z);
            if (seeker && now - seeker->time < kCageWatch && FlatDistance(c, seeker->position) < kDangerDistance)
                score -= 20.f;
            if (score > bestScore) { bestScore = score; pick = c; }
        }
    hasGoal_ = false;
    GoTo(pick, now);
    Steer(now);
    return true;
}

bool PlayerBot::Shadow(const Vec3& me, const Sighting* seeker, double now) {
    // The seeker in mind and nothing better to do: follow it at a distance,
    // behind its cone and south of it, so it stays on screen and the cages
    // it leaves behind are seen as it walks off.
    if (!seeker || now - seeker->time > kShadowMemory) return false;
    GameObject* s = seeker->who.get();
    if (!s) return false;
    Vec3 heading = SafeNormalize(Flat(seeker->velocity));
    if (heading == Vec3(0)) heading = SafeNormalize(Flat(s->transform().forward()));
    const Vec3 back = SafeNormalize(-heading + Vec3(0, 0, -0.8f));
    const Vec3 spot = grid_->NearestWalkable(seeker->position + back * kShadowDistance);
    activity_ = "shadow";
    if (FlatDistance(me, spot) < 1.2f) {
        pc_->SetSteer(false, Vec2(0));
        return true;
    }
    GoTo(spot, now);
    Steer(now);
    return true;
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
        score -= 0.1f * FlatDistance(c, me) + kSouthCost * std::max(0.f, me.z - c.z);
        if (score > bestScore) { bestScore = score; pick = c; }
    }
    return pick;
}

void PlayerBot::Flee(const Vec3& me, const Sighting& seeker, double now) {
    // Where the seeker is by now, if it kept going.
    const float age = static_cast<float>(std::min(now - seeker.time, 1.0));
    const Vec3 threat = grid_->NearestWalkable(seeker.position + seeker.velocity * age);
    grid_->DistanceField(me, mine_);
    grid_->DistanceField(threat, theirs_);
    // The place that puts the most walking between the seeker and us, of
    // those we reach well before it can (it walks at about half our pace):
    // running round a block beats running into a corner. Of the best few,
    // one the seeker cannot see from where it is.
    struct Spot { float score; int cell; };
    std::vector<Spot> best;
    for (int i = 0; i < grid_->cellCount(); i += 2) {
        const float dm = mine_[static_cast<size_t>(i)], ds = theirs_[static_cast<size_t>(i)];
        if (!std::isfinite(dm) || !std::isfinite(ds) || dm > kFleeReach || dm < 1.5f) continue;
        if (ds < 0.5f * dm + kFleeMargin) continue;
        best.push_back({ds - 0.5f * dm, i});
    }
    const size_t keep = std::min<size_t>(best.size(), 24);
    std::partial_sort(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(keep), best.end(),
                      // Equal scores by cell: partial_sort leaves ties in an order
                      // each C++ library chooses differently.
                      [](const Spot& x, const Spot& y) { return x.score != y.score ? x.score > y.score : x.cell < y.cell; });
    Vec3 pick = grid_->NearestWalkable(me + SafeNormalize(Flat(me - threat)) * 3.f);
    float bestScore = -1e30f;
    // The actor runs on while it turns: with the seeker close, a goal that
    // needs a long turn, or one that starts toward the seeker, runs into it.
    const Vec3 toThreat = SafeNormalize(Flat(threat - me));
    const Vec3 facing = SafeNormalize(Flat(transform().forward()));
    const float close = std::clamp(1.f - (FlatDistance(me, threat) - 3.f) / 5.f, 0.f, 1.f);
    for (size_t k = 0; k < keep; ++k) {
        const Vec3 c = grid_->CellCentre(best[k].cell);
        const Vec3 way = SafeNormalize(Flat(c - me));
        float score = best[k].score + (grid_->LineClear(threat, c) ? 0.f : kFleeCover);
        score -= close * (kFleeTurnCost * (1.f - glm::dot(way, facing)) + kFleeTowardCost * std::max(0.f, glm::dot(way, toThreat)));
        if (score > bestScore) { bestScore = score; pick = c; }
    }
    hasGoal_ = false;
    GoTo(pick, now);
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
