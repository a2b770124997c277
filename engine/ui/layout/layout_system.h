// The layout pass of one engine: in the loop's layout phase, canvases are fitted to the screen, then the
// layout controllers (rows, columns, fit-to-content) of every rectangle marked dirty run, the deepest
// rectangles first, so a parent that sizes itself to its children sees their final sizes. A controller
// that changes rectangles marks them (and their parents) dirty in turn; the pass repeats until nothing is
// dirty. When nothing is dirty the pass costs one check per canvas.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/loop.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;
class Engine;
class LayoutRect;

// Components that place or size rectangles when their own rectangle is dirty. Groups (stage 0) run before
// fitters (stage 1) on the same object, so a fitter reads the group's preferred size.
class LayoutController {
 public:
  virtual ~LayoutController() = default;
  virtual void ApplyLayout() = 0;
  virtual int LayoutStage() const { return 0; }
};

// Components that report the size their object would like; a negative value says "no preference".
class LayoutElement {
 public:
  virtual ~LayoutElement() = default;
  virtual float PreferredWidth() const = 0;
  virtual float PreferredHeight() const = 0;
  // Both at once, for an element that works them out together (a group walks its children once).
  virtual Vector2 PreferredSize() const { return {PreferredWidth(), PreferredHeight()}; }
};

class LayoutSystem {
 public:
  explicit LayoutSystem(Engine& engine);
  ~LayoutSystem();
  LayoutSystem(const LayoutSystem&) = delete;
  LayoutSystem& operator=(const LayoutSystem&) = delete;

  // The system of `engine`, created (with its layout-phase hook) on first use.
  static LayoutSystem& Of(Engine& engine);

  // Its controllers run at the next pass (nothing happens for a rectangle without controllers).
  void MarkDirty(LayoutRect& rect);
  // It changed shape or came or went: its own controllers and its parent's run at the next pass.
  void MarkChanged(LayoutRect& rect);
  bool HasDirty() const { return !dirty_.empty(); }

  void AddCanvas(Canvas& canvas);
  // Enabled canvases on active objects, in the order they draw (hit tests walk it backwards).
  std::vector<Canvas*> CanvasesInDrawOrder();

  // One pass now; the loop's layout hook calls it every frame.
  void Run();
  // Controller runs so far, for tests and benchmarks that check a pass did (no) work.
  std::uint64_t ControllerRuns() const { return controllerRuns_; }

 private:
  void FitCanvases();

  Engine& engine_;
  HookId hook_ = 0;
  std::vector<ObjectId> dirty_;
  std::unordered_set<ObjectId> dirtySet_;
  std::vector<Handle<Canvas>> canvases_;
  std::vector<ObjectId> working_;
  std::uint64_t controllerRuns_ = 0;
  bool running_ = false;
};

// Controllers of a rectangle's object, run now in stage order (what the pass does for one rectangle).
void RunControllers(LayoutRect& rect);

}  // namespace engine
