#include "game/props/PoolManage.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "game/shared/profile.h"

namespace vt {

PerEngine<PoolManage> PoolManage::instance;

void PoolManage::Awake() {
    instance.Set(engine(), this);
    current.Set(engine(), this);  // the same pool, as the shared actor actions reach it
    if (!m_FatherObject) m_FatherObject = engine().CreateObject(profile::kPoolFather)->ref();
}

void PoolManage::OnDestroy() {
    instance.Clear(engine(), this);
    current.Clear(engine(), this);
}

GameObject* PoolManage::GetObj(const std::string& name) {
    GameObject* obj = nullptr;
    auto it = pooldic.find(name);
    if (it != pooldic.end()) {
        auto& list = it->second;
        // An idle object can only vanish with its scene; skip any such
        // leftovers rather than hand out nothing.
        while (!list.empty() && !obj) {
            obj = list.front().get();
            list.pop_front();
        }
    }
    if (!obj) {
        // A missing template is a content fault: this effect or cage does
        // not appear, and the match goes on.
        if (!engine().HasPrefab(name)) {
            std::fprintf(stderr, "PoolManage: no template at resource path \"%s\"\n", name.c_str());
            return nullptr;
        }
        obj = engine().Instantiate(name);
        if (!obj) return nullptr;
        obj->SetName(name);
    }
    obj->transform().SetParent(nullptr, true);
    obj->SetActive(true);
    return obj;
}

void PoolManage::PushObj(const std::string& name, GameObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    if (GameObject* father = m_FatherObject.get()) obj->transform().SetParent(&father->transform(), true);
    pooldic[name].push_back(obj->ref());
}

void PoolManage::Clear() { pooldic.clear(); }

}  // namespace vt
