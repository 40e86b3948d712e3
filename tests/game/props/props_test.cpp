// Props: which effect a touch grants to whom, the once-per-level rule
// changes, the spawn points' timing, and the starting buff's draw.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/audio/audio.h"
#include "engine/prefs/prefs.h"
#include "game/menu/AudioManage.h"
#include "game/props/StartBuff.h"
#include "prop_scene.h"

namespace vt {
namespace {

using proptest::PropScene;

// The caged kinds are separate because being caught changes the result: the prop must then stay
// where it is.
enum class Toucher { AISeeker, AIHider, PlayerSeeker, PlayerHider, CagedAIHider, CagedPlayer };

const char* Name(Toucher t) {
    switch (t) {
        case Toucher::AISeeker: return "AI seeker";
        case Toucher::AIHider: return "AI hider";
        case Toucher::PlayerSeeker: return "player as seeker";
        case Toucher::PlayerHider: return "player as hider";
        case Toucher::CagedAIHider: return "caged AI hider";
        case Toucher::CagedPlayer: return "caged player";
    }
    return "";
}

// Puts the chosen actor into the scene, which keeps ownership, and returns its object. The role is
// stored before the actor is made, so a player finds it from its first frame. Only PlayerSeeker
// stores the seeker role; a caged player is therefore a hider.
GameObject* MakeToucher(PropScene& s, Toucher t, const Vec3& at) {
    const bool seekerRole = t == Toucher::PlayerSeeker;
    Prefs::Of(s.engine).SetString(profile::kPlayerIdentity, seekerRole ? profile::kSeeker : profile::kHider);
    switch (t) {
        case Toucher::AISeeker: return &s.Seeker(at)->gameObject();
        case Toucher::AIHider: return &s.Hider(at)->gameObject();
        case Toucher::CagedAIHider: {
            HiderAI* h = s.Hider(at);
            // Three frames let the hider start up before it is caught, so its own start cannot
            // undo the caught state.
            s.Run(0.05f);
            h->BeCaught();
            return &h->gameObject();
        }
        case Toucher::PlayerSeeker:
        case Toucher::PlayerHider: return &s.Player(at)->gameObject();
        case Toucher::CagedPlayer: {
            PlayerControler* pc = s.Player(at);
            s.Run(0.05f);
            pc->PlayerBeCaught();
            return &pc->gameObject();
        }
    }
    return nullptr;
}

// What changed on the actor and the match, as words: the buff flags that
// are set, "goalDown", "rescueTime=<s>", or "stays" when the prop is untouched.
std::string Observe(PropScene& s, GameObject& actor, GameObject& prop) {
    // A taken prop is switched off when it goes back to the pool, so an active one means no
    // pickup, and the actor's flags are not looked at.
    if (prop.activeSelf()) return "stays";
    std::string out;
    auto add = [&](bool on, const char* what) {
        if (on) out += (out.empty() ? "" : ",") + std::string(what);
    };
    // The vision buff shows as a scope scaled to exactly 16. An actor without a scope counts as
    // not widened.
    auto widened = [](const Ref<GameObject>& scope) { return scope && scope->transform().localScale().x == 16.f; };
    if (auto* pc = actor.GetComponent<PlayerControler>()) {
        add(pc->isSpeedUp, "speedUp");
        add(widened(pc->scope), "visionUp");
        add(pc->isPenetrate, "penetrate");
        add(pc->isInvincible, "invincible");
        add(pc->isCounter, "counter");
    } else if (auto* ai = actor.GetComponent<SeekerAI>()) {
        add(ai->isSpeedUp, "speedUp");
        add(widened(ai->scope), "visionUp");
        add(ai->isPenetrate, "penetrate");
    } else if (auto* h = actor.GetComponent<HiderAI>()) {
        add(h->isSpeedUp, "speedUp");
        add(h->isInvincible, "invincible");
        add(h->isCounter, "counter");
    }
    // The goal starts at 4, so 3 means it was lowered once.
    add(s.scene->catchGoal == 3, "goalDown");
    const float rescue = Prefs::Of(s.engine).GetFloat(profile::kRescueTime);
    // 2 is the untouched rescue time. An AI hider's pickup leaves 1 and a player's 1.5; any other
    // value prints as "?" and fails the comparison. These numbers are exact in binary, so
    // comparing floats with == works here.
    if (rescue != 2.f) add(true, rescue == 1.f ? "rescueTime=1" : rescue == 1.5f ? "rescueTime=1.5" : "rescueTime=?");
    return out.empty() ? "nothing" : out;
}

// Runs each pairing of toucher and prop key through a real touch and compares the result in words.
TEST(PropTouch, EachSideDrawsItsOwnTableAndCagedHidersTakeNothing) {
    struct Case {
        Toucher toucher;
        const char* key;       // the only key both tables hold
        const char* expected;  // what Observe reports
    };
    const Case cases[] = {
        {Toucher::AISeeker, "speedUp", "speedUp"},
        {Toucher::AISeeker, "visionUp", "visionUp"},
        {Toucher::AISeeker, "penetrate", "penetrate"},
        {Toucher::AISeeker, "goalDown", "goalDown"},
        {Toucher::AISeeker, "invincible", "nothing"},  // a hider's buff the seeker has no use for
        {Toucher::AIHider, "speedUp", "speedUp"},
        {Toucher::AIHider, "invincible", "invincible"},
        {Toucher::AIHider, "counter", "counter"},
        {Toucher::AIHider, "rescueTimeDown", "rescueTime=1"},
        {Toucher::PlayerSeeker, "speedUp", "speedUp"},
        {Toucher::PlayerSeeker, "visionUp", "visionUp"},
        {Toucher::PlayerSeeker, "penetrate", "penetrate"},
        {Toucher::PlayerSeeker, "goalDown", "goalDown"},
        {Toucher::PlayerHider, "speedUp", "speedUp"},
        {Toucher::PlayerHider, "invincible", "invincible"},
        {Toucher::PlayerHider, "counter", "counter"},
        {Toucher::PlayerHider, "rescueTimeDown", "rescueTime=1.5"},
        {Toucher::CagedAIHider, "rescueTimeDown", "stays"},
        {Toucher::CagedAIHider, "goalDown", "stays"},
        {Toucher::CagedPlayer, "goalDown", "stays"},
        {Toucher::CagedPlayer, "counter", "stays"},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, since a running buff would block the next one and the rule
        // changes work only once per level.
        PropScene s;
        s.Floor(20);
        GameObject* actor = MakeToucher(s, c.toucher, Vec3(0));
        // With a single key in both tables the random draw has one possible result. What still
        // differs is how the toucher's side uses that key.
        s.manage->SeekerProps = {c.key};
        s.manage->HiderProps = {c.key};
        CreateProps* point = nullptr;
        // The prop stands at the actor's own position, so their colliders overlap from the first
        // physics step.
        GameObject* prop = s.PropAt(actor->transform().position(), &point);
        s.Run(0.1f);
        EXPECT_EQ(Observe(s, *actor, *prop), c.expected) << Name(c.toucher) << " takes " << c.key;
        // "nothing" still counts as taken: a seeker that draws "invincible" gains no buff, yet the
        // prop is used up, its point is free again and one idle prop waits in the pool.
        const bool taken = std::string(c.expected) != "stays";
        EXPECT_EQ(point->isExistProp, !taken) << Name(c.toucher) << " takes " << c.key;
        EXPECT_EQ(s.IdleProps(), taken ? 1u : 0u) << Name(c.toucher) << " takes " << c.key;
    }
}

TEST(PropTouch, ScopesAndOtherCollidersTakeNothing) {
    PropScene s;
    s.Floor(20);
    // The seeker stands 1.5 units off: its 2.5-unit scope overlaps the prop, its body does not.
    SeekerAI* seeker = s.Seeker(Vec3(-1.5f, 0, 0), 90.f);
    GameObject* crate = s.Marker(Vec3(0, 0.45f, 0), "Untagged", "Crate");
    s.engine.BeginBuild();
    // The crate sits right on the prop, so only its being neither player nor AI keeps the prop in
    // place.
    crate->AddComponent<BoxCollider>()->size = Vec3(0.4f);
    s.engine.EndBuild();
    GameObject* prop = s.PropAt(Vec3(0, 0.45f, 0));
    s.Run(0.2f);
    EXPECT_TRUE(prop->activeSelf());
    EXPECT_FALSE(seeker->isBuffExist);
    // Both counters are summed, so a pickup credited to the wrong side would show as well.
    EXPECT_EQ(s.manage->seekerPickups + s.manage->hiderPickups, 0);
}

TEST(PropTouch, TwoTouchesInOneStepGrantOneEffectAndReturnThePropOnce) {
    PropScene s;
    s.Floor(20);
    HiderAI* a = s.Hider(Vec3(0), "HiderA");
    // The hiders stand 0.1 apart with the prop midway between them, so both touch it in the same
    // step.
    HiderAI* b = s.Hider(Vec3(0.1f, 0, 0), "HiderB");
    s.manage->HiderProps = {"counter"};
    GameObject* prop = s.PropAt(Vec3(0.05f, 0.45f, 0));
    s.Run(0.1f);
    EXPECT_FALSE(prop->activeSelf());
    // Two flags that differ mean exactly one hider got the buff.
    EXPECT_NE(a->isCounter, b->isCounter);
    EXPECT_EQ(s.manage->hiderPickups, 1);
    EXPECT_EQ(s.IdleProps(), 1u);
    // The one prop comes back out of the pool once, not twice.
    EXPECT_EQ(s.pool->GetObj(profile::kPropPath), prop);
    // A prop returned twice would leave a second entry here, and two spawn points could later be
    // handed the same object.
    EXPECT_EQ(s.IdleProps(), 0u);
}

TEST(PropTouch, BuffTakenDuringABuffIsLostButThePropIsUsedUp) {
    PropScene s;
    s.Floor(20);
    HiderAI* h = s.Hider(Vec3(0));
    s.Run(0.05f);
    // The hider already has a buff when it reaches the prop, so the new one finds no room.
    h->HiderSpeedUp();
    s.manage->HiderProps = {"invincible"};
    CreateProps* point = nullptr;
    GameObject* prop = s.PropAt(h->transform().position(), &point);
    s.Run(0.1f);
    EXPECT_FALSE(h->isInvincible);
    EXPECT_TRUE(h->isSpeedUp);
    EXPECT_FALSE(prop->activeSelf());
    EXPECT_FALSE(point->isExistProp);
    EXPECT_EQ(s.manage->hiderPickups, 1);
    // The pickup is counted but not the grant. count() is used because operator[] would add the
    // missing key to the map.
    EXPECT_EQ(s.manage->granted.count("invincible"), 0u);
}

TEST(PropRules, GoalDownAndRescueTimeDownHappenOncePerLevel) {
    PropScene s;
    s.Floor(30);
    // The rule key twice in a level's own table: the first grant clears both.
    s.manage->SeekerProps = {"goalDown", "goalDown", "speedUp"};
    s.manage->HiderProps = {"rescueTimeDown", "rescueTimeDown", "counter"};
    // The two actors stand about 22 units apart, so neither can take the prop laid at the other's
    // feet.
    SeekerAI* seeker = s.Seeker(Vec3(-8, 0, -8));
    HiderAI* hider = s.Hider(Vec3(8, 0, 8));
    s.Run(0.05f);
    // Draw until each rule has been granted once (the draw is random).
    for (int i = 0; i < 20 && (s.scene->catchGoal == 4 || Prefs::Of(s.engine).GetFloat(profile::kRescueTime) == 2.f); ++i) {
        s.PropAt(seeker->transform().position());
        s.PropAt(hider->transform().position());
        s.Run(0.1f);
        // Without this reset the next pickup would fall into a running buff and be lost.
        seeker->isBuffExist = hider->isBuffExist = false;  // free to take the next one
    }
    // The loop stops after 20 rounds even if a rule never came up, so this must hold before the
    // later checks mean anything.
    ASSERT_EQ(s.scene->catchGoal, 3);
    ASSERT_EQ(Prefs::Of(s.engine).GetFloat(profile::kRescueTime), 1.f);
    // One grant removed both copies of the key, not just the one drawn.
    EXPECT_EQ(s.manage->SeekerProps, std::vector<std::string>{"speedUp"});
    EXPECT_EQ(s.manage->HiderProps, std::vector<std::string>{"counter"});
    // Later pickups only grant buffs.
    for (int i = 0; i < 5; ++i) {
        s.PropAt(seeker->transform().position());
        s.PropAt(hider->transform().position());
        s.Run(0.1f);
        seeker->isBuffExist = hider->isBuffExist = false;
    }
    EXPECT_EQ(s.scene->catchGoal, 3);
    EXPECT_EQ(Prefs::Of(s.engine).GetFloat(profile::kRescueTime), 1.f);
    // The count staying at 1 shows that the key was never granted again, which the unchanged goal
    // alone would not prove.
    EXPECT_EQ(s.manage->granted["goalDown"], 1);
    EXPECT_EQ(s.manage->granted["rescueTimeDown"], 1);
}

// Taking a prop sounds once and pops on the taker: the burst, a child of the
// taker at its position, plays and goes back to the pool after its time.
TEST(PropLook, ATakenPropSoundsAndPopsOnTheTaker) {
    // One AI and one player, since the two are different components and both must give the sound
    // and the burst.
    for (Toucher t : {Toucher::AIHider, Toucher::PlayerSeeker}) {
        PropScene s;
        s.Floor(20);
        s.engine.BeginBuild();
        GameObject* audioObj = s.engine.CreateObject(profile::kAudioManage);
        auto* audio = audioObj->AddComponent<AudioManage>();
        auto* source = audioObj->AddComponent<AudioSource>();
        audio->getPropSource = Ref<AudioSource>(source);
        s.engine.EndBuild();
        GameObject* actor = MakeToucher(s, t, Vec3(0));
        s.manage->SeekerProps = {"speedUp"};
        s.manage->HiderProps = {"speedUp"};
        s.PropAt(actor->transform().position());
        s.Run(0.1f);
        EXPECT_EQ(source->playCount(), 1u) << Name(t);
        ParticleSystem* burst = nullptr;
        // The pool names its objects after their key, so the burst is found by its path and not by
        // the name its template gave it.
        for (ParticleSystem* ps : s.engine.FindObjectsOfType<ParticleSystem>())
            if (ps->gameObject().name() == profile::kGetPropEffectPath) burst = ps;
        ASSERT_NE(burst, nullptr) << Name(t);
        EXPECT_TRUE(burst->gameObject().activeSelf()) << Name(t);
        EXPECT_TRUE(burst->isPlaying()) << Name(t);
        EXPECT_EQ(burst->transform().parent(), &actor->transform()) << Name(t);
        // Together with the 0.1 s above this passes the burst's one second, so it must be back in
        // the pool by now. The sound must not have played again.
        s.Run(1.f);
        EXPECT_FALSE(burst->gameObject().activeSelf()) << Name(t);  // reclaimed
        EXPECT_EQ(source->playCount(), 1u) << Name(t);
    }
}

// A waiting prop shows in turn the icons of what it may still hold: every
// effect at first, no longer the rule changes once they are used up.
TEST(PropLook, WaitingIconsFollowTheLiveTables) {
    PropScene s;
    s.Floor(20);
    // Placed with no actor in the scene, so it goes on waiting while the icons change.
    GameObject* prop = s.PropAt(Vec3(5, 0.45f, 5));
    s.engine.BeginBuild();
    GameObject* card = s.engine.CreateObject("Icon");
    card->transform().SetParent(&prop->transform(), false);
    auto* r = card->AddComponent<MeshRenderer>(Mesh::Quad(Vec2(1)), std::make_shared<Material>(Color::White()));
    s.engine.EndBuild();
    auto* behaviour = prop->GetComponent<Prop>();
    behaviour->iconCard = card->ref();
    // Runs the given time and collects the key of each icon seen on the card. An icon is
    // recognised by its texture, so ProceduralIcon has to give the same one for the same key.
    auto shown = [&](float seconds) {
        std::set<std::string> ids;
        for (int i = 0, n = static_cast<int>(seconds * 60.f); i < n; ++i) {
            s.engine.Frame(1.f / 60.f);
            for (const props::PropEffect& e : props::Effects())
                if (r->material()->mainTexture == ProceduralIcon(e.key)) ids.insert(e.key);
        }
        return ids;
    };
    // 240 frames are enough for each effect's icon to have its turn.
    EXPECT_EQ(shown(4.f).size(), props::Effects().size());
    // These two calls drop the once-only keys from the tables, so "goalDown" and "rescueTimeDown"
    // must no longer appear. The prop already waiting has to follow the change.
    s.manage->ReplaceSeekerProps();
    s.manage->ReplaceHiderProps();
    EXPECT_EQ(shown(4.f), (std::set<std::string>{"speedUp", "visionUp", "penetrate", "invincible", "counter"}));
}

TEST(PropRules, TheInitialTablesAndTheGoalNeverFallingToNothing) {
    PropScene s;
    s.Floor(20);
    EXPECT_EQ(s.manage->SeekerProps, (std::vector<std::string>{"speedUp", "visionUp", "penetrate", "goalDown"}));
    EXPECT_EQ(s.manage->HiderProps, (std::vector<std::string>{"speedUp", "invincible", "counter", "rescueTimeDown"}));
    SeekerAI* seeker = s.Seeker(Vec3(0));
    // At a goal of 1 the pickup must not lower it to 0, yet the key is spent and leaves the table
    // empty.
    s.scene->catchGoal = 1;
    s.manage->SeekerProps = {"goalDown"};
    s.PropAt(seeker->transform().position());
    s.Run(0.1f);
    EXPECT_EQ(s.scene->catchGoal, 1);
    EXPECT_TRUE(s.manage->SeekerProps.empty());
}

TEST(PropSpawn, FirstPropOneToFourSecondsIntoCatchingAndNoneWhileOneStandsOrAfterTheEnd) {
    // The delay is random, so several seeds are tried to catch a draw outside its limits.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        PropScene s(seed);
        s.Floor(20);
        s.engine.BeginBuild();
        GameObject* clockObj = s.engine.CreateObject(profile::kGameCountdown);
        GameCountdown* clock = clockObj->AddComponent<GameCountdown>();
        clockObj->SetActive(false);  // the flag alone is what spawners read
        s.engine.EndBuild();
        CreateProps* point = s.SpawnPoint(Vec3(3, 0, 3));
        point->gameCountdown = clock->ref<GameCountdown>();
        // The first 5 s bring nothing. The delay of 1 to 4 s counts from there, which puts the
        // first prop between 6 and 9 s; the 0.05 s of slack is three frames.
        s.Run(5.f);
        EXPECT_FALSE(point->isExistProp) << "seed " << seed;
        ASSERT_TRUE(s.RunUntil([&] { return point->isExistProp; }, 5.f)) << "seed " << seed;
        const float first = s.now();
        EXPECT_GE(first, 6.f - 0.05f) << "seed " << seed;
        EXPECT_LE(first, 9.f + 0.05f) << "seed " << seed;
        // Stops the test here if the child is missing, because the next line reads child 0.
        ASSERT_EQ(point->transform().childCount(), 1);
        GameObject* prop = &point->transform().GetChild(0)->gameObject();
        EXPECT_EQ(prop->name(), profile::kPropPath);
        EXPECT_NEAR(prop->transform().position().y, 0.8f, 1e-4f);

        // Standing untaken: the count waits.
        s.Run(10.f);
        // The count stays at zero while a prop stands, so the next delay starts only when this one
        // is gone.
        EXPECT_EQ(point->createTime, 0.f);
        EXPECT_EQ(point->transform().childCount(), 1);

        // Taken: the next one 4-7 s later.
        s.pool->PushObj(prop->name(), prop);
        // No actor takes the prop here, so the test does by hand what a pickup does: it returns
        // the prop and clears the flag. The return also moves the prop under the pool's holder,
        // which leaves child 0 free for the next one.
        point->isExistProp = false;
        const float taken = s.now();
        ASSERT_TRUE(s.RunUntil([&] { return point->isExistProp; }, 8.f));
        EXPECT_GE(s.now() - taken, 4.f - 0.05f);
        EXPECT_LE(s.now() - taken, 7.f + 0.05f);

        // Over: nothing more comes.
        clock->isGameEnd = true;
        GameObject* second = &point->transform().GetChild(0)->gameObject();
        s.pool->PushObj(second->name(), second);
        point->isExistProp = false;
        // 10 s is longer than the longest delay of 7 s, so a prop that was still coming would have
        // appeared.
        s.Run(10.f);
        EXPECT_FALSE(point->isExistProp);
    }
}

TEST(StartingBuff, DrawsTheStoredRolesBuffsAndNothingWithoutARole) {
    struct Case {
        const char* role;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"Seeker", {"speedUp", "visionUp", "penetrate"}},
        {"Hider", {"speedUp", "invincible", "counter"}},
        {"", {"kept"}},
        {"Goalkeeper", {"kept"}},
    };
    for (const Case& c : cases) {
        Engine e;
        e.random().Seed(11);
        Prefs::Of(e).SetString(profile::kPlayerIdentity, c.role);
        // A marker value: if it is still there after the draws, the role wrote nothing, as
        // expected for an empty or unknown one.
        Prefs::Of(e).SetString(profile::kBuff, "kept");
        e.BeginBuild();
        auto* sb = e.CreateObject("Main Camera")->AddComponent<StartBuff>();
        e.EndBuild();
        std::set<std::string> seen;
        // With three buffs to draw from, 60 draws make missing one very unlikely, and the fixed
        // seed makes the run repeatable. Comparing whole sets catches both a missing buff and one
        // from the other side.
        for (int i = 0; i < 60; ++i) {
            sb->PlayerGetBuff();
            seen.insert(Prefs::Of(e).GetString(profile::kBuff));
        }
        EXPECT_EQ(seen, c.expected) << "role '" << c.role << "'";
    }
}

}  // namespace
}  // namespace vt
