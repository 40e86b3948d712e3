#pragma once
// Shared between the render module's own files; not for other modules.

#include "engine/render/render.h"

namespace vt {

// UI elements that would be drawn this frame (visible, non-transparent);
// the headless twin reports it as uiElementsDrawn.
int CountUiElements(Engine& engine);

}  // namespace vt
