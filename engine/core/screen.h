// Screen and display settings. Headless: the values are what the player or a test configured.
#pragma once

#include <vector>

namespace engine {

// Holds display settings as plain values that callers read and write through Screen. The inline
// setters store what they are given without checking it or adjusting related settings. Size and
// refresh rate are kept as separate fields and put together into a Resolution on request, while
// the list of supported modes is independent of the current one.
struct Resolution {
  int width = 0;
  int height = 0;
  // Because of this default, Resolution{1280, 720} equals Resolution{1280, 720, 60}; the
  // comparison below includes the rate.
  int refreshRate = 60;
  bool operator==(const Resolution&) const = default;
};

enum class ScreenOrientation {
  kPortrait,
  kPortraitUpsideDown,
  kLandscapeLeft,
  kLandscapeRight,
  kAutoRotation
};

class Screen {
 public:
  // Both special values are negative, which keeps them apart from a timeout of zero or more.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;

  Screen();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Also what the display reports as its current mode.
  Resolution CurrentResolution() const { return {width_, height_, refreshRate_}; }
  const std::vector<Resolution>& SupportedResolutions() const { return supported_; }
  // Replaces the whole list and leaves the current size alone. Iterators and element references
  // taken from SupportedResolutions() do not survive this.
  void SetSupportedResolutions(std::vector<Resolution> list) { supported_ = std::move(list); }
  // Non-positive sizes are ignored.
  void SetResolution(int width, int height, bool fullScreen, int refreshRate = 0);
  bool FullScreen() const { return fullScreen_; }
  float Dpi() const { return dpi_; }
  void SetDpi(float dpi) { dpi_ = dpi; }

  int SleepTimeout() const { return sleepTimeout_; }
  void SetSleepTimeout(int value) { sleepTimeout_ = value; }

  ScreenOrientation Orientation() const { return orientation_; }
  // Leaves the four auto-rotate flags below untouched, so they keep their values while a fixed
  // orientation is set.
  void SetOrientation(ScreenOrientation o) { orientation_ = o; }
  bool AutoRotateToPortrait() const { return autoPortrait_; }
  void SetAutoRotateToPortrait(bool v) { autoPortrait_ = v; }
  bool AutoRotateToPortraitUpsideDown() const { return autoPortraitUpsideDown_; }
  void SetAutoRotateToPortraitUpsideDown(bool v) { autoPortraitUpsideDown_ = v; }
  bool AutoRotateToLandscapeLeft() const { return autoLandscapeLeft_; }
  void SetAutoRotateToLandscapeLeft(bool v) { autoLandscapeLeft_ = v; }
  bool AutoRotateToLandscapeRight() const { return autoLandscapeRight_; }
  void SetAutoRotateToLandscapeRight(bool v) { autoLandscapeRight_ = v; }

 private:
  int width_ = 1280, height_ = 720, refreshRate_ = 60;
  bool fullScreen_ = true;
  float dpi_ = 160;
  int sleepTimeout_ = kSystemSetting;
  ScreenOrientation orientation_ = ScreenOrientation::kAutoRotation;
  bool autoPortrait_ = true, autoPortraitUpsideDown_ = true, autoLandscapeLeft_ = true,
       autoLandscapeRight_ = true;
  std::vector<Resolution> supported_;
};

}  // namespace engine
