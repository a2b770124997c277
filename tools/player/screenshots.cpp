#include "tools/player/screenshots.h"

#include <charconv>
#include <fstream>
#include <system_error>

#include "engine/core/console_marks.h"
#include "engine/core/engine.h"
#include "engine/ui/graphics/canvas_drawing.h"

namespace player {

namespace {
bool ParseCount(std::string_view text, long long least, long long& out) {
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, out);
  return !text.empty() && parsed.ec == std::errc() && parsed.ptr == end && out >= least;
}
}  // namespace

bool ParseScreenshot(const std::string& value, ScreenshotRequest& out, std::string& error) {
  const auto colon = value.find(':');
  bool ok = colon != std::string::npos && colon + 1 < value.size();
  if (ok && value[0] == '@') {
    // TEXT holds no '+', so the first one ends it (a '+' in N, as "+1", is no count).
    const std::string_view when = std::string_view(value).substr(1, colon - 1);
    const auto plus = when.find('+');
    ok = plus != std::string_view::npos && plus > 0 && ParseCount(when.substr(plus + 1), 0, out.frame);
    if (ok) out.after = std::string(when.substr(0, plus));
  } else if (ok) {
    ok = ParseCount(std::string_view(value).substr(0, colon), 1, out.frame);
    out.after.clear();
  }
  if (!ok) {
    error = "option --screenshot needs FRAME:FILE with a frame of at least 1, or @TEXT+N:FILE with N of at "
            "least 0, got '" + value + "'";
    return false;
  }
  out.file = value.substr(colon + 1);
  return true;
}

Screenshots::Screenshots(engine::Engine& engine, std::vector<ScreenshotRequest> requests) : engine_(engine) {
  if (requests.empty()) return;
  for (ScreenshotRequest& r : requests) {
    if (!r.after.empty()) {
      marks_ = &engine::ConsoleMarks::Of(engine);
      marks_->Watch(r.after);
    }
    pending_.push_back({std::move(r), std::nullopt});
  }
  // Late in the end-of-frame phase, so the picture shows what the frame's own end-of-frame work did.
  hook_ = engine.GetLoop().AddHook(
      engine::FramePhase::kEndOfFrame, [this] { EndOfFrame(); }, 1000, "screenshots");
}

Screenshots::~Screenshots() {
  if (hook_) engine_.GetLoop().RemoveHook(hook_);
}

std::optional<long long> Screenshots::DueFrame(const ScreenshotRequest& r) const {
  if (r.after.empty()) return r.frame;
  const auto mark = marks_->FrameOf(r.after);
  if (!mark) return std::nullopt;
  return static_cast<long long>(*mark) + r.frame;
}

void Screenshots::EndOfFrame() {
  const auto frame = static_cast<long long>(engine_.GetTime().Frame());
  // A mark written after this hook in its own frame (or between frames, by another thread, or before the
  // first frame) is seen only at a later frame's end; a request for a frame already past is taken there,
  // the nearest picture. Each request's due frame is settled once, up front, so that a mark another
  // thread writes meanwhile cannot make the writing and the dropping below disagree.
  auto due = [&](const Pending& p) {
    return p.due && (p.request.after.empty() ? *p.due == frame : *p.due <= frame);
  };
  bool any = false;
  for (Pending& p : pending_) {
    if (!p.due) p.due = DueFrame(p.request);
    any = any || due(p);
  }
  if (!any) return;
  const std::vector<std::uint8_t> png = engine::RenderScreen(engine_).EncodeToPng();
  for (const Pending& p : pending_) {
    if (!due(p)) continue;
    const ScreenshotRequest& r = p.request;
    std::error_code ec;
    if (r.file.has_parent_path()) std::filesystem::create_directories(r.file.parent_path(), ec);
    std::ofstream out(r.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out)
      engine_.GetConsole().Error("Screenshot failed for '" + r.file.string() +
                                 "': the file cannot be written");
  }
  std::erase_if(pending_, due);
}

std::vector<std::string> Screenshots::Missed() const {
  std::vector<std::string> out;
  for (const Pending& p : pending_) {
    const ScreenshotRequest& r = p.request;
    std::string line = "no screenshot '" + r.file.string() + "': the run ended before ";
    if (r.after.empty()) {
      line += "frame " + std::to_string(r.frame);
    } else if (!marks_->FrameOf(r.after)) {
      line += "a console message contained \"" + r.after + "\"";
    } else {
      line += "frame " + std::to_string(r.frame) + " after \"" + r.after + "\" (frame " +
              std::to_string(*DueFrame(r)) + ")";
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace player
