// A sprite image whose corners each move by an offset, so the picture is drawn skewed or as any
// quadrilateral. Vertex i of the image mesh takes offset i for 0 (bottom-left), 1 (top-left) and 2
// (top-right), and the bottom-right offset for every later vertex (a simple image has exactly four).
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/ui/graphics/image.h"

class UISkewImage : public engine::Image {
 public:
  UISkewImage() = default;
  UISkewImage(const UISkewImage&) = default;

  // Index 0 bottom-left, 1 top-left, 2 top-right, any other bottom-right.
  void ResetOffset(engine::Vector3 offset, int index);
  engine::Vector3 Offset(int index) const;

  engine::Vector3 offsetLeftButtom, offsetRightButtom, offsetLeftTop, offsetRightTop;

 protected:
  void Populate(engine::Mesh& mesh, const engine::Rect& rect) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<UISkewImage>(); }

 private:
  engine::Vector3& Slot(int index);
};
