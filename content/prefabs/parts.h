#pragma once
// Small builders shared by the prefabs and the level scenes: lit solids,
// world-space labels and bars (the UI pieces are in content/ui/kit.h).

#include <string>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace vt::content {

// Cached primitives at unit size.
const MeshHandle& UnitBox();
const MeshHandle& UnitSphere();
const MeshHandle& UnitCylinder();  // 1 across, 1 tall
const MeshHandle& UnitCone();      // 1 across, 1 tall
// Coarser twins for parts a few pixels across (beads, knobs, bars), where
// the full tessellation only adds triangles a rasteriser bins for nothing.
const MeshHandle& SmallSphere();
const MeshHandle& ThinCylinder();  // 1 across, 1 tall

Color HexColor(unsigned rgb, float alpha = 1.f);

// A child (or root when parent is null) with a mesh renderer in local space.
GameObject* Solid(Engine& e, const std::string& name, GameObject* parent, const MeshHandle& mesh, const Color& c,
                  const Vec3& localPos, const Vec3& localScale = Vec3(1), const Vec3& euler = Vec3(0),
                  const char* shader = kShaderStandard);

// A floating name label: a TextMesh whose renderer's material tints it.
GameObject* NameLabel(Engine& e, const std::string& name, GameObject* parent, const Vec3& localPos);

// A bar above an actor: a world-space canvas with a slider. Returns the
// canvas object; *slider receives the bar.
GameObject* WorldBar(Engine& e, const std::string& name, GameObject* parent, const Vec3& localPos, const Color& fill,
                     Slider** slider);

}  // namespace vt::content
