// Role assignment: the shuffle of the hider spawns, the name draw, who is
// created where, the labels and the camera mask.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "content/models/role_models.h"
#include "content/prefabs/actors.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/match/IdentityManage.h"
#include "game/menu/Localization.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// Plain pointers to objects the Engine owns, so they are valid only while that Engine lives. The
// points are kept apart from IdentityManage's own list because that list is shuffled in place.
struct Assigned {
    IdentityManage* identity = nullptr;
    GameObject* player = nullptr;
    Camera* camera = nullptr;
    std::vector<GameObject*> points;  // in spawn order, before the shuffle
    GameObject* seekerPoint = nullptr;
};

// A level with a seeker point, six hider points, the player and a camera.
Assigned Assign(Engine& e, const std::string& role, const char* language = nullptr, uint64_t seed = 1) {
    // Seeding comes before anything is built, so the shuffle and the name draw depend only on the
    // seed passed in.
    e.random().Seed(seed);
    // Role and language must be in the store before the build, because the roles are already
    // assigned when Assign returns and no frame is run in between.
    Prefs::Of(e).SetString(profile::kPlayerIdentity, role);
    if (language) Prefs::Of(e).SetString(profile::kLanguageType, language);
    if (!e.HasPrefab(profile::kHiderPath)) content::RegisterActorPrefabs(e);
    Assigned a;
    e.BeginBuild();
    e.CreateObject("Localization")->AddComponent<Localization>();
    a.seekerPoint = e.CreateObject("SeekerPosition");
    a.seekerPoint->transform().SetPosition(Vec3(0, 0.45f, -8));
    for (int i = 0; i < 6; ++i) {
        GameObject* p = e.CreateObject("HiderPosition" + std::to_string(i));
        // Puts the points at x = -5, -3, -1, 1, 3 and 5, so no two share a position and a position
        // tells which point was used.
        p->transform().SetPosition(Vec3(static_cast<float>(i) * 2.f - 5.f, 0.45f, 6));
        a.points.push_back(p);
    }
    a.player = e.CreateObject(profile::kPlayer);
    GameObject* cam = e.CreateObject(profile::kMainCamera);
    a.camera = cam->AddComponent<Camera>();
    // A marker value: if it is still there afterwards, the assignment did not touch the camera.
    a.camera->cullingMask = 12345;
    // The component is added before its points are known. They are filled in below and must be
    // complete by EndBuild, since the assignment uses them.
    a.identity = e.CreateObject("IdentityManage")->AddComponent<IdentityManage>();
    a.identity->seekerPositions = a.seekerPoint->ref();
    for (GameObject* p : a.points) a.identity->hiderPositions.push_back(p->ref());
    e.EndBuild();
    return a;
}

// Finds the live AI actors whose name is the prefix plus something more. Requiring an AI component
// keeps out scene objects that merely share the prefix, and objects already marked for destruction
// are skipped.
std::vector<GameObject*> Named(Engine& e, const std::string& prefix) {
    std::vector<GameObject*> out;
    for (auto& o : e.objects())
        if (!o->destroyRequested() && o->name().rfind(prefix, 0) == 0 && o->name().size() > prefix.size() &&
            (o->GetComponent<HiderAI>() || o->GetComponent<SeekerAI>()))
            out.push_back(o.get());
    return out;
}

TEST(IdentityManage, LibrariesHoldTheGameNames) {
    EXPECT_EQ(IdentityManage::EnglishNames().size(), 107u);
    EXPECT_EQ(IdentityManage::ChineseNames().size(), 92u);
    EXPECT_EQ(IdentityManage::EnglishNames().front(), "Aaron");
    EXPECT_EQ(IdentityManage::EnglishNames().back(), "Zark");
    EXPECT_EQ(IdentityManage::ChineseNames().back(), "爆米花");
}

