// Materials, render textures, camera snapshots, blank sprites and text localisation as scripts use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/image/image_effects.h"
#include "tests/framework/lua/components/components_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using HelperRenderTest = ComponentsTest;

// The setters take the value before the property name, so the three calls read as material, value,
// name. The texture is kept in a global so that the check below can compare it with what the
// material returns.
TEST_F(HelperRenderTest, MaterialPropertiesAreSetByName) {
  Eval(R"(
    m = Engine.Render.Material('UI/Default')
    tex = Engine.Render.Texture(2, 2)
    H.MaterialSetInt(m, 3, '_Stencil')
    H.MaterialSetFloat(m, 0.25, '_Gray')
    H.MaterialSetTexture(m, tex, '_Mask')
  )");
  // 0.25 has an exact binary form, so it prints back unchanged after being stored as a float.
  // rawequal shows that the material returns the very texture object the script made, not another
  // wrapper for it.
  EXPECT_EQ(Eval("return m:GetInt('_Stencil'), m:GetFloat('_Gray'), rawequal(m:GetTexture('_Mask'), tex)"),
            (std::vector<std::string>{"3", "0.25", "true"}));
}

TEST_F(HelperRenderTest, SpriteRendererMaterialsReachTheSubtree) {
  Eval(R"(
    root = Engine.SceneObject('Board')
    own = root:AddComponent(Engine.Render.SpriteRenderer)
    local kid = Engine.SceneObject('Piece'); kid.transform:SetParent(root.transform, false)
    piece = kid:AddComponent(Engine.Render.SpriteRenderer)
    local off = Engine.SceneObject('Spare'); off.transform:SetParent(root.transform, false)
    spare = off:AddComponent(Engine.Render.SpriteRenderer)
    off:SetActive(false)
    glow = Engine.Render.Material('Sprites/Glow')
    H.SetChildrenSpriteRendererMaterial(root, glow, false)
  )");
  // The walk starts at the given object itself, so own is changed as well as piece. Spare was
  // deactivated before the call, and with false as the last argument its renderer keeps the nil
  // material it started with.
  EXPECT_EQ(Eval("return rawequal(own.material, glow), rawequal(piece.material, glow), spare.material == nil"),
            (std::vector<std::string>{"true", "true", "true"}));
  // Passing true makes the same walk take in inactive objects, which is how Spare gets its
  // material now.
  EXPECT_EQ(Get("H.SetChildrenSpriteRendererMaterial(root, glow, true); return rawequal(spare.material, glow)"), "true");
  // The two nils differ. A nil root is accepted without an error, while a nil material is a value
  // like any other and clears what the renderers held.
  EXPECT_EQ(Get("H.SetChildrenSpriteRendererMaterial(nil, glow, true); H.SetChildrenSpriteRendererMaterial(root, nil, true); "
                "return own.material == nil"),
            "true");
}

TEST_F(HelperRenderTest, SpritesAreOpaqueBlackWithTheirPivotAtTheLowerLeft) {
  // The size comes from the rectangle, but its origin of (5, 5) shows up neither in the pivot nor
  // in the texture, which is exactly 4 by 2.
  Eval("s = H.GetSprite(nil, Engine.Rect(5, 5, 4, 2))");
  EXPECT_EQ(Eval("return s.width, s.height, s.pivot.x, s.pivot.y, s.texture.width, s.texture.height"),
            (std::vector<std::string>{"4", "2", "0", "0", "4", "2"}));
  // Pixel (3, 1) is the far corner of a 4 by 2 texture, so the fill must reach the last pixel. Lua
  // adds before it concatenates, so the result is the colour sum, a comma and the alpha.
  EXPECT_EQ(Get("local c = s.texture:GetPixel(3, 1); return c.r + c.g + c.b .. ',' .. c.a"), "0,1");
  // A width of zero and a negative height both raise an error instead of returning an empty
  // sprite.
  for (const char* rect : {"0, 0, 0, 2", "0, 0, 3, -1"}) {
    EXPECT_NE(Get(std::string("local ok, e = pcall(H.GetSprite, nil, Engine.Rect(") + rect + ")); return e")
                  .find("GetSprite failed"),
              std::string::npos)
        << rect;
  }
}

TEST_F(HelperRenderTest, RenderTexturesBecomeTheCamerasTargetAndSnapshotsLeaveItAsItWas) {
  Eval(R"(
    cam = Engine.SceneObject('TargetCamera'):AddComponent(Engine.Render.Camera)
    rt = H.CreateRenderTexture(8, 4, nil, cam)
  )");
  // The script passes no depth, yet the texture reports 16. The camera is given the same object
  // that the call returns.
  EXPECT_EQ(Eval("return rt.width, rt.height, rt.depth, rawequal(cam.targetTexture, rt)"),
            (std::vector<std::string>{"8", "4", "16", "true"}));
  EXPECT_NE(Get("local ok, e = pcall(H.CreateRenderTexture, 0, 4, nil, cam); return e").find("CreateRenderTexture failed"),
            std::string::npos);
  // The target is cleared first so that a snapshot which left its own texture on the camera would
  // show up in the check below.
  Eval("cam.targetTexture = nil");
  Eval("snap = H.GetTexture(cam, Engine.Rect(0, 0, 6, 3))");
  EXPECT_EQ(Eval("return snap.width, snap.height, tostring(cam.targetTexture)"),
            (std::vector<std::string>{"6", "3", "nil"}));
  // Nothing is drawn by this camera: the snapshot is its clear colour, opaque black.
  EXPECT_EQ(Get("local c = snap:GetPixel(5, 2); return c.r + c.g + c.b .. ',' .. c.a"), "0,1");
  // The camera's blur is on for the snapshot only.
  auto* blur = Obj("TargetCamera").AddComponent<GaussianBlur>();
  Eval("H.GetTexture(cam, Engine.Rect(0, 0, 2, 2))");
  EXPECT_FALSE(blur->IsEnabled());
}

TEST_F(HelperRenderTest, TextLocationHandsItsKeyToTheHookBeforeItsFirstFrame) {
  Eval(R"(
    H.SetAutoLocationTextAction(function(text, key) calls[#calls + 1] = tostring(text == nil) .. ':' .. key end)
    local keyed = Engine.SceneObject('Title'):AddComponent(F.TextLocation)
    keyed.textKey = 'title_key'
    Engine.SceneObject('Blank'):AddComponent(F.TextLocation)
  )");
  // Nothing has been called yet, which leaves the script time to set textKey after AddComponent
  // has returned.
  EXPECT_EQ(Get("return joined()"), "");
  Step(3);
  // Three frames give one call, so the hook is not repeated per frame. Blank has no key and adds
  // nothing, and text arrives as nil for Title, which was given no text component.
  EXPECT_EQ(Get("return joined()"), "true:title_key");
  // Without the hook nothing is called.
  Eval("H.SetAutoLocationTextAction(nil); Engine.SceneObject('Late'):AddComponent(F.TextLocation).textKey = 'k'");
  Step(2);
  EXPECT_EQ(Get("return joined()"), "");
}

}  // namespace
}  // namespace CorvaneFramework::testing
