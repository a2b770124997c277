// A mesh as graphics build it and the rasterizer draws it: vertices (position, colour, texture
// coordinate) and triangles as index triples.
//
// Graphics and text fill a mesh through the builder calls below; post-process hooks read and edit its
// vertices in place, so the vertex order a generator promises (a text's TL, TR, BR, BL per glyph, an
// image's BL, TL, TR, BR) is what a hook sees. Positions and texture coordinates are both y up: uv (0, 0)
// is the bottom-left corner of the texture, (1, 1) its top-right.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct MeshVertex {
  Vector3 position;
  Color color = Color::White();
  Vector2 uv;
  constexpr bool operator==(const MeshVertex&) const = default;
};

class Mesh {
 public:
  int VertexCount() const { return static_cast<int>(vertices_.size()); }
  int IndexCount() const { return static_cast<int>(indices_.size()); }
  int TriangleCount() const { return IndexCount() / 3; }
  bool Empty() const { return vertices_.empty(); }

  // Returns the new vertex's index.
  int AddVertex(const MeshVertex& vertex);
  int AddVertex(Vector3 position, Color color, Vector2 uv) { return AddVertex({position, color, uv}); }
  // Indexes must name vertices already added (std::out_of_range otherwise), so a mesh never holds a
  // triangle the rasterizer would read past the vertex list for.
  void AddTriangle(int a, int b, int c);
  // Four vertices and the triangles (0, 1, 2) and (2, 3, 0) over them; returns the first vertex's index.
  int AddQuad(const std::array<MeshVertex, 4>& corners);

  // Out-of-range indexes throw std::out_of_range.
  const MeshVertex& Vertex(int index) const;
  void SetVertex(int index, const MeshVertex& vertex);

  std::span<const MeshVertex> Vertices() const { return vertices_; }
  std::span<MeshVertex> MutableVertices() { return vertices_; }
  std::span<const std::uint32_t> Indices() const { return indices_; }

  // Keeps the capacity: a graphic rebuilds into the same mesh every time it changes.
  void Clear();
  void Reserve(int vertices, int indices);

 private:
  void CheckIndex(int index) const;

  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace engine
