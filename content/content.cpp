#include "content/content.h"

#include "content/showcase/showcase.h"
#include "engine/core/engine.h"

namespace vt::content {

void RegisterContent(Engine& engine) {
    // Every run can load an empty scene: tests and tools start from it.
    engine.RegisterScene("Empty", [](Engine&) {});
    RegisterShowcase(engine);
}

}  // namespace vt::content
