#pragma once
// The shop's picture of each skin: the skin's own model, standing at rest,
// turned a little towards the viewer and lit as the menu's stage lights it,
// drawn once on the CPU into a small transparent picture with a dark
// outline. Every skin is drawn at the same scale, so the pupil is small
// and the beanpole tall.

#include <memory>

namespace vt {
class Engine;
class Texture;
}  // namespace vt

namespace vt::content {

// Picture side, pixels.
inline constexpr int kRolePortraitSize = 160;

// The portrait of skin 0..17, drawn the first time it is asked for and
// shared after that (main thread: it builds the model from its prefab in
// this engine and destroys it again). Null for a skin out of range or a
// model that is not registered.
std::shared_ptr<Texture> RolePortrait(Engine& engine, int skin);

}  // namespace vt::content
