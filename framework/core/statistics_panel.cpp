/*
 * Measures the frame rate over blocks of frames and shows it in a label on its own overlay canvas.
 * Each update counts a frame, recomputes the rate when a block is full, then brings the overlay in
 * line with the visibility flag. The overlay is built on first show and afterwards only switched
 * on or off.
 */
#include "framework/core/statistics_panel.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/engine.h"
#include "engine/ui/graphics/text.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_rect.h"

namespace {
// Above any canvas a game makes, as an overlay drawn after the game's own UI.
constexpr int kOverlaySortOrder = std::numeric_limits<short>::max();
}  // namespace

void StatisticsPanel::OnCreate() {
  // The first block is timed from here; starting from 0 would count the time before the panel
  // existed.
  lastMeasure_ = GetEngine().GetTime().RealSinceStart();
}

void StatisticsPanel::OnUpdate() {
  if (++frames_ >= kFramesPerMeasure) {
    const double now = GetEngine().GetTime().RealSinceStart();
    const double elapsed = now - lastMeasure_;
    // Sixteen frames in 0.5 s give 32. If no time has passed, the previous rate stays, which
    // avoids a division by zero.
    if (elapsed > 0) fps = static_cast<float>(kFramesPerMeasure / elapsed);
    frames_ = 0;
    lastMeasure_ = now;
  }
  ShowLabel();
}

void StatisticsPanel::ShowLabel() {
  engine::SceneObject* overlay = overlay_.Get();
  if (!isShowFPS) {
    if (overlay) overlay->SetActive(false);
    return;
  }
  if (!overlay) {
    overlay = engine::SceneObject::Create("StatisticsPanel overlay", &GetTransform());
    overlay->AddComponent<engine::Canvas>()->SetSortOrder(kOverlaySortOrder);
    engine::SceneObject* label = engine::SceneObject::Create("FPS", &overlay->GetTransform());
    auto* rect = label->AddComponent<engine::LayoutRect>();
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
    rect->SetSizeBeyondAnchors({300, 50});
    // Anchor and pivot sit at the top left with y pointing up, so -30 places the label 30 below
    // the top edge.
    rect->SetAnchoredPosition({10, -30});
    auto* text = label->AddComponent<engine::Text>();
    text->SetFontSize(30);
    text->SetColor({1, 0, 0, 1});
    text->SetPickable(false);
    overlay_ = overlay;
    // A measured rate is never negative, so -1 makes the comparison below fail and the new label
    // gets its text at once.
    shown_ = -1;
  }
  overlay->SetActive(true);
  // The text is rewritten only when the rate changes, at most once per measured block unless fps
  // is set from outside.
  if (fps == shown_) return;
  shown_ = fps;
  char line[64];
  std::snprintf(line, sizeof line, "FPS:%.1f", static_cast<double>(fps));
  if (engine::SceneObject* label = overlay->GetTransform().ChildCount() > 0
                                       ? &overlay->GetTransform().GetChild(0)->Owner()
                                       : nullptr) {
    if (auto* text = label->GetComponent<engine::Text>()) text->SetText(line);
  }
}

void StatisticsPanel::OnDisable() {
  if (engine::SceneObject* overlay = overlay_.Get()) overlay->SetActive(false);
}

void StatisticsPanel::OnDestroy() {
  // The overlay is a separate object that the panel reaches through a handle, so it is destroyed
  // explicitly.
  if (engine::SceneObject* overlay = overlay_.Get()) engine::Object::Destroy(overlay);
}

int StatisticsPanel::GetFPS() const {
  // A rate of 59.2 is reported as 60.
  return static_cast<int>(std::ceil(fps));
}
