#pragma once
// The AI arena with what props need: the level's tables on "Main Camera",
// the match controller on "GameCanvas", a pooled prop template shaped as
// the game's (a 0.4-unit trigger tagged "Prop" with the Prop behaviour) and
// a pooled pickup effect.

#include <string>
#include <vector>

#include "../ai/ai_scene.h"
#include "engine/render/render.h"
#include "game/props/CreateProps.h"
#include "game/props/Prop.h"
#include "game/props/PropManage.h"

namespace vt::proptest {

class PropScene : public aitest::AIScene {
public:
    explicit PropScene(uint64_t seed = 7) : AIScene(false, seed) {
        engine.RegisterPrefab(profile::kPropPath, [](Engine& e) {
            GameObject* p = e.CreateObject("Prop");
            p->SetTag(profile::kTagProp);
            auto* t = p->AddComponent<SphereCollider>();
            t->isTrigger = true;
            t->radius = 0.4f;
            p->AddComponent<Prop>();
            return p;
        });
        engine.RegisterPrefab(profile::kGetPropEffectPath, [](Engine& e) {
            GameObject* fx = e.CreateObject("GetProp");
            fx->AddComponent<ParticleSystem>();
            fx->AddComponent<Reclaim>();
            return fx;
        });
        scene = MatchController();
        engine.BeginBuild();
        manage = engine.CreateObject(profile::kMainCamera)->AddComponent<PropManage>();
        engine.EndBuild();
    }

    // A spawn point on the floor at p.
    CreateProps* SpawnPoint(const Vec3& p) {
        engine.BeginBuild();
        GameObject* o = engine.CreateObject("PropPoint");
        o->transform().SetPosition(p);
        auto* c = o->AddComponent<CreateProps>();
        engine.EndBuild();
        return c;
    }

    // A prop from the pool standing at p, held by a spawn point as the
    // spawner leaves it.
    GameObject* PropAt(const Vec3& p, CreateProps** point = nullptr) {
        CreateProps* cp = SpawnPoint(p - Vec3(0, 0.8f, 0));
        engine.Frame(1.f / 60.f);  // its first frame, which clears the flag
        cp->isExistProp = true;
        GameObject* prop = pool->GetObj(profile::kPropPath);
        prop->transform().SetParent(&cp->transform(), false);
        prop->transform().SetPosition(p);
        if (point) *point = cp;
        return prop;
    }

    // Idle props waiting in the pool.
    size_t IdleProps() {
        auto it = pool->pooldic.find(profile::kPropPath);
        return it == pool->pooldic.end() ? 0 : it->second.size();
    }

    GameScene* scene = nullptr;
    PropManage* manage = nullptr;
};

}  // namespace vt::proptest