TEST(IdentityManage, SeekerPlayerMeetsSixNamedHidersAtTheShuffledPoints) {
    Engine e;
    Assigned a = Assign(e, profile::kSeeker);
    IdentityManage& id = *a.identity;
    EXPECT_EQ(a.player->transform().position(), a.seekerPoint->transform().position());
    EXPECT_EQ(a.camera->cullingMask, profile::kMaskSeekerCamera);
    ASSERT_EQ(id.AINames.size(), 6u);
    // A set drops duplicates, so six entries mean six different names.
    EXPECT_EQ(std::set<std::string>(id.AINames.begin(), id.AINames.end()).size(), 6u) << "no name repeats";

    // Name i belongs to point i of the shuffled list, which ties each actor, its label and its
    // position to a single index.
    for (int i = 0; i < 6; ++i) {
        GameObject* h = e.Find(profile::kHiderNamePrefix + id.AINames[i]);
        ASSERT_NE(h, nullptr) << id.AINames[i];
        EXPECT_EQ(h->transform().position(), (*id.mixPositions)[i]->transform().position());
        HiderAI* ai = h->GetComponent<HiderAI>();
        ASSERT_TRUE(ai && ai->hiderName);
        EXPECT_EQ(ai->hiderName->GetComponent<TextMesh>()->text(), id.AINames[i]);
        EXPECT_EQ(ai->hiderName->GetComponent<MeshRenderer>()->material()->color(), kHiderNameColor);
    }
    EXPECT_EQ(Named(e, profile::kSeekerNamePrefix).size(), 0u);
    // The shuffle is a permutation of the scene's points, in place.
    std::set<GameObject*> before(a.points.begin(), a.points.end()), after;
    // Sets ignore order, so this shows that no point was lost or doubled, whatever order the
    // shuffle gave.
    for (auto& p : id.hiderPositions) after.insert(p.get());
    EXPECT_EQ(before, after);
    // Compares addresses: mixPositions points at the component's own list and is not a copy of it.
    EXPECT_EQ(id.mixPositions, &id.hiderPositions);
}

TEST(IdentityManage, HiderPlayerTakesTheLastPointAndTheSeekerTheLastName) {
    Engine e;
    Assigned a = Assign(e, profile::kHider);
    IdentityManage& id = *a.identity;
    EXPECT_EQ(a.camera->cullingMask, profile::kMaskEverything);
    // The first five shuffled points go to AI hiders, which leaves index 5 for the player. The
    // sixth name is then free and goes to the AI seeker.
    EXPECT_EQ(a.player->transform().position(), (*id.mixPositions)[5]->transform().position());
    GameObject* seeker = e.Find(profile::kSeekerNamePrefix + id.AINames[5]);
    ASSERT_NE(seeker, nullptr);
    EXPECT_EQ(seeker->transform().position(), a.seekerPoint->transform().position());
    SeekerAI* ai = seeker->GetComponent<SeekerAI>();
    EXPECT_EQ(ai->SeekerName->GetComponent<MeshRenderer>()->material()->color(), kSeekerNameColor);
    EXPECT_EQ(ai->SeekerName->GetComponent<TextMesh>()->text(), id.AINames[5]);
    int hiders = 0;
    for (int i = 0; i < 5; ++i) hiders += e.Find(profile::kHiderNamePrefix + id.AINames[i]) != nullptr;
    EXPECT_EQ(hiders, 5);
    // The last name belongs to the seeker alone, so no hider may carry it.
    EXPECT_EQ(e.Find(profile::kHiderNamePrefix + id.AINames[5]), nullptr);
}

TEST(IdentityManage, AnyOtherRolePlacesNobody) {
    Engine e;
    Assigned a = Assign(e, "");
    // With neither role stored, the mask keeps its marker and the player stays at the origin. The
    // shuffle and the name draw still take place, which the tests below use to study them without
    // any actors.
    EXPECT_EQ(a.camera->cullingMask, 12345);
    EXPECT_EQ(a.player->transform().position(), Vec3(0));
    EXPECT_TRUE(Named(e, profile::kHiderNamePrefix).empty());
    EXPECT_TRUE(Named(e, profile::kSeekerNamePrefix).empty());
}

