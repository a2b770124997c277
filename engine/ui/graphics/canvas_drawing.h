// Drawing the UI: canvases in draw order (camera canvases in the render of their camera, overlay canvases
// on the screen), each hierarchy depth-first, parents before children and siblings in order, so what the
// hit test finds on top is what is drawn on top. A ClipRect scissors its descendants to its rectangle's
// screen bounds (nested ones intersect).
#pragma once

#include "engine/render/texture.h"

namespace engine {

class Camera;
class Engine;

// Makes the canvases of a camera part of that camera's render (the render context's scene drawer).
void InstallCanvasDrawer(Engine& engine);

// Draws the canvases `camera` sees (null: the overlay canvases) into `image`, which stands for the
// whole screen (positions are scaled when its size differs). Returns the triangles drawn.
int DrawCanvases(Engine& engine, const Camera* camera, Texture& image);

// The screen as it is now: the main camera's output after its image effects (opaque black without a
// main camera that draws to the screen), with the overlay canvases over it. Returns the screen image.
Texture& RenderScreen(Engine& engine);

}  // namespace engine
