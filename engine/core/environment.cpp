/*
 * Supplies default paths and screen modes, and keeps the resolution, launch options and quit
 * request.
 */
#include <algorithm>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/paths.h"
#include "engine/core/screen.h"

namespace engine {

Paths Paths::Defaults() {
  std::error_code ec;
  // The error code overload doesn't throw; on failure the path is empty and the defaults become
  // relative.
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  return {cwd / "data", cwd / "data", cwd / "persistent"};
}

Screen::Screen() {
  supported_ = {{800, 480, 60}, {1280, 720, 60}, {1920, 1080, 60}};
}

void Screen::SetResolution(int width, int height, bool fullScreen, int refreshRate) {
  // One bad dimension rejects the whole call, including the full-screen flag and refresh rate.
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  fullScreen_ = fullScreen;
  if (refreshRate > 0) refreshRate_ = refreshRate;
}

const char* PlatformName(Platform p) {
  return p == Platform::kAndroid ? "android" : "desktop";
}

std::string Application::LaunchOption(const std::string& name) const {
  for (auto& [k, v] : launchOptions_) {
    if (k == name) return v;
  }
  // An absent option reads the same as one set to an empty value.
  return {};
}

void Application::SetLaunchOption(std::string name, std::string value) {
  for (auto& [k, v] : launchOptions_) {
    if (k == name) {
      v = std::move(value);
      return;
    }
  }
  launchOptions_.emplace_back(std::move(name), std::move(value));
}

void Application::Quit(int code) {
  // The first request wins: Quit(2) followed by Quit(0) leaves exit code 2.
  if (quitRequested_) return;
  quitRequested_ = true;
  exitCode_ = code;
}

}  // namespace engine
