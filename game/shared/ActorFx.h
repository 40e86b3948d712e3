#pragma once
// Small actions the actors perform the same way: dressing in a model,
// pooled cages and effects, animation parameters, body constraints and the
// stored values they read. The rules built from them are in ActorRules.h.

#include <array>
#include <string>

#include "engine/core/engine.h"

namespace vt::fx {

// Instantiates one of the models at random, 0.45 below the actor, as its
// child at local scale 7. Returns nullptr when the model is not registered
// (test scenes without skins).
GameObject* CreateActorModel(GameObject& actor, const std::array<std::string, 18>& paths);

// Component T of the active object with this name, or nullptr.
template <class T>
T* FindComponent(Engine& engine, const char* objectName) {
    GameObject* o = engine.Find(objectName);
    return o ? o->GetComponent<T>() : nullptr;
}

inline void SetActive(const Ref<GameObject>& o, bool active) {
    if (o) o->SetActive(active);
}

// Animation parameters of a model (its animator may sit on a child).
void SetAnimBool(const Ref<GameObject>& model, const char* param, bool value);
void SetAnimFloat(const Ref<GameObject>& model, const char* param, float value);

// Takes a pooled effect, places it on parent at a world point, plays it and
// hands it to its timed return.
void PlayPooledEffect(GameObject& parent, const char* path, const Vec3& at);
// Takes a pooled cage and drops it over the actor (0.45 below its centre).
GameObject* TakeCage(GameObject& actor);
// Returns a cage to the pool under its own name (nothing if it is gone).
void ReturnCage(const Ref<GameObject>& cage);

// Sets the constraint bits of the object's body, if it has one.
void SetConstraints(GameObject& actor, int constraints);
// Puts the visible mesh of a model (and its parts) on a layer.
void SetMeshLayer(const Ref<GameObject>& model, int layer);

// Stored values.
float StoredRescueTime(Engine& engine);
std::string StoredRole(Engine& engine);

// The game's one diagnostic line.
void Log(const char* message);

// True when the trigger event being delivered touched the actor's own body
// rather than a child trigger such as its scope: coins and mucus are met
// with the body, so a 2.5-unit scope does not vacuum up coins.
bool BodyTouched(const Component& actor);

}  // namespace vt::fx
