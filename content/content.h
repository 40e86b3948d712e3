#pragma once
// Registers everything an editor would have made: scenes and prefabs.

namespace vt {
class Engine;
}

namespace vt::content {

// Registers every scene builder and prefab of the game with the engine.
void RegisterContent(Engine& engine);

}  // namespace vt::content
