#pragma once
// Registers everything an editor would have made: scenes and prefabs; and
// finds the folder the game's data files (levels/*.json) live in.

#include <string>

namespace vt {
class Engine;
}

namespace vt::content {

// Registers every scene builder and prefab of the game with the engine.
void RegisterContent(Engine& engine);

// The folder holding levels/: in an installed game the data folder of its
// prefix, found from the executable's own place (<prefix>/games/vantoro
// reads <prefix>/share/games/vantoro), so a moved prefix still finds it;
// else, for a game run from its build tree, the source tree's content
// folder. Looked up once.
const std::string& ContentDirectory();

// The same lookup for an executable at exePath, with the build-tree folder
// as the fallback (for tests).
std::string ContentDirectoryFor(const std::string& exePath, const std::string& fallback);

}  // namespace vt::content
