#pragma once
// The scene's object pool: hands out idle copies by key (a template's
// resource path) and takes them back, so cages, props and short effects
// are reused instead of created and destroyed. Objects it creates are named
// after their key, and are returned under their name.

#include <deque>
#include <map>
#include <string>

#include "engine/core/object.h"
#include "engine/core/per_engine.h"
#include "game/shared/ActorParts.h"

namespace vt {

class PoolManage : public Component, public parts::ObjectPool {
public:
    static PerEngine<PoolManage> instance;  // the current engine's
    Ref<GameObject> m_FatherObject;  // holder of idle objects; "PoolFather" when unset
    std::map<std::string, std::deque<Ref<GameObject>>> pooldic;  // key -> idle objects, oldest first

    void Awake() override;
    void OnDestroy() override;

    // An active, unparented object for the key: the oldest idle one, else a
    // new copy of the template at that path named after it. nullptr, with a
    // message on stderr, when there is no template at that path.
    GameObject* GetObj(const std::string& name) override;
    // Takes an object back: inactive, under the holder, at the end of its key's list.
    void PushObj(const std::string& name, GameObject* obj) override;
    // Forgets every idle object (they stay under the holder and go with the scene).
    void Clear();
};

}  // namespace vt
