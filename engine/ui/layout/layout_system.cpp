/*
 * Collects rectangles whose layout is out of date and runs their controllers once per frame, in
 * the loop's layout phase. Run() fits the canvases first, then works through the queue in rounds;
 * marks made while controllers run are taken up by a later round until none are left. The queue
 * holds ids rather than pointers, so a rectangle destroyed while waiting is simply not found.
 * dirty_ keeps the order and dirtySet_ prevents duplicates, so both must change together.
 */
#include "engine/ui/layout/layout_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_rect.h"

namespace engine {

namespace {
// Rounds of a pass before it is given up: controllers that keep resizing each other would otherwise hang
// the frame.
constexpr int kMaxRounds = 64;

bool HasController(const SceneObject& o) {
  for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
    if (dynamic_cast<const LayoutController*>(o.ComponentAt(i))) return true;
  }
  return false;
}

int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
  return depth;
}
}  // namespace

// Stage 0 finishes before stage 1 is collected, so a FitToContent sees what the groups on its
// object did. Handles guard against a controller that destroys another one; a stage other than 0
// or 1 would not run.
void RunControllers(LayoutRect& rect) {
  SceneObject& o = rect.Owner();
  for (int stage = 0; stage < 2; ++stage) {
    std::vector<Handle<Component>> controllers;
    for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
      Component* c = o.ComponentAt(i);
      auto* controller = dynamic_cast<LayoutController*>(c);
      if (controller && c->IsActiveAndEnabled() && controller->LayoutStage() == stage) controllers.emplace_back(c);
    }
    for (const auto& handle : controllers) {
      if (Component* c = handle.Get()) dynamic_cast<LayoutController*>(c)->ApplyLayout();
    }
  }
}

LayoutSystem::LayoutSystem(Engine& engine) : engine_(engine) {
  hook_ = engine.GetLoop().AddHook(FramePhase::kLayout, [this] { Run(); }, 0, "layout pass");
}

// The hook captures this, so it must not outlive the system.
LayoutSystem::~LayoutSystem() {
  engine_.GetLoop().RemoveHook(hook_);
}

LayoutSystem& LayoutSystem::Of(Engine& engine) {
  return engine.GetServices().GetOrCreate<LayoutSystem>([&] { return std::make_unique<LayoutSystem>(engine); });
}

void LayoutSystem::MarkDirty(LayoutRect& rect) {
  // A rectangle without controllers has nothing to run. Disabled controllers still count here;
  // RunControllers() filters them out.
  if (rect.IsDestroyed() || !HasController(rect.Owner())) return;
  if (dirtySet_.insert(rect.Id()).second) dirty_.push_back(rect.Id());
}

void LayoutSystem::MarkChanged(LayoutRect& rect) {
  MarkDirty(rect);
  if (LayoutRect* parent = rect.ParentRect()) MarkDirty(*parent);
}

void LayoutSystem::AddCanvas(Canvas& canvas) {
  for (const auto& c : canvases_) {
    if (c == &canvas) return;
  }
  canvases_.emplace_back(&canvas);
}

std::vector<Canvas*> LayoutSystem::CanvasesInDrawOrder() {
  // Dropping dead handles first is what lets the loop below use Get() without a null check.
  std::erase_if(canvases_, [](const Handle<Canvas>& c) { return !c; });
  std::vector<Canvas*> out;
  for (const auto& handle : canvases_) {
    Canvas* c = handle.Get();
    if (c->IsActiveAndEnabled() && !c->IsNested()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    const bool aOverlay = a->ViewCamera() == nullptr, bOverlay = b->ViewCamera() == nullptr;
    // True when only b is an overlay, which puts camera canvases first. Equal sort orders keep the
    // order in which the canvases were added.
    if (aOverlay != bOverlay) return bOverlay;
    return a->SortOrder() < b->SortOrder();
  });
  return out;
}

void LayoutSystem::FitCanvases() {
  for (std::size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i].Get();
    if (c && c->IsActiveAndEnabled()) c->Fit();
  }
}

void LayoutSystem::Run() {
  // A controller that asks for an immediate pass from inside this one gets the pass already running.
  if (running_) return;
  running_ = true;
  FitCanvases();
  int rounds = 0;
  while (!dirty_.empty()) {
    if (++rounds > kMaxRounds) {
      engine_.GetConsole().Error("layout pass failed for '" + std::to_string(dirty_.size()) +
                                 " rectangles': the layout does not settle");
      dirty_.clear();
      dirtySet_.clear();
      break;
    }
    // The round works on its own list, so controllers can mark rectangles without disturbing the
    // iteration.
    working_.swap(dirty_);
    dirty_.clear();
    dirtySet_.clear();
    struct Entry {
      LayoutRect* rect;
      int depth;
    };
    std::vector<Entry> entries;
    entries.reserve(working_.size());
    for (ObjectId id : working_) {
      // Disabled rectangles drop out here without being queued again; LayoutRect::OnEnable() marks
      // them when they return.
      if (auto* r = dynamic_cast<LayoutRect*>(Object::FindById(id)); r && r->IsActiveAndEnabled())
        entries.push_back({r, Depth(r->GetTransform())});
    }
    working_.clear();
    // Deepest first, so a parent at depth 2 measures children at depth 3 that have already run. A
    // parent that then resizes a child queues it for the next round.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
    for (const Entry& e : entries) {
      Handle<LayoutRect> alive(e.rect);
      // A controller that ran earlier in this round may have destroyed this rectangle outright.
      if (!alive) continue;
      // It runs now: marks made before this point are covered by this run.
      if (dirtySet_.erase(e.rect->Id())) std::erase(dirty_, e.rect->Id());
      ++controllerRuns_;
      // One failing controller must not stop the other rectangles, and an exception leaving Run()
      // would keep running_ set, turning later passes into no-ops.
      try {
        RunControllers(*e.rect);
      } catch (...) {
        engine_.GetConsole().ReportException(std::current_exception(), "layout of '" + e.rect->Owner().Name() + "'");
      }
    }
  }
  running_ = false;
}

}  // namespace engine
