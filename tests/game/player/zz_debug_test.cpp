/*
 * Plays one level without a window, with a bot at the controls, and prints a trace line every half
 * second; it checks nothing. The environment picks the run: ROLE (anything but "seeker" means
 * hider), LEVEL and SEED, both 1 by default.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "app/simulate.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/match/GameScene.h"
#include "game/player/PlayerBot.h"
#include "game/player/PlayerControler.h"
namespace vt {
TEST(ZZDebug, Trace) {
    Engine e; e.EmplaceModule<Prefs>(":memory:"); app::AddHeadlessModules(e); content::RegisterContent(e);
    const char* roleEnv = getenv("ROLE"); bool seeker = roleEnv && std::string(roleEnv)=="seeker";
    int level = getenv("LEVEL") ? atoi(getenv("LEVEL")) : 1;
    Prefs::Of(e).SetString("playerIdentity", seeker ? "Seeker" : "Hider");
    // Seeded before the load, so random draws made while the level is built repeat too.
    e.random().Seed(getenv("SEED") ? atoi(getenv("SEED")) : 1);
    e.LoadScene("Level" + std::to_string(level));
    GameObject* p = e.Find("Player");
    auto* bot = p->AddComponent<PlayerBot>();
    auto* pc = p->GetComponent<PlayerControler>();
    // At most 3000 frames, or 50 s of game time; an outcome ends the run sooner.
    for (int f = 0; f < 3000; ++f) {
        e.Frame(1.f/60.f);
        if (f % 30 == 0) {
            GameObject* s = e.FindWithTag("Seeker");
            Vec3 pp = p->transform().position();
            // With no seeker found the origin is used, and d is then the distance to the origin.
            Vec3 sp = s ? s->transform().position() : Vec3(0);
            int caught = 0; for (auto* h : e.FindObjectsOfType<HiderAI>()) caught += h->isBeCaught;
            std::printf("t=%.1f %-7s p=(%.1f,%.1f) s=(%.1f,%.1f) d=%.1f caughtAI=%d me=%d n=%d\n", e.time().time(), bot->activity(), pp.x, pp.z, sp.x, sp.z, Distance(pp, sp), caught, pc->isBeCaught, e.Find("GameCanvas")->GetComponent<GameScene>()->catchNum);
        }
        if (!e.Find("GameCanvas")->GetComponent<GameScene>()->outcome().empty()) break;
    }
}
}
