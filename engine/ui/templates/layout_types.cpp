// Rectangles, canvases, screen fitting, rows, columns, fit-to-content, clip rectangles and scrollers.
#include "engine/render/camera.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_group.h"
#include "engine/ui/layout/layout_rect.h"
#include "engine/ui/scroll/scroller.h"
#include "engine/ui/templates/ui_component_types.h"

namespace engine::ui_templates {

namespace {
using assets::ComponentSettings;

void ApplyRect(LayoutRect& r, const ComponentSettings& s) {
  // Anchors and pivot first: the sizes and the position are measured from them.
  s.Apply<Vector2>("anchorLow", r, &LayoutRect::SetAnchorLow);
  s.Apply<Vector2>("anchorHigh", r, &LayoutRect::SetAnchorHigh);
  s.Apply<Vector2>("pivot", r, &LayoutRect::SetPivot);
  // The size can be given in three ways, applied from the whole to the single side, so the later
  // key wins where they overlap: "size": [400, 80] with "width": 200 ends as 200 by 80.
  s.Apply<Vector2>("sizeBeyondAnchors", r, &LayoutRect::SetSizeBeyondAnchors);
  s.Apply<Vector2>("size", r, &LayoutRect::SetSize);
  s.Apply<float>("width", r, &LayoutRect::SetWidth);
  s.Apply<float>("height", r, &LayoutRect::SetHeight);
  s.Apply<Vector2>("anchoredPosition", r, &LayoutRect::SetAnchoredPosition);
  s.Apply<bool>("pickable", r, &LayoutRect::SetPickable);
}

void ApplyCanvas(Canvas& c, const ComponentSettings& s) {
  // The template's word for the camera mode is "CameraMode"; the separate key "camera" refers to
  // the Camera component itself. Setting one does not set the other here, so a canvas drawn
  // through a given camera names both.
  if (auto m = s.Enum<Canvas::Mode>("mode", {{"Overlay", Canvas::Mode::kOverlay}, {"CameraMode", Canvas::Mode::kCamera}}))
    c.SetMode(*m);
  s.Ref<Camera>("camera", c, &Canvas::SetCamera);
  s.Apply<float>("planeDistance", c, &Canvas::SetPlaneDistance);
  s.Apply<int>("sortOrder", c, &Canvas::SetSortOrder);
  s.Apply<float>("scaleFactor", c, &Canvas::SetScaleFactor);
}

// The mode does not decide which of the other keys are read: all three are applied whichever mode
// is chosen, so values for the mode not in use are handed over too.
void ApplyScreenFit(ScreenFit& f, const ComponentSettings& s) {
  if (auto m = s.Enum<ScreenFit::Mode>("mode", {{"ConstantPixels", ScreenFit::Mode::kConstantPixels},
                                                {"ScaleWithScreen", ScreenFit::Mode::kScaleWithScreen}}))
    f.SetMode(*m);
  s.Apply<float>("pixelsPerUnit", f, &ScreenFit::SetPixelsPerUnit);
  s.Apply<Vector2>("referenceSize", f, &ScreenFit::SetReferenceSize);
  s.Apply<float>("match", f, &ScreenFit::SetMatch);
}

// Works on the common base of Row and Column, so a key added here reaches both.
void ApplyGroup(LinearGroup& g, const ComponentSettings& s) {
  // The order is left, right, top, bottom: [10, 10, 4, 4] leaves 10 at each side and 4 above and
  // below. Any other count warns and keeps the padding as it was.
  if (auto p = Numbers(s, "padding", 4)) g.SetPadding({(*p)[0], (*p)[1], (*p)[2], (*p)[3]});
  s.Apply<float>("spacing", g, &LinearGroup::SetSpacing);
  if (auto a = s.Enum<Alignment>("alignment", {{"TopLeft", Alignment::kTopLeft},
                                               {"Top", Alignment::kTop},
                                               {"TopRight", Alignment::kTopRight},
                                               {"Left", Alignment::kLeft},
                                               {"Center", Alignment::kCenter},
                                               {"Right", Alignment::kRight},
                                               {"BottomLeft", Alignment::kBottomLeft},
                                               {"Bottom", Alignment::kBottom},
                                               {"BottomRight", Alignment::kBottomRight}}))
    g.SetAlignment(*a);
  s.Apply<bool>("controlsChildSize", g, &LinearGroup::SetControlsChildSize);
  s.Apply<bool>("expandsChildren", g, &LinearGroup::SetExpandsChildren);
}

void ApplyScroller(Scroller& c, const ComponentSettings& s) {
  // These are references to other components, not values. Without a "viewport" the scroller uses
  // its own rectangle as the view.
  s.Ref<LayoutRect>("content", c, &Scroller::SetContent);
  s.Ref<LayoutRect>("viewport", c, &Scroller::SetViewport);
  s.Apply<bool>("horizontal", c, &Scroller::SetHorizontal);
  s.Apply<bool>("vertical", c, &Scroller::SetVertical);
  if (auto m = s.Enum<Scroller::Movement>("movement", {{"Free", Scroller::Movement::kFree},
                                                       {"Elastic", Scroller::Movement::kElastic},
                                                       {"Clamped", Scroller::Movement::kClamped}}))
    c.SetMovement(*m);
  // In seconds, and of use only to the elastic movement, the one that lets content be pulled past
  // an end and brings it back.
  s.Apply<float>("springTime", c, &Scroller::SetSpringTime);
  s.Apply<bool>("inertia", c, &Scroller::SetInertia);
  // The share of the velocity left after one second, so a larger number glides longer. At 0.135 a
  // release at 1000 units per second is down to 135 after one second and to about 18 after two. It
  // matters only while inertia is on.
  s.Apply<float>("decelerationRate", c, &Scroller::SetDecelerationRate);
  s.Apply<float>("wheelSensitivity", c, &Scroller::SetWheelSensitivity);
  // The scroller keeps these bars in step with its content, so the value and handle size written
  // on a bar in the template are only its starting state once a scroller drives it.
  s.Ref<ScrollBar>("horizontalBar", c, &Scroller::SetHorizontalBar);
  s.Ref<ScrollBar>("verticalBar", c, &Scroller::SetVerticalBar);
}

void ApplyScrollBar(ScrollBar& b, const ComponentSettings& s) {
  s.Apply<bool>("vertical", b, &ScrollBar::SetVertical);
  s.Apply<float>("handleSize", b, &ScrollBar::SetHandleSize);
  // Set without raising "changed", so loading a bar does not look like a user moving it and a
  // scroller already listening to it does not shift its content.
  s.Apply<float>("value", b, &ScrollBar::SetValueQuietly);
}
}  // namespace

// The names given here are the "type" words of a template, so renaming one breaks the templates
// that use it. The settings functions run on a component that already exists and touch only what
// the template mentions, which leaves the class defaults in force for the rest.
void RegisterLayoutTypes(assets::ComponentFactory& factory) {
  // A canvas adds its own rectangle, which a LayoutRect listed after it then sets up.
  factory.RegisterShared<LayoutRect>("LayoutRect", &ApplyRect);
  factory.RegisterShared<Canvas>("Canvas", &ApplyCanvas);
  factory.RegisterShared<ScreenFit>("ScreenFit", &ApplyScreenFit);
  // The factory entry is for the concrete type; the lambda hands it on as the LinearGroup that
  // ApplyGroup expects.
  factory.Register<Row>("Row", [](Row& g, const ComponentSettings& s) { ApplyGroup(g, s); });
  factory.Register<Column>("Column", [](Column& g, const ComponentSettings& s) { ApplyGroup(g, s); });
  factory.Register<FitToContent>("FitToContent", [](FitToContent& f, const ComponentSettings& s) {
    s.Apply<bool>("fitWidth", f, &FitToContent::SetFitsWidth);
    s.Apply<bool>("fitHeight", f, &FitToContent::SetFitsHeight);
  });
  // Registered without a settings function: naming the type in a template is all the set-up it
  // gets.
  factory.Register<ClipRect>("ClipRect");
  factory.Register<Scroller>("Scroller", &ApplyScroller);
  factory.Register<ScrollBar>("ScrollBar", &ApplyScrollBar);
}

}  // namespace engine::ui_templates
