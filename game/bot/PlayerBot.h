#pragma once
// The autopilot: plays the player's actor through PlayerControler::SetSteer,
// the stand-in for a finger, so the movement gate, turning rate and speed
// are the player's own. It knows only what the player could: the level's
// walls, and the actors the main camera shows on screen (a seeker's camera
// leaves hidden hiders out), remembered for a while once seen.
//
// As seeker it runs at the hiders it sees, then searches where it last saw
// one, walks round the cages in view once the catch bar holds its goal, and
// otherwise sweeps the level. As hider it runs from a seeker it sees
// nearby to where its walk beats the seeker's (round blocks, out of sight,
// minding the turn it must make), rescues caged hiders it has seen when the
// seeker was not lately near them (bolder near the end of the match and
// while invincible or countering), searches where the screen has not shown
// for longest while the catch bar has hiders caged, tails a seeker it has
// seen from behind and south of it, and otherwise waits with a wall at its
// back. It reads what the screen shows: the clock and the catch bar. Either
// role picks up a prop it sees on screen when it holds no buff and has
// nothing more pressing to do (a hider leaves one the seeker was lately
// near). Idle leaves the actor standing.

#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/random/random.h"
#include "engine/render/render.h"

namespace vt {

class PlayerControler;
class BotGrid;
class Camera;
class GameCountdown;
class GameScene;

class PlayerBot : public Component {
public:
    enum class Mode { Idle, Auto };
    Mode mode = Mode::Auto;

    void Start() override;
    void Update() override;

    // What the bot is doing now: "idle", "wait", "chase", "search", "sweep",
    // "flee", "rescue", "guard", "look", "shadow", "hide", "explore", "prop" (for
    // tests and tools).
    const char* activity() const { return activity_; }

private:
    struct Sighting {
        Ref<GameObject> who;
        Vec3 position{0};     // world, where it was last on screen
        Vec3 velocity{0};     // world, units per second, estimated between sightings
        double time = -1e9;   // scaled game time of the last sighting
    };

    const Camera* MainCamera();
    // True when o shows on screen; screen holds the camera's mapping, taken
    // by the first call that needs it.
    static bool OnScreen(const GameObject& o, const Camera& camera, std::optional<Camera::ScreenMapping>& screen);
    void Perceive(double now);
    void Remember(GameObject& o, double now);
    void LookForProp();
    // Heads for the prop in view, if one is worth taking; false otherwise.
    bool TakeProp(double now);
    void PlanSeeker(double now);
    // Walks round the cages on screen while the catch bar holds its goal;
    // false otherwise.
    bool GuardCages(double now);
    void PlanHider(double now);
    void Flee(const Vec3& me, const Sighting& seeker, double now);
    Vec3 HidingSpot(const Vec3& me, const Sighting* seeker);
    bool Shadow(const Vec3& me, const Sighting* seeker, double now);
    bool SearchForCages(const Vec3& me, const Sighting* seeker, double now);
    void MarkViewed(double now);
    Vec3 ViewCellCentre(int x, int z) const;
    // What the screen's clock and catch bar show: seconds of the catch phase
    // left (huge before it starts), and hiders caged now.
    float ClockLeft();
    int CagedOnTheBar();
    void GoTo(const Vec3& goal, double now);
    void Steer(double now);
    void Hold(const char* what);

    PlayerControler* pc_ = nullptr;
    const BotGrid* grid_ = nullptr;
    Random random_;
    const char* activity_ = "idle";

    std::vector<Ref<GameObject>> cast_;  // the AI hiders of the match
    Ref<GameObject> seeker_;             // the AI seeker (hider role)
    Ref<Camera> camera_;                 // the main camera, looked up once
    std::vector<Sighting> seen_;   // hiders (seeker role) or the seeker and cages (hider role)
    Ref<GameObject> prop_;         // the nearest prop on screen at the last look
    double nextPropLook_ = 0.0;
    Ref<GameCountdown> countdown_;
    Ref<GameScene> scene_;
    std::vector<double> viewed_;  // coarse cells: game time each was last on screen
    Vec3 viewLo_{0};
    int viewNx_ = 0, viewNz_ = 0;
    double nextViewMark_ = 0.0;
    int barSeen_ = 0;  // caged hiders on the catch bar at the last search
    std::vector<float> mine_, theirs_;  // walking distances from the bot and from the seeker
    std::vector<Vec3> path_;
    size_t pathIndex_ = 0;
    Vec3 goal_{0};
    bool hasGoal_ = false;
    double nextPlan_ = 0.0;
    double goalSince_ = 0.0;
    double nextSeekerRefresh_ = 0.0;
    Vec3 stuckProbe_{0};
    double stuckCheck_ = 0.0;
    double waitUntil_ = 0.0;
};

}  // namespace vt
