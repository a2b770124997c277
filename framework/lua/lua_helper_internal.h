// What several groups of helper operations share.
#pragma once

#include <memory>

#include "engine/core/math.h"

namespace engine {
class Camera;
class Component;
class SceneObject;
class Texture;
}

namespace CorvaneFramework::helper_detail {

// `camera`, else the main camera; none is an error naming the operation.
engine::Camera& CameraOr(engine::Camera* camera, const char* operation);
// Where the pointer is: the first touch when a finger is down, else the mouse.
engine::Vector2 PointerPosition();
// Makes `texture` what a raw-image graphic shows; anything else is left alone.
void ShowTexture(engine::Component* rawImage, std::shared_ptr<engine::Texture> texture);
// The object's UI text component, null when it has none.
engine::Component* TextOf(engine::SceneObject& go);

}  // namespace CorvaneFramework::helper_detail

namespace bridge {
class StaticClassBuilder;
}

namespace CorvaneFramework {
// The control-event and graphics operations of the helper.
void RegisterLuaHelperControlBindings(bridge::StaticClassBuilder& h);
}  // namespace CorvaneFramework
