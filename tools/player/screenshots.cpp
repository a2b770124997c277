#include "tools/player/screenshots.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/ui/graphics/canvas_drawing.h"

namespace player {

bool ParseScreenshot(const std::string& value, ScreenshotRequest& out, std::string& error) {
  const auto colon = value.find(':');
  long long frame = 0;
  const char* end = value.data() + (colon == std::string::npos ? 0 : colon);
  const auto parsed = std::from_chars(value.data(), end, frame);
  if (colon == std::string::npos || colon == 0 || parsed.ec != std::errc() || parsed.ptr != end ||
      frame < 1 || colon + 1 >= value.size()) {
    error = "option --screenshot needs FRAME:FILE with a frame of at least 1, got '" + value + "'";
    return false;
  }
  out.frame = frame;
  out.file = value.substr(colon + 1);
  return true;
}

Screenshots::Screenshots(engine::Engine& engine, std::vector<ScreenshotRequest> requests)
    : engine_(engine), requests_(std::move(requests)) {
  if (requests_.empty()) return;
  // Late in the end-of-frame phase, so the picture shows what the frame's own end-of-frame work did.
  hook_ = engine.GetLoop().AddHook(
      engine::FramePhase::kEndOfFrame, [this] { EndOfFrame(); }, 1000, "screenshots");
}

Screenshots::~Screenshots() {
  if (hook_) engine_.GetLoop().RemoveHook(hook_);
}

void Screenshots::EndOfFrame() {
  ++frame_;
  if (std::none_of(requests_.begin(), requests_.end(), [&](const auto& r) { return r.frame == frame_; }))
    return;
  const std::vector<std::uint8_t> png = engine::RenderScreen(engine_).EncodeToPng();
  for (const ScreenshotRequest& r : requests_) {
    if (r.frame != frame_) continue;
    std::error_code ec;
    if (r.file.has_parent_path()) std::filesystem::create_directories(r.file.parent_path(), ec);
    std::ofstream out(r.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out)
      engine_.GetConsole().Error("Screenshot failed for '" + r.file.string() +
                                 "': the file cannot be written");
  }
  std::erase_if(requests_, [&](const auto& r) { return r.frame == frame_; });
}

}  // namespace player
