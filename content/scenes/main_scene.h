#pragma once
// The menu scene "Main": "MainCanvas" with the name entry, the role
// buttons, settings, the language list and the starting-buff offer; the
// shop with "ShopContent"; the walking character display; its own pool.

namespace vt {
class Engine;
}

namespace vt::content {

// Registers "Main" and the shop's "AddWaitTip" template.
void RegisterMainScene(Engine& engine);

}  // namespace vt::content
