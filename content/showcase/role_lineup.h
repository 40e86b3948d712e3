#pragma once
// Two scenes that stand the eighteen skins in a row, in skin order, for
// looking them over side by side:
//   "RoleLineup"   seen as the level camera sees an actor (its height,
//                  distance and tilt, the catch phase's field of view), at
//                  actor size;
//   "RolePreview"  seen as the menu camera sees the shop's dancing preview,
//                  at the preview's size.
// Both are wide: screenshot them with --window 2560x720 and 4320x720, so
// each skin gets as many pixels as it does in the game at 1280x720.

namespace vt {
class Engine;
}

namespace vt::content {

void RegisterRoleLineup(Engine& engine);

}  // namespace vt::content
