// Interface of the components that want to know when their object's renderer comes into or goes out of
// view of the cameras. Visibility is decided once per frame, at its end, after rendering; a change raises
// one call on every active-and-enabled receiver of the renderer's object, in component order.
#pragma once

namespace engine {

class VisibilityHandler {
 public:
  virtual ~VisibilityHandler() = default;
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
};

}  // namespace engine