// Two engines with the same seed must draw the same names. Both \"Chinese\" and \"zh\" select the
// Chinese library, while Arabic, Hindi and no stored language at all draw from the English one.
TEST(IdentityManage, TheDrawIsFixedBySeedAndTheLibraryByLanguage) {
    const struct {
        const char* stored;
        bool chinese;
    } cases[] = {{nullptr, false}, {"Chinese", true}, {"zh", true}, {"Arabic", false}, {"Hindi", false}};
    for (const auto& c : cases) {
        Engine e1, e2;
        Assigned a = Assign(e1, "", c.stored, 77);
        Assigned b = Assign(e2, "", c.stored, 77);
        EXPECT_EQ(a.identity->AINames, b.identity->AINames);
        const auto& lib = c.chinese ? IdentityManage::ChineseNames() : IdentityManage::EnglishNames();
        for (const auto& n : a.identity->AINames)
            EXPECT_NE(std::find(lib.begin(), lib.end(), n), lib.end()) << n << " in " << (c.stored ? c.stored : "-");
        EXPECT_EQ(a.identity->mixNames, c.chinese ? &a.identity->nameLibraryZh : &a.identity->nameLibraryEn);
    }
}

// Every point is as likely to end up last (the hider player's start), and
// every name as likely to be drawn: a shuffle that skips the last swap or
// a draw that misses the library's end would show here.
TEST(IdentityManage, ShuffleAndDrawAreUniform) {
    std::map<std::string, int> lastPoint;
    std::map<std::string, int> drawn;
    // Each point should come last about 1200 / 6 = 200 times, and the limits below accept 131 to
    // 269. That is more than five standard deviations of about 13 each way, and the seeds are
    // fixed, so the result repeats.
    const int runs = 1200;
    for (int s = 0; s < runs; ++s) {
        Engine e;
        Assigned a = Assign(e, "", nullptr, 1000 + s);
        // Counted by name because each run has its own engine, so pointers from different runs
        // cannot be matched up.
        lastPoint[(*a.identity->mixPositions)[5]->name()]++;
        for (const auto& n : a.identity->AINames) drawn[n]++;
    }
    ASSERT_EQ(lastPoint.size(), 6u);
    for (auto& [name, count] : lastPoint) {
        EXPECT_GT(count, runs / 6 - 70) << name;
        EXPECT_LT(count, runs / 6 + 70) << name;
    }
    // Must come before the lookups below, since indexing a map adds a missing key and would hide a
    // name that was never drawn.
    EXPECT_EQ(drawn.size(), 107u) << "every name can be drawn, the first and the last too";
    // Six names a run make 7200 draws over 107 names, about 67 each, so 20 leaves wide room for
    // chance.
    EXPECT_GT(drawn["Zark"], 20);
    EXPECT_GT(drawn["Aaron"], 20);
}

TEST(IdentityManage, GetAINamesNeverRepeatsEvenAcrossTheWholeLibrary) {
    Engine e;
    Assigned a = Assign(e, "");
    IdentityManage& id = *a.identity;
    id.GetAINames(107);
    // Exactly 107 also shows that a new draw replaces the six names from the build and does not
    // add to them.
    ASSERT_EQ(id.AINames.size(), 107u);
    EXPECT_EQ(std::set<std::string>(id.AINames.begin(), id.AINames.end()).size(), 107u);
    // Asking for more names than exist draws what there is.
    id.GetAINames(200);
    // Only the first 107 entries are checked: they must use up the whole library without a repeat.
    // Nothing is claimed here about entries beyond them.
    EXPECT_EQ(std::set<std::string>(id.AINames.begin(), id.AINames.begin() + 107).size(), 107u);
}

}  // namespace
}  // namespace vt
