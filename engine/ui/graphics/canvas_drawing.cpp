/*
 * Walks canvas hierarchies and hands the mesh of each live graphic to a rasterizer, with its
 * texture, material, clip and a transform from rectangle space to image pixels. DrawCanvases picks
 * the canvases whose view camera matches and runs one Walk over them, so the triangle count adds
 * up across canvases. The installed scene drawer does this inside a camera's render, and
 * RenderScreen does it for the overlay canvases. Both run the layout pass first, because the walk
 * reads rectangles as they stand.
 */
#include "engine/ui/graphics/canvas_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/camera_render.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_context.h"
#include "engine/ui/graphics/graphic.h"
#include "engine/ui/layout/canvas.h"
#include "engine/ui/layout/layout_group.h"
#include "engine/ui/layout/layout_system.h"

namespace engine {

namespace {
struct Walk {
  Rasterizer& raster;
  const Camera* camera;
  float sx, sy;  // image pixels per screen pixel
  int triangles = 0;

  Vector2 ToImage(Vector2 screen) const { return {screen.x * sx, screen.y * sy}; }

  // The rectangle's local space to image pixels, read off three mapped points (exact for overlay and
  // orthographic canvases, which are affine).
  Affine2 TransformOf(const LayoutRect& rect) const {
    // The differences from the mapped origin give the matrix columns, the origin itself the
    // translation. On an unrotated canvas at scale 2, drawn to an image half the screen's size,
    // (1, 0) lands 2 * 0.5 = 1 pixel from the origin.
    const Vector2 o = ToImage(rect.LocalToScreen({0, 0}, camera));
    const Vector2 ex = ToImage(rect.LocalToScreen({1, 0}, camera));
    const Vector2 ey = ToImage(rect.LocalToScreen({0, 1}, camera));
    return {ex.x - o.x, ey.x - o.x, ex.y - o.y, ey.y - o.y, o.x, o.y};
  }

  ClipBox BoxOf(const LayoutRect& rect) const {
    const Rect l = rect.LocalRect();
    ClipBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    // All four corners are mapped because a rotated rectangle can have its extremes at any of
    // them.
    for (Vector2 c : {l.Min(), l.Max(), Vector2{l.x, l.YMax()}, Vector2{l.XMax(), l.y}}) {
      const Vector2 p = ToImage(rect.LocalToScreen(c, camera));
      box.xMin = std::min(box.xMin, p.x);
      box.yMin = std::min(box.yMin, p.y);
      box.xMax = std::max(box.xMax, p.x);
      box.yMax = std::max(box.yMax, p.y);
    }
    // The negated comparisons also catch corners that all map to NaN: std::min and std::max then
    // keep the infinite start values, and the box stays inverted.
    if (l.IsEmpty() || !(box.xMin <= box.xMax) || !(box.yMin <= box.yMax)) return {};
    return box;
  }

  void Visit(SceneObject& o, std::optional<ClipBox> clip) {
    if (!o.IsActiveInHierarchy()) return;
    LayoutRect* rect = o.GetComponent<LayoutRect>();
    // The clip narrows before the object's own graphics are drawn, so it applies to them too. It
    // is passed by value, which keeps it from reaching siblings.
    if (const ClipRect* c = o.GetComponent<ClipRect>(); c && c->IsActiveAndEnabled() && rect) {
      const ClipBox box = BoxOf(*rect);
      clip = clip ? clip->Intersect(box) : box;
    }
    if (rect) {
      bool placed = false;
      Affine2 transform;
      for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
        auto* g = dynamic_cast<Graphic*>(o.ComponentAt(i));
        if (!g || !g->IsActiveAndEnabled()) continue;
        // Fetched before the texture: GetMesh may rebuild, and a text gets its atlas only while
        // building.
        const Mesh& mesh = g->GetMesh();
        if (mesh.Empty()) continue;
        if (!placed) {
          transform = TransformOf(*rect);
          placed = true;
        }
        DrawItem item;
        item.mesh = &mesh;
        item.texture = g->MainTexture();
        item.material = g->GetMaterial().get();
        item.clip = clip;
        item.transform = transform;
        triangles += raster.Draw(item);
      }
    }
    Transform& t = o.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) Visit(t.GetChild(i)->Owner(), clip);
  }
};
}  // namespace

int DrawCanvases(Engine& engine, const Camera* camera, Texture& image) {
  const Screen& screen = engine.GetScreen();
  if (screen.Width() <= 0 || screen.Height() <= 0 || image.Width() <= 0 || image.Height() <= 0) return 0;
  Rasterizer raster(image, &RenderContext::Of(engine).Shaders());
  Walk walk{raster, camera, static_cast<float>(image.Width()) / static_cast<float>(screen.Width()),
            static_cast<float>(image.Height()) / static_cast<float>(screen.Height())};
  for (Canvas* canvas : LayoutSystem::Of(engine).CanvasesInDrawOrder()) {
    // A camera canvas whose camera is gone or disabled reports null here, so it is drawn with the
    // overlay canvases.
    if (canvas->ViewCamera() != camera) continue;
    walk.Visit(canvas->Owner(), std::nullopt);
  }
  return walk.triangles;
}

void InstallCanvasDrawer(Engine& engine) {
  RenderContext& context = RenderContext::Of(engine);
  Engine* e = &engine;
  context.SetScreenRenderer([e] { RenderScreen(*e); });
  // A scene drawer already in place is kept, so the call in RenderScreen does not replace it each
  // time.
  if (context.GetSceneDrawer()) return;
  context.SetSceneDrawer([e](Camera& camera, Texture& image) {
    // A camera rendered before this frame's layout pass still draws its canvases laid out.
    LayoutSystem::Of(*e).Run();
    DrawCanvases(*e, &camera, image);
  });
}

Texture& RenderScreen(Engine& engine) {
  RenderContext& context = RenderContext::Of(engine);
  InstallCanvasDrawer(engine);
  // Meshes up to date even when this render comes before the frame's rebuild.
  LayoutSystem::Of(engine).Run();
  Camera* main = Camera::Main(engine);
  // A main camera with a target of its own does not draw to the screen, which is then just
  // cleared.
  if (main && !context.CameraTarget(*main)) {
    RenderCamera(*main, context);
  } else {
    Rasterizer(ScreenSizedImage(engine, context)).Clear(kCameraClearColor);
  }
  Texture& screenImage = *context.ScreenImage();
  DrawCanvases(engine, nullptr, screenImage);
  return screenImage;
}

}  // namespace engine
