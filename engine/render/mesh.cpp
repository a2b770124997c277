/*
 * Builds a mesh's vertex and index lists, checking each index a caller passes against the current
 * vertex count, so vertices must be added before the triangles that use them.
 */
#include "engine/render/mesh.h"

#include <stdexcept>
#include <string>

namespace engine {

int Mesh::AddVertex(const MeshVertex& vertex) {
  vertices_.push_back(vertex);
  return VertexCount() - 1;
}

void Mesh::CheckIndex(int index) const {
  if (index < 0 || index >= VertexCount()) {
    throw std::out_of_range("vertex " + std::to_string(index) + " outside a mesh of " +
                            std::to_string(VertexCount()) + " vertices");
  }
}

void Mesh::AddTriangle(int a, int b, int c) {
  // All three are checked before the first push, so a bad index leaves the list unchanged and in
  // whole triples.
  CheckIndex(a);
  CheckIndex(b);
  CheckIndex(c);
  indices_.push_back(static_cast<std::uint32_t>(a));
  indices_.push_back(static_cast<std::uint32_t>(b));
  indices_.push_back(static_cast<std::uint32_t>(c));
}

int Mesh::AddQuad(const std::array<MeshVertex, 4>& corners) {
  const int first = VertexCount();
  vertices_.insert(vertices_.end(), corners.begin(), corners.end());
  const auto f = static_cast<std::uint32_t>(first);
  // These need no check, as the corners were just added. In a mesh of 4 vertices this appends 4,
  // 5, 6, 6, 7, 4.
  indices_.insert(indices_.end(), {f, f + 1, f + 2, f + 2, f + 3, f});
  return first;
}

const MeshVertex& Mesh::Vertex(int index) const {
  CheckIndex(index);
  return vertices_[static_cast<std::size_t>(index)];
}

void Mesh::SetVertex(int index, const MeshVertex& vertex) {
  CheckIndex(index);
  vertices_[static_cast<std::size_t>(index)] = vertex;
}

void Mesh::Clear() {
  // Both lists are emptied together, or old indices would name missing vertices.
  vertices_.clear();
  indices_.clear();
}

void Mesh::Reserve(int vertices, int indices) {
  vertices_.reserve(static_cast<std::size_t>(vertices > 0 ? vertices : 0));
  indices_.reserve(static_cast<std::size_t>(indices > 0 ? indices : 0));
}

}  // namespace engine
