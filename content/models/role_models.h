#pragma once
// The eighteen character models, built from primitives, one per skin, and
// the rig that poses them from their Animator's parameters.
//
// A model's root stands at the feet. Actors give it local scale 7 (the skins
// were drawn at a seventh of actor size), so the visible parts sit under a
// "Mesh" node scaled by 1/7 and are laid out in actor units: 0.9 tall,
// facing +Z. GetModel.model points at "Mesh". The pivots the rig turns
// (Body, Head, LegL/R, ArmL/R) carry one renderer per colour: parts of one
// colour on one pivot are a single mesh, made once per skin.

#include "engine/core/engine.h"

namespace vt::content {

// Every model, hat and all, stands within this height and this distance of
// its axis (actor units, at rest): about the actor's capsule (0.9 tall,
// 0.3 round), under the cage's roof and inside its bars.
inline constexpr float kRoleModelMaxHeight = 0.93f;
inline constexpr float kRoleModelMaxReach = 0.42f;

// Registers "Prefabs/RoleModels/<name>" for every skin.
void RegisterRoleModels(Engine& engine);
// Makes the shared part meshes now, if no one has yet (safe from any thread).
void MakeModelParts();

// Poses the limbs of a procedural model from its Animator's current state
// and normalized time: idle bob, run cycle (rate from "runSpeed"), rescue
// pumping and the win dance. Runs after the animators have advanced.
class CharacterRig : public Component {
public:
    Ref<GameObject> body, head, legL, legR, armL, armR;  // pivots
    float bodyBaseY = 0.f;  // local height of the body pivot at rest

    void LateUpdate() override;
};

}  // namespace vt::content
