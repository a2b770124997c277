/*
 * Checks how a mesh hands out vertex indices when vertices and quads are added, and what it does
 * with an index it does not hold. One mesh is carried through the test, so each count depends on
 * the steps before it.
 */
#include <gtest/gtest.h>

#include "engine/render/mesh.h"

namespace {

using engine::Color;
using engine::Mesh;
using engine::MeshVertex;

MeshVertex V(float x, float y) { return {{x, y, 0}, Color::White(), {0, 0}}; }

TEST(RenderMesh, QuadsAddFourVerticesAndTwoTrianglesOverThem) {
  Mesh mesh;
  mesh.AddVertex({0, 0, 0}, Color::White(), {0, 0});
  // The lone vertex has taken index 0, so the quad's corners become 1 to 4. Its triangles (1, 2,
  // 3) and (3, 4, 1) share the edge between corners 1 and 3.
  const std::array<MeshVertex, 4> corners = {V(0, 0), V(0, 1), V(1, 1),
                                             V(1, 0)};
  EXPECT_EQ(mesh.AddQuad(corners), 1);
  EXPECT_EQ(mesh.VertexCount(), 5);
  EXPECT_EQ(mesh.TriangleCount(), 2);
  const std::vector<std::uint32_t> expected = {1, 2, 3, 3, 4, 1};
  EXPECT_EQ(std::vector<std::uint32_t>(mesh.Indices().begin(), mesh.Indices().end()), expected);

  MeshVertex v = mesh.Vertex(3);
  EXPECT_EQ(v.position, (engine::Vector3{1, 1, 0}));
  v.color = {1, 0, 0, 1};
  mesh.SetVertex(3, v);
  EXPECT_EQ(mesh.Vertex(3).color, (Color{1, 0, 0, 1}));

  EXPECT_THROW(mesh.Vertex(5), std::out_of_range);
  EXPECT_THROW(mesh.SetVertex(-1, v), std::out_of_range);
  EXPECT_THROW(mesh.AddTriangle(0, 1, 5), std::out_of_range);
  EXPECT_EQ(mesh.IndexCount(), 6);  // a refused triangle adds nothing
  mesh.AddTriangle(0, 1, 2);
  EXPECT_EQ(mesh.TriangleCount(), 3);
  mesh.Clear();
  EXPECT_TRUE(mesh.Empty());
  EXPECT_EQ(mesh.IndexCount(), 0);
}

}  // namespace
