/*
 * Publishes DrawPolygon and UISkewImage to scripts through the binder, the polygon by its methods
 * and the skewed image by ResetOffset and one property per corner.
 */
#include "framework/ui/shapes/shapes_bindings.h"

#include "bridge/binder.h"
#include "framework/ui/shapes/draw_polygon.h"
#include "framework/ui/shapes/ui_skew_image.h"

namespace CorvaneFramework {

namespace {

// The index is a template argument, so neither lambda captures anything. Writing goes through
// ResetOffset, which also marks the image dirty.
template <int kIndex>
void AddOffset(auto& cls, const char* name) {
  cls.Property(
      name, [](const UISkewImage& s) { return s.Offset(kIndex); },
      [](UISkewImage& s, engine::Vector3 v) { s.ResetOffset(v, kIndex); });
}

}  // namespace

void RegisterShapeBindings(bridge::Binder& binder) {
  binder.Class<DrawPolygon, engine::Graphic, engine::Component>("DrawPolygon")
      .Method("SetVertexs", &DrawPolygon::SetVertexs)
      .Method("InitVertexs", &DrawPolygon::InitVertexs)
      .Method("GetVertexAt", &DrawPolygon::GetVertexAt)
      .Method("InitHexagnal", &DrawPolygon::InitHexagnal)
      .Method("SetHexagnalVerValue", &DrawPolygon::SetHexagnalVerValue)
      .Method("Refresh", &DrawPolygon::Refresh);
  auto skew = binder.Class<UISkewImage, engine::Image, engine::Graphic, engine::Component>("UISkewImage");
  skew.Method("ResetOffset", &UISkewImage::ResetOffset);
  // The numbers follow UISkewImage's slots, not the order of these lines: right-bottom is 3.
  AddOffset<0>(skew, "OffsetLeftButtom");
  AddOffset<3>(skew, "OffsetRightButtom");
  AddOffset<1>(skew, "OffsetLeftTop");
  AddOffset<2>(skew, "OffsetRightTop");
}

}  // namespace CorvaneFramework
