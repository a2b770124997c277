// Screenshots that scripts save to files in the persistent directory (or receive as a sprite); every
// capture ends by calling the script's function with the path (or the sprite).
//
// The component keeps one callback: each capture replaces it, so two captures in flight both deliver to
// the last function given. Captures that wait for the end of the frame are routines of the component, so
// destroying it ends them without a call.
//
// The area captures check their rectangle: corners the wrong way round (a negative size) end the capture
// with a console error and no call; a zero size reaches the encoder, whose error goes to the console (no
// call, the old file stays). Rectangles are clamped to the screen in position as well as size.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "bridge/lua_function.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/render/read_back.h"
#include "engine/render/render_target.h"
#include "engine/ui/layout/layout_rect.h"

namespace engine {
class Camera;
}

namespace CorvaneFramework {

class CaptureImage : public engine::Component {
 public:
  static constexpr const char* kScreenFile = "saveImg.png";
  static constexpr const char* kHeadFile = "playerHead.png";

  CaptureImage() = default;
  CaptureImage(const CaptureImage&) : Component() {}

  // The script helper's attach: the object's first CaptureImage (with the warning "要添加的脚本一存在"
  // when there is one), or a new one. Null for no object.
  static CaptureImage* AttachTo(engine::SceneObject* object);

  // The whole screen as PNG, written at the end of this frame; f is called at once with the path.
  void CaptureScreen(bridge::LuaFunction f);
  // A screen rectangle (pixels, origin bottom-left) as JPEG, after the end of this frame.
  void CaptureScreenWithRect(const engine::Rect& rect, bridge::LuaFunction f);
  // The screen area an element covers, seen through `camera` (none: an overlay canvas), as JPEG.
  void CaptureScreenWithView(engine::LayoutRect& element, const engine::Camera* camera,
                             bridge::LuaFunction f);
  // The element's area resampled to its layout size, as PNG in "playerHead.png".
  void CapturePlayerHead(engine::LayoutRect& element, const engine::Camera* camera, bridge::LuaFunction f);
  // What `camera` sees, rendered now into a target of the rectangle's size, as JPEG; f before returning.
  void CaptureScreenWithCamera(engine::Camera& camera, const engine::Rect& rect, bridge::LuaFunction f);
  // The camera's view of the whole screen as a sprite (pivot 0, 0), after the end of this frame.
  void CaptureScreenWithRect3(engine::Camera& camera, bridge::LuaFunction f);

  // Ends the captures in progress; none of them calls back.
  void OnDestroy() override;

  // The element's screen rectangle: corner 0 to corner 2 (the capture clamps it to the screen).
  engine::Rect ElementScreenRect(const engine::LayoutRect& element, const engine::Camera* camera);
  std::filesystem::path PersistentFile(const char* name);

  bridge::LuaFunction imageUrlCallFun;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<CaptureImage>(); }

 private:
  engine::Routine ReadRectRoutine(engine::PixelArea area);
  engine::Routine PlayerHeadRoutine(engine::PixelArea area, int width, int height);
  engine::Routine SpriteRoutine(std::shared_ptr<engine::Texture> texture,
                                std::shared_ptr<engine::RenderTarget> target);
  engine::Routine ScreenshotRoutine(std::filesystem::path file);
  // False (with a console error) for a rectangle whose corners are the wrong way round.
  bool CheckArea(const engine::PixelArea& area, const char* what);
  // Destruction was asked for this frame: what the capture read is dropped, as it would be a frame later.
  bool Ending() const;
  void Deliver(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
  void Call(const std::string& path);
};

// A rectangle of screen points as whole pixels, clamped to a screen of `width` x `height` in position and
// size (negative sizes are kept, so callers can refuse them).
engine::PixelArea ScreenArea(const engine::Rect& rect, int width, int height);

}  // namespace CorvaneFramework
