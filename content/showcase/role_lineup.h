#pragma once
// Scenes that stand the eighteen skins in a row, in skin order, for
// looking them over side by side:
//   "RoleLineup"   seen as the level camera sees an actor (its height,
//                  distance and tilt, the catch phase's field of view), at
//                  actor size, facing it;
//   "RoleLineupRun"  the same, running away from it, as the player's own
//                  actor is mostly seen;
//   "RolePreview"  seen as the menu camera sees the shop's preview, at the
//                  preview's size, dancing.
// They are wide: screenshot them with --window 2560x720 (the lineups) and
// 4000x720 (the preview), so each skin gets as many pixels as it does in
// the game at 1280x720.

namespace vt {
class Engine;
}

namespace vt::content {

void RegisterRoleLineup(Engine& engine);

}  // namespace vt::content
