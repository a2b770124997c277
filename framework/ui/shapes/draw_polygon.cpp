/*
 * Keeps a list of corner points and fills the shape they outline with a triangle fan around (0,
 * 0). InitVertexs or SetVertexs has to size the list before SetHexagnalVerValue can move single
 * corners, and InitHexagnal supplies the length that scales them.
 */
#include "framework/ui/shapes/draw_polygon.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "engine/core/engine.h"

void DrawPolygon::InitVertexs(int n) {
  if (n < 0) throw std::invalid_argument("InitVertexs failed: " + std::to_string(n) + " points");
  // Earlier points are discarded, so a repeated call also puts corners already moved back to the
  // origin.
  positions.assign(static_cast<std::size_t>(n), engine::Vector3{});
}

void DrawPolygon::SetVertexs(std::vector<engine::Vector3> points) {
  positions = std::move(points);
}

engine::Vector3 DrawPolygon::GetVertexAt(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= positions.size())
    throw std::out_of_range("GetVertexAt failed: no point " + std::to_string(i) + " of " +
                            std::to_string(positions.size()));
  return positions[static_cast<std::size_t>(i)];
}

void DrawPolygon::SetHexagnalVerValue(float progress, int index) {
  if (index < 0 || index > 5) return;
  if (static_cast<std::size_t>(index) >= positions.size())
    throw std::out_of_range("SetHexagnalVerValue failed: no corner " + std::to_string(index) + " of " +
                            std::to_string(positions.size()));
  const float c = static_cast<float>(length) * progress;
  constexpr float k = 1.732f;
  // With k close to the square root of 3, each corner lies 2 units from the origin. For length 50
  // and progress 0.5, c is 25 and corner 0 lands at (25, -43.3).
  static constexpr float kCorners[6][2] = {{1, -k}, {2, 0}, {1, k}, {-1, k}, {-2, 0}, {-1, -k}};
  engine::Vector3& p = positions[static_cast<std::size_t>(index)];
  p = {kCorners[index][0] * c, kCorners[index][1] * c, p.z};
  GetEngine().GetConsole().Log(fmt::format("当前的位置 {} {} ({}, {}, {})", progress, index, p.x, p.y, p.z));
}

void DrawPolygon::Populate(engine::Mesh& mesh, const engine::Rect&) {
  const engine::Color c = verColor;
  const int n = static_cast<int>(positions.size());
  if (n <= 3) {
    // Too few corners for a fan around the origin: a small fixed square shows the element is there.
    mesh.AddQuad({engine::MeshVertex{{100, 100, 0}, c, {}}, engine::MeshVertex{{120, 100, 0}, c, {}},
                  engine::MeshVertex{{120, 120, 0}, c, {}}, engine::MeshVertex{{100, 120, 0}, c, {}}});
    return;
  }
  // The centre is vertex 0 and the points are 1 to n. For n = 5 the loop adds (0, 1, 2) to (0, 4,
  // 5), and the last call closes the fan with (0, 5, 1).
  mesh.Reserve(n + 1, 3 * n);
  mesh.AddVertex({0, 0, 0}, c, {});
  for (const engine::Vector3& p : positions) mesh.AddVertex(p, c, {});
  for (int k = 1; k < n; ++k) mesh.AddTriangle(0, k, k + 1);
  mesh.AddTriangle(0, n, 1);
}
