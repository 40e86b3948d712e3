#pragma once
// Shared between the render module's own files; not for other modules.

#include <span>
#include <vector>

#include "engine/render/render.h"

namespace vt {

// UI elements that would be drawn this frame (visible, non-transparent);
// the headless twin reports it as uiElementsDrawn.
int CountUiElements(Engine& engine);

// The sight fan as drawn: its outline in the fan mesh's own plane (x, z at
// y = 0), from the first edge (+angle/2 from +X) to the last, ending where
// each depth sample says (d / 0.9 of the radius, the whole radius for -1 or
// for samples not given). Between two samples that both hit something the
// outline runs straight, so a wall's edge reads as a line; elsewhere it
// steps halfway between them. Triangles from the apex to this outline cover
// exactly the pixels the fan shows, so nothing is shaded and then thrown away.
struct FanPoint {
    float x, z;
};
void SightFanOutline(std::span<const float> depth, int samples, float angleDegrees, float radius,
                     std::vector<FanPoint>& out);

// Drops the outline points that lie within `tolerance` of the straight line
// between their neighbours kept, in place; the first and last stay. Runs
// along the rim or a wall collapse to a few points, so the fan becomes a few
// dozen triangles instead of hundreds of slivers a software rasteriser
// shades two or three times per pixel.
void SimplifyFanOutline(std::vector<FanPoint>& points, float tolerance);

}  // namespace vt
