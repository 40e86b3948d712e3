#pragma once
// The save notice's line at the top of a screen (game/shared/SaveNotice.h).

#include "engine/core/engine.h"

namespace vt::content {

// Adds the notice to a canvas; it stays hidden unless progress cannot be saved.
void AddSaveNotice(Engine& e, GameObject* canvasRoot);

}  // namespace vt::content
