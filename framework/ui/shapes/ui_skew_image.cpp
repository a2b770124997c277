/*
 * Lets Image build its mesh and then shifts each vertex by the corner offset its index selects;
 * ResetOffset stores an offset and marks the graphic dirty.
 */
#include "framework/ui/shapes/ui_skew_image.h"

#include "engine/core/finite.h"

engine::Vector3& UISkewImage::Slot(int index) {
  switch (index) {
    case 0:
      return offsetLeftButtom;
    case 1:
      return offsetLeftTop;
    case 2:
      return offsetRightTop;
    default:
      return offsetRightButtom;
  }
}

engine::Vector3 UISkewImage::Offset(int index) const {
  // The cast lets the const getter share Slot's switch; the result is returned by value, so
  // callers cannot write through it.
  return const_cast<UISkewImage*>(this)->Slot(index);
}

void UISkewImage::ResetOffset(engine::Vector3 offset, int index) {
  Slot(index) = offset;
  SetDirty();
}

void UISkewImage::Populate(engine::Mesh& mesh, const engine::Rect& rect) {
  Image::Populate(mesh, rect);
  auto vertices = mesh.MutableVertices();
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const engine::Vector3 o = Offset(static_cast<int>(i));
    vertices[i].position = {vertices[i].position.x + o.x, vertices[i].position.y + o.y,
                            vertices[i].position.z + o.z};
  }
}
