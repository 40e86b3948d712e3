#pragma once
// Steps on a field that refers to an object weakly: a field not wired, or
// whose object is gone, is skipped, the way the game treats a missing piece
// of a screen everywhere.

#include "engine/core/object.h"

namespace vt {

// The object's component of type T, or nullptr.
template <class T>
T* ComponentOn(const Ref<GameObject>& o) {
    GameObject* g = o.get();
    return g ? g->GetComponent<T>() : nullptr;
}

// Shows or hides the object, if there is one.
inline void SetActiveOf(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->SetActive(on);
}

}  // namespace vt
