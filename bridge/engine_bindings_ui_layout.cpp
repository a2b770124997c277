// Engine.UI: rectangles, canvases, screen fitting, rows, columns, fit-to-content, clip rectangles, signals
// and the hit test of the event system.
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/engine_bindings_signal.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_group.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/layout/layout_system.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/pointer_router.h"

namespace bridge::detail {

namespace {
using namespace engine;

// Copies the corners into a vector in the order WorldCorners yields them, so the binding deals
// with a plain list of Vector3 values.
std::vector<Vector3> Corners(const LayoutRect& r) {
  // The result is kept in a named local because begin and end must come from the same container;
  // two separate calls could give iterators into two different temporaries.
  auto c = r.WorldCorners();
  return {c.begin(), c.end()};
}

// Registers one signal class for each payload type used by the UI bindings. The signal without a
// payload is the only one given a factory here.
void RegisterSignals(Binder& binder) {
  BindSignal<>(binder, "Engine.UI.Signal");
  // Uses the same Lua name as the BindSignal call above, so the factory joins that class; the
  // factory makes the SignalRef, not a bare Signal.
  binder.Class<SignalRef<>>("Engine.UI.Signal").Factory([] {
    SignalRef<> r;
    // No component holds this signal, so the ref has to keep it: without this assignment the
    // object from make_shared would die at the end of the statement.
    r.own = std::make_shared<Signal<>>();
    return r;
  });
  BindSignal<Vector2>(binder, "Engine.UI.Vector2Signal");
  BindSignal<float>(binder, "Engine.UI.NumberSignal");
  BindSignal<bool>(binder, "Engine.UI.BoolSignal");
  BindSignal<int>(binder, "Engine.UI.IntSignal");
  BindSignal<std::string>(binder, "Engine.UI.StringSignal");
}
}  // namespace

// Fills the binder with the UI classes one after another. Enum values cross as plain ints, so each
// enum needs its named constants on the script side and a conversion back in the setter.
void RegisterEngineUiLayoutBindings(Binder& binder) {
  RegisterSignals(binder);

  // Width and height are read out of Size() but written through their own setters. The screen
  // methods are wrapped in lambdas, one for each argument list, because a pointer to an overloaded
  // method is ambiguous and a member pointer carries no default arguments. RebuildNow takes no
  // rectangle: it runs the layout system of the current engine, not the layout of one element.
  binder.Class<LayoutRect, Component>("Engine.UI.LayoutRect")
      .Property("anchorLow", &LayoutRect::AnchorLow, &LayoutRect::SetAnchorLow)
      .Property("anchorHigh", &LayoutRect::AnchorHigh, &LayoutRect::SetAnchorHigh)
      .Property("pivot", &LayoutRect::Pivot, &LayoutRect::SetPivot)
      .Property("sizeBeyondAnchors", &LayoutRect::SizeBeyondAnchors, &LayoutRect::SetSizeBeyondAnchors)
      .Property("size", &LayoutRect::Size, &LayoutRect::SetSize)
      .Property("width", [](const LayoutRect& r) { return r.Size().x; }, &LayoutRect::SetWidth)
      .Property("height", [](const LayoutRect& r) { return r.Size().y; }, &LayoutRect::SetHeight)
      .Property("anchoredPosition", &LayoutRect::AnchoredPosition, &LayoutRect::SetAnchoredPosition)
      .Property("pickable", &LayoutRect::PickableSelf, &LayoutRect::SetPickable)
      .Property("isEmpty", &LayoutRect::IsEmpty)
      .Method("SetAnchors", &LayoutRect::SetAnchors)
      // x, y, width, height of the rectangle in its own space.
      .Method("LocalRect",
              [](const LayoutRect& r) {
                // The fields go out as a tuple of four values, so this method needs no registered
                // class for Rect.
                const Rect l = r.LocalRect();
                return std::make_tuple(l.x, l.y, l.width, l.height);
              })
      .Method("WorldCorners", &Corners)
      .Method("ScreenToLocal", [](const LayoutRect& r, Vector2 p) { return r.ScreenToLocal(p); })
      .Method("ScreenToLocal", [](const LayoutRect& r, Vector2 p, Camera* c) { return r.ScreenToLocal(p, c); })
      .Method("LocalToScreen", [](const LayoutRect& r, Vector2 p) { return r.LocalToScreen(p); })
      .Method("LocalToScreen", [](const LayoutRect& r, Vector2 p, Camera* c) { return r.LocalToScreen(p, c); })
      .Method("ContainsScreenPoint", [](const LayoutRect& r, Vector2 p) { return r.ContainsScreenPoint(p); })
      .Method("ContainsScreenPoint",
              [](const LayoutRect& r, Vector2 p, Camera* c) { return r.ContainsScreenPoint(p, c); })
      // The layout pass now, instead of in this frame's layout phase.
      .Function("RebuildNow", [] { LayoutSystem::Of(Engine::Current()).Run(); });

  // The mode setter compares with the literal 1, so CameraMode works only while kCamera has that
  // value; other numbers, such as 0 or 5, select the overlay without an error. The rect getter
  // spells out its LayoutRect& return type because a lambda would otherwise deduce a value and try
  // to copy the component.
  binder.Class<Canvas, Component>("Engine.UI.Canvas")
      .Constant("Overlay", static_cast<int>(Canvas::Mode::kOverlay))
      .Constant("CameraMode", static_cast<int>(Canvas::Mode::kCamera))
      .Property(
          "mode", [](const Canvas& c) { return static_cast<int>(c.GetMode()); },
          [](Canvas& c, int m) { c.SetMode(m == 1 ? Canvas::Mode::kCamera : Canvas::Mode::kOverlay); })
      .Property("camera", &Canvas::GetCamera, &Canvas::SetCamera)
      .Property("planeDistance", &Canvas::PlaneDistance, &Canvas::SetPlaneDistance)
      .Property("sortOrder", &Canvas::SortOrder, &Canvas::SetSortOrder)
      .Property("scaleFactor", &Canvas::ScaleFactor, &Canvas::SetScaleFactor)
      .Property("rect", [](const Canvas& c) -> LayoutRect& { return c.Rect(); })
      .Method("Fit", &Canvas::Fit);

  binder.Class<ScreenFit, Component>("Engine.UI.ScreenFit")
      .Constant("ConstantPixels", static_cast<int>(ScreenFit::Mode::kConstantPixels))
      .Constant("ScaleWithScreen", static_cast<int>(ScreenFit::Mode::kScaleWithScreen))
      .Property(
          "mode", [](const ScreenFit& f) { return static_cast<int>(f.GetMode()); },
          [](ScreenFit& f, int m) {
            // Only 1 selects scaling, so kScaleWithScreen must keep that value for its constant to
            // work. Other numbers fall back to constant pixels and do not throw.
            f.SetMode(m == 1 ? ScreenFit::Mode::kScaleWithScreen : ScreenFit::Mode::kConstantPixels);
          })
      .Property("pixelsPerUnit", &ScreenFit::PixelsPerUnit, &ScreenFit::SetPixelsPerUnit)
      .Property("referenceSize", &ScreenFit::ReferenceSize, &ScreenFit::SetReferenceSize)
      .Property("match", &ScreenFit::Match, &ScreenFit::SetMatch);

  // Names for the numbers that the alignment property of LinearGroup takes. Its setter accepts 0
  // to 8, so these nine enumerators must stay inside that range; a new one needs the check widened
  // too.
  binder.StaticClass("Engine.UI.Alignment")
      .Constant("TopLeft", static_cast<int>(Alignment::kTopLeft))
      .Constant("Top", static_cast<int>(Alignment::kTop))
      .Constant("TopRight", static_cast<int>(Alignment::kTopRight))
      .Constant("Left", static_cast<int>(Alignment::kLeft))
      .Constant("Center", static_cast<int>(Alignment::kCenter))
      .Constant("Right", static_cast<int>(Alignment::kRight))
      .Constant("BottomLeft", static_cast<int>(Alignment::kBottomLeft))
      .Constant("Bottom", static_cast<int>(Alignment::kBottom))
      .Constant("BottomRight", static_cast<int>(Alignment::kBottomRight));

  // Row and Column share these members. Padding travels as four floats, in the same order in both
  // directions, and the preferred sizes have getters only.
  binder.Class<LinearGroup, Component>("Engine.UI.LinearGroup")
      .Method("SetPadding",
              [](LinearGroup& g, float left, float right, float top, float bottom) {
                // The braces fill Padding by position, so its fields must stay declared as left,
                // right, top, bottom. SetPadding(1, 2, 3, 4) gives left 1, right 2, top 3 and
                // bottom 4.
                g.SetPadding({left, right, top, bottom});
              })
      .Method("GetPadding",
              [](const LinearGroup& g) {
                // Read by field name but returned in the order of SetPadding's parameters, so the
                // four values can be passed straight back.
                const Padding p = g.GetPadding();
                return std::make_tuple(p.left, p.right, p.top, p.bottom);
              })
      .Property("spacing", &LinearGroup::Spacing, &LinearGroup::SetSpacing)
      .Property(
          "alignment", [](const LinearGroup& g) { return static_cast<int>(g.GetAlignment()); },
          [](LinearGroup& g, int a) {
            // The check comes before the cast because static_cast would turn an out-of-range int
            // into an Alignment without complaint. 0 and 8 pass; -1 and 9 throw before
            // SetAlignment is reached, so the group keeps its alignment.
            if (a < 0 || a > 8) throw std::invalid_argument("SetAlignment failed for '" + g.Owner().Name() +
                                                            "': unknown alignment");
            g.SetAlignment(static_cast<Alignment>(a));
          })
      .Property("controlsChildSize", &LinearGroup::ControlsChildSize, &LinearGroup::SetControlsChildSize)
      .Property("expandsChildren", &LinearGroup::ExpandsChildren, &LinearGroup::SetExpandsChildren)
      .Property("preferredWidth", &LinearGroup::PreferredWidth)
      .Property("preferredHeight", &LinearGroup::PreferredHeight)
      .Method("ApplyLayout", &LinearGroup::ApplyLayout);
  // Row and Column bind no members of their own; LinearGroup is named as their base, so padding,
  // spacing and alignment are bound in one place.
  binder.Class<Row, LinearGroup, Component>("Engine.UI.Row");
  binder.Class<Column, LinearGroup, Component>("Engine.UI.Column");

  // Width and height are separate switches, so a rectangle can fit its content along one axis and
  // keep its size along the other.
  binder.Class<FitToContent, Component>("Engine.UI.FitToContent")
      .Property("fitWidth", &FitToContent::FitsWidth, &FitToContent::SetFitsWidth)
      .Property("fitHeight", &FitToContent::FitsHeight, &FitToContent::SetFitsHeight);

  // Registered without members: the component gets a Lua name and its Component base, with nothing
  // to set.
  binder.Class<ClipRect, Component>("Engine.UI.ClipRect");

  // The wheel's movement, on the event data the pointer bindings registered.
  binder.Class<PointerEventData>("Engine.UI.PointerEventData").Field("scrollDelta", &PointerEventData::scrollDelta);

  // Each function asks for Engine::Current() when it is called, so no engine is captured at
  // registration. Hits are wrapped in handles, which lets a script keep one after the object is
  // destroyed.
  binder.StaticClass("Engine.UI.EventSystem")
      .Function("HitTest",
                [](Vector2 p) { return Handle<SceneObject>(PointerRouter::HitTest(Engine::Current(), p)); })
      .Function("HitTest",
                [](float x, float y) {
                  // The braces build the point from the two numbers, so HitTest(10, 20) asks the
                  // same question as the form that takes a Vector2 of 10 and 20.
                  return Handle<SceneObject>(PointerRouter::HitTest(Engine::Current(), {x, y}));
                })
      .Function("HitTestAll",
                [](Vector2 p) {
                  // Collects a handle for each hit, in the router's order; with no hits the list
                  // is empty.
                  std::vector<Handle<SceneObject>> out;
                  for (SceneObject* o : PointerRouter::HitTestAll(Engine::Current(), p)) out.emplace_back(o);
                  return out;
                })
      .StaticProperty(
          "dragThreshold", [] { return PointerRouter::Of(Engine::Current()).DragThreshold(); },
          [](float px) { PointerRouter::Of(Engine::Current()).SetDragThreshold(px); });
}

}  // namespace bridge::detail
