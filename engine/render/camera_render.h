// Rendering a camera once: its image is cleared, drawn by the scene drawer (the canvas and scene walk,
// installed by the room that owns it), passed through the camera's image effects and written to the
// camera's target, or to the screen image when the camera has none.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/math.h"
#include "engine/render/render_target.h"
#include "engine/render/texture.h"

namespace engine {

class Camera;
class Engine;
class RenderContext;

// Draws what `camera` sees into `image` (already cleared to the camera's clear colour).
using SceneDrawer = std::function<void(Camera& camera, Texture& image)>;

// The clear colour of camera images: opaque black.
inline constexpr Color kCameraClearColor{0, 0, 0, 1};

// Renders `camera` once. Without a target the output is the screen image, made (or resized) to the
// screen's size. Returns the texture written.
Texture& RenderCamera(Camera& camera, RenderContext& context);

// The screen image of `context`, made (or resized) to the screen's size, each side clamped to the largest
// image there can be.
Texture& ScreenSizedImage(Engine& engine, RenderContext& context);

}  // namespace engine
