#include "game/props/PoolManage.h"

#include "engine/core/engine.h"
#include "game/shared/profile.h"

namespace vt {

PoolManage* PoolManage::instance = nullptr;

void PoolManage::Awake() {
    instance = this;
    if (!m_FatherObject) m_FatherObject = engine().CreateObject(profile::kPoolFather)->ref();
}

void PoolManage::OnDestroy() {
    if (instance == this) instance = nullptr;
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
        obj = engine().Instantiate(name);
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
