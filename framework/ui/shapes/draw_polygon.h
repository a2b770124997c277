// A filled polygon in one colour, fanned out from the element's origin (its pivot), which must lie inside
// it: radar charts whose corners the scripts move. Point changes show after Refresh().
#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/graphics/graphic.h"

class DrawPolygon : public engine::Graphic {
 public:
  DrawPolygon() = default;
  DrawPolygon(const DrawPolygon&) = default;

  // n points at the origin; a negative n is refused.
  void InitVertexs(int n);
  void SetVertexs(std::vector<engine::Vector3> points);
  // std::out_of_range past the point list.
  engine::Vector3 GetVertexAt(int i) const;
  void InitHexagnal(int len) { length = len; }
  // Corner `index` (0..5, counter-clockwise from -60 degrees) of the hexagon of radius 2 * length *
  // progress, keeping its z; other indexes change nothing. A corner past the point list is an error.
  void SetHexagnalVerValue(float progress, int index);
  void Refresh() { SetDirty(); }

  int length = 0;
  engine::Color verColor{0, 0, 0, 1};
  std::vector<engine::Vector3> positions;

 protected:
  void Populate(engine::Mesh& mesh, const engine::Rect& rect) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<DrawPolygon>(); }
};
