// What several groups of helper operations share.
#pragma once

#include "engine/core/math.h"

namespace engine {
class Camera;
}

namespace CorvaneFramework::helper_detail {

// `camera`, else the main camera; none is an error naming the operation.
engine::Camera& CameraOr(engine::Camera* camera, const char* operation);
// Where the pointer is: the first touch when a finger is down, else the mouse.
engine::Vector2 PointerPosition();

}  // namespace CorvaneFramework::helper_detail
