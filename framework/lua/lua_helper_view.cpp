// Coordinates, the pointer, number tweens and device settings for scripts.
#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/host/host.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/pointer_router.h"
#include "framework/core/string_util.h"
#include "framework/lua/lua_helper.h"
#include "framework/lua/lua_helper_internal.h"

namespace CorvaneFramework {

// Works through the current engine, which is looked up on each call rather than stored. A world
// point becomes a screen point through the given or main camera, then a canvas point through the
// canvas's own camera and scale; SetHUDPos follows that path to place a marker near a role. Number
// tweens keep their own copies of the Lua functions, since they run after the call has returned.
// The two Lua functions defined first are static, so the whole program shares one of each.
bridge::LuaFunction LuaHelper::autoTextLocationAction;
bridge::LuaFunction LuaHelper::autoAudioAction;

namespace helper_detail {

engine::Camera& CameraOr(engine::Camera* camera, const char* operation) {
  if (camera) return *camera;
  // Looked up afresh each time, so a change of main camera takes effect on the next call.
  if (engine::Camera* main = engine::Camera::Main(engine::Engine::Current())) return *main;
  throw std::runtime_error(std::string(operation) + " failed: no main camera");
}

engine::Vector2 PointerPosition() {
  const engine::Input& input = engine::Input::Of(engine::Engine::Current());
  const auto& touches = input.Touches();
  return touches.empty() ? input.Position() : touches.front().position;
}

}  // namespace helper_detail

using helper_detail::CameraOr;

namespace {

// Overlay canvases have no camera: their world coordinates are screen pixels.
engine::Vector3 CanvasScreenToWorld(const engine::Canvas& canvas, engine::Vector3 screen) {
  if (engine::Camera* camera = canvas.ViewCamera()) return camera->ScreenToWorldPoint(screen);
  return {screen.x, screen.y, 0};
}

}  // namespace

engine::Vector3 LuaHelper::WorldToScreenPoint(engine::Vector3 position, engine::Camera* camera) {
  return CameraOr(camera, "WorldToScreenPoint").WorldToScreenPoint(position);
}

engine::Vector3 LuaHelper::ScreenToWorldPoint(engine::Vector3 position, engine::Camera* camera) {
  return CameraOr(camera, "ScreenToWorldPoint").ScreenToWorldPoint(position);
}

engine::Vector3 LuaHelper::WorldToCanvasPoint(engine::Canvas& canvas, engine::Vector3 position,
                                              engine::Camera* camera) {
  // Two cameras may take part: `camera` projects the world point to the screen, and the canvas's
  // own camera, if it has one, brings the screen point back.
  const engine::Vector3 screen = CameraOr(camera, "WorldToCanvasPoint").WorldToScreenPoint(position);
  const engine::Vector3 world = CanvasScreenToWorld(canvas, screen);
  const engine::Transform& t = canvas.Owner().GetTransform();
  const engine::Vector3 scale = t.LocalScale();
  const float z = t.LocalPosition().z;
  // A collapsed canvas has no inverse; the point is reported as not possible rather than infinite.
  if (scale.x == 0 || scale.y == 0) return {0, 0, z};
  // Dividing undoes the canvas scale: on an overlay canvas scaled by 2, screen point (400, 300)
  // becomes (200, 150). The z is the canvas's own local z.
  return {world.x / scale.x, world.y / scale.y, z};
}

void LuaHelper::SetHUDPos(engine::SceneObject* hud, engine::SceneObject* role, engine::Canvas& canvas,
                          float xOffset, float high) {
  if (!hud || !role) return;
  // The offset is added in world units before projection, so its size on screen depends on the
  // camera's view.
  const engine::Vector3 at = role->GetTransform().Position() + engine::Vector3{xOffset, high, 0};
  // This sets a position relative to the hud's parent, so it fits a hud whose parent shares the
  // canvas's space. It is a one-time placement, to be repeated as the role moves.
  hud->GetTransform().SetLocalPosition(WorldToCanvasPoint(canvas, at, nullptr));
}

engine::Vector2 LuaHelper::ScreenToCanvasPoint(engine::Vector3 screen, engine::Canvas& canvas) {
  // The conversion can fail; the result is then {0, 0}, the same value as a point at the local
  // origin.
  if (auto local = canvas.Rect().ScreenToLocal({screen.x, screen.y}, canvas.ViewCamera())) return *local;
  return {0, 0};
}

bool LuaHelper::CheckRayOverObject() {
  return engine::PointerRouter::HitTest(engine::Engine::Current(), helper_detail::PointerPosition()) != nullptr;
}

float LuaHelper::GetTouchPressure() {
  const auto& touches = engine::Input::Of(engine::Engine::Current()).Touches();
  // Pressure counts only with exactly one finger down; two fingers give 0, just as none does.
  return touches.size() == 1 ? touches.front().pressure : 0.0f;
}

float LuaHelper::GetTouchMaxPressure() {
  const auto& touches = engine::Input::Of(engine::Engine::Current()).Touches();
  // Follows the same one-finger rule, so the maximum can be 0 and must be checked before dividing
  // by it.
  return touches.size() == 1 ? touches.front().maxPressure : 0.0f;
}

engine::TweenId LuaHelper::NumJumpTextSwoop(const bridge::LuaFunction& updateFun, float oldValue,
                                            float newValue, float dur, const bridge::LuaFunction& endCallfun,
                                            engine::Ease ease) {
  engine::Engine& engine = engine::Engine::Current();
  // Checked before a tween is made; 0 is returned in place of a tween id.
  if (!updateFun.IsAlive()) {
    engine.GetConsole().Error("更新函数为空");
    return 0;
  }
  engine::Tweens& tweens = engine::Tweens::Of(engine);
  auto update = std::make_shared<bridge::LuaFunction>(updateFun);
  // Non-positive durations finish in the first pass: one update with the new value, then the end.
  const engine::TweenId id = tweens.Float([oldValue] { return oldValue; },
                                          [update](float v) { update->Call(static_cast<double>(v)); },
                                          newValue, std::max(dur, 0.0f));
  tweens.SetEase(id, ease);
  if (endCallfun.IsAlive()) {
    auto end = std::make_shared<bridge::LuaFunction>(endCallfun);
    tweens.OnComplete(id, [end] { end->Call(); });
  }
  return id;
}

void LuaHelper::SetAutoRotationLandscape() {
  engine::Screen& screen = engine::Engine::Current().GetScreen();
  // The four permitted directions are set before auto-rotation is switched on, so it does not
  // start with the previous set. All four are written because the portrait variant changes the
  // same flags.
  screen.SetAutoRotateToPortrait(false);
  screen.SetAutoRotateToPortraitUpsideDown(false);
  screen.SetAutoRotateToLandscapeLeft(true);
  screen.SetAutoRotateToLandscapeRight(true);
  screen.SetOrientation(engine::ScreenOrientation::kAutoRotation);
}

void LuaHelper::SetAutoRotationPortrait() {
  engine::Screen& screen = engine::Engine::Current().GetScreen();
  screen.SetAutoRotateToPortrait(true);
  screen.SetAutoRotateToPortraitUpsideDown(true);
  screen.SetAutoRotateToLandscapeLeft(false);
  screen.SetAutoRotateToLandscapeRight(false);
  screen.SetOrientation(engine::ScreenOrientation::kAutoRotation);
}

namespace {

// An absolute address: a scheme, ':' and something after it. Normalised: scheme and host in lower case,
// and an empty path after an authority becomes "/".
std::string NormaliseAbsoluteUrl(const std::string& url) {
  const auto colon = url.find(':');
  auto bad = [&] { return std::invalid_argument("OpenUrl failed for '" + url + "': not an absolute address"); };
  // Refuses text with no colon, an empty scheme such as ":x" and an empty remainder such as "x:".
  if (colon == std::string::npos || colon == 0 || colon + 1 == url.size()) throw bad();
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) throw bad();
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = url[i];
    // The cast matters: a negative char passed to isalnum is undefined behaviour.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') throw bad();
  }
  for (char c : url) {
    // Refuses spaces and control codes up to the space anywhere in the address. Without the cast,
    // bytes of non-ASCII text could be negative and be refused as well.
    if (static_cast<unsigned char>(c) <= ' ') throw bad();
  }
  std::string scheme = StringUtil::Lower(url.substr(0, colon));
  std::string rest = url.substr(colon + 1);
  // Without "//" there is no host to normalise, so only the scheme changes: "MAILTO:Me" becomes
  // "mailto:Me".
  if (rest.rfind("//", 0) != 0) return scheme + ":" + rest;
  const auto end = rest.find_first_of("/?#", 2);
  std::string authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
  // Only the file scheme may leave the host out.
  if (authority.empty() && scheme != "file") throw bad();
  std::string tail = end == std::string::npos ? "" : rest.substr(end);
  // A query or fragment directly after the host gets a path in front: "?q=1" becomes "/?q=1".
  if (tail.empty() || tail[0] != '/') tail = "/" + tail;
  // The user part keeps its case; only the host is case-insensitive.
  const auto at = authority.rfind('@');
  // The "@" stays with the user part, so "Me@HOST" splits into "Me@" and "HOST", and only the
  // second is lowered.
  const std::string user = at == std::string::npos ? "" : authority.substr(0, at + 1);
  const std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
  return scheme + "://" + user + StringUtil::Lower(host) + tail;
}

}  // namespace

void LuaHelper::OpenUrl(const std::string& url) {
  // A malformed address throws here, before the host is called.
  const std::string normalised = NormaliseAbsoluteUrl(url);
  engine::host::GetHost(engine::Engine::Current()).Activity().Call("openURL", {engine::host::HostValue(normalised)});
}

std::string LuaHelper::StringRelaceAll(const std::string& origin, const std::string& replace,
                                       const std::string& target) {
  // An empty search text would match at every position without moving `from` forward, and the loop
  // would never end.
  if (replace.empty()) return origin;
  std::string out;
  out.reserve(origin.size());
  std::size_t from = 0;
  // The search resumes after the match in `origin`, so inserted text is not searched again:
  // replacing "aa" with "b" in "aaa" gives "ba", and replacing "a" with "aa" still ends.
  for (std::size_t at; (at = origin.find(replace, from)) != std::string::npos; from = at + replace.size()) {
    out.append(origin, from, at - from);
    out += target;
  }
  out.append(origin, from, std::string::npos);
  return out;
}

}  // namespace CorvaneFramework
