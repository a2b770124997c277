// Feeds one input to the text layout the way a chat line or a server notice reaches a text: any bytes,
// tagged or not, wrapped or not. The first byte picks the settings, the rest is the text. The mesh must
// hold four vertices and two triangles per quad, every position must be a finite number, the placeholders
// must be quads of the mesh, and measuring must agree with meshing. Anything else is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/render/mesh.h"
#include "engine/text/text_layout.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "text_markup finding: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  engine::text::TextSettings s;
  s.rich = flags & 1;
  s.wrapWidth = (flags & 2) ? 37.0f * ((flags >> 4) + 1) : 0.0f;
  s.size = (flags & 4) ? 9.0f : 23.0f;
  s.alignment = static_cast<engine::text::TextAlignment>((flags >> 3) % 9);
  s.lineSpacing = (flags & 0x80) ? 1.5f : 1.0f;

  engine::Mesh mesh;
  const auto result = engine::text::BuildTextMesh(text, s, {0, 0, 300, 200}, mesh);
  if (mesh.VertexCount() != 4 * result.quads || mesh.IndexCount() != 6 * result.quads) {
    Finding("mesh does not hold four vertices and two triangles per quad");
  }
  for (const auto& v : mesh.Vertices()) {
    if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) Finding("a vertex is not finite");
  }
  for (const auto& p : result.placeholders) {
    if (p.firstVertex < 0 || p.firstVertex + 4 > mesh.VertexCount() || p.firstVertex % 4 != 0) {
      Finding("a placeholder is not a quad of the mesh");
    }
  }
  const auto extent = engine::text::MeasureText(text, s);
  if (extent.width != result.extent.width || extent.height != result.extent.height ||
      extent.lines != result.extent.lines) {
    Finding("measuring and meshing disagree");
  }
  return 0;
}
