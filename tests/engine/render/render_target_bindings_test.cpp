// Scripts make textures, paint and read pixels, blit through materials, use temporary targets, read
// back from the active target and save PNG files, the way a capture or backdrop script does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/render_context.h"
#include "tests/bridge/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using RenderTargetScripts = bridge_test::EngineLuaTest;

// Run hands back what the Lua chunk returns, as text. The texture t is a Lua global on purpose,
// because the later chunks in this test go on using it.
TEST_F(RenderTargetScripts, TexturesPaintReadAndEncodeFromTheBottomRow) {
  // Colours are stored as bytes: an alpha of 0.5 becomes 128 / 255, about 0.502, which is why it
  // is printed with two decimals.
  EXPECT_EQ(Run(R"(
    t = Engine.Render.Texture(4, 2)
    t:SetPixel(0, 0, Engine.Color(1, 0, 0, 1))
    t:SetPixel(3, 1, Engine.Color(0, 0, 1, 0.5))
    t:Apply()
    local c = t:GetPixel(0, 0)
    local d = t:GetPixel(3, 1)
    return string.format('%dx%d %g %g %g %.2f', t.width, t.height, c.r, c.g, d.b, d.a)
  )"),
            "4x2 1 0 1 0.50");
  // Row 0 for scripts is the bottom row of the stored image.
  EXPECT_EQ(Run(R"(
    local png = t:EncodePng()
    local back = Engine.Render.Texture(1, 1)
    back:LoadImage(png)
    return string.format('%s %d %g', png:sub(2, 4), back.width, back:GetPixel(0, 0).r)
  )"),
            "PNG 4 1");
  // A JPEG file starts with the byte 0xFF. The second call leaves the quality out, so the argument
  // must stay optional.
  EXPECT_EQ(Run("return t:EncodeJpg(90):byte(1) == 0xFF and #t:EncodeJpg() > 0"), "true");
  // Engine failures reach scripts as Lua errors. pcall returns false and then the message, and
  // select(2, ...) keeps the message. The method is passed as a plain function, so t has to be
  // given again as its self argument.
  EXPECT_EQ(Run("return select(2, pcall(t.EncodeJpg, t, 0))"), "EncodeJpg failed: quality 0 is not 1..100");
  // Rows 0 and 1 exist, so 2 is the first row outside.
  EXPECT_NE(Run("return select(2, pcall(t.GetPixel, t, 0, 2))").find("outside a texture of height 2"),
            std::string::npos);
  EXPECT_NE(Run("return select(2, pcall(Engine.Render.Texture, 20000, 4))").find("out of range"), std::string::npos);
}

TEST_F(RenderTargetScripts, BlurThroughTemporaryTargetsAndReadBackFromTheActiveOne) {
  // The backdrop's blur as a script writes it: copy into A, blit A->B and B->A through the material.
  EXPECT_EQ(Run(R"(
    local src = Engine.Render.Texture(8, 8)
    for y = 0, 7 do for x = 0, 7 do src:SetPixel(x, y, Engine.Color(0, 0, 0, 1)) end end
    src:SetPixel(4, 4, Engine.Color(1, 1, 1, 1))
    local a = Engine.Render.RenderTarget.Take(8, 8, 0, Engine.Render.RenderTargetFormat.RGB111110Float)
    local b = Engine.Render.RenderTarget.Take(8, 8)
    blur = Engine.Render.Material('Engine/Blur')
    assert(Engine.Render.Blit(src, a, nil))
    blur:SetVector('_offsets', 0, 1 / 8)
    assert(Engine.Render.Blit(a, b, blur))
    blur:SetVector('_offsets', Engine.Vector2(1 / 8, 0))
    assert(Engine.Render.Blit(b, a, blur, 0))
    local left, right = a:GetPixel(3, 4).r, a:GetPixel(5, 4).r
    local up, down = a:GetPixel(4, 5).r, a:GetPixel(4, 3).r
    Engine.Render.RenderTarget.active = a
    local out = Engine.Render.Texture(3, 3)
    local n = out:ReadPixels(3, 3, 10, 10, 0, 0)
    Engine.Render.RenderTarget.active = nil
    assert(Engine.Render.RenderTarget.GiveBack(b))
    return string.format('%s %s %s %d %g %d', tostring(left > 0 and left == right), tostring(up == down),
                         tostring(a.format == 3), n, out:GetPixel(1, 1).r, select(1, blur:GetVector('_offsets')) * 8)
  )"),
            "true true true 9 0.141176 1");  // the centre keeps (6/16)^2 of the light
}

TEST_F(RenderTargetScripts, MaterialsCopyAndReportUnsupportedShaders) {
  // A material built from another takes over its values and then goes its own way: the copy's
  // count becomes 5 while the original keeps 3, and the duration 0.25 carries over. Blit reports
  // false for the unknown shader instead of raising an error. The red read at the end comes from
  // the copied tint, 0.5 stored as 128 / 255 = 0.501961.
  EXPECT_EQ(Run(R"(
    local m = Engine.Render.Material('Engine/Tint')
    m:SetColor('_Color', Engine.Color(0.5, 1, 1, 1))
    m:SetInt('_Count', 3)
    m:SetFloat('_Duration', 0.25)
    local copy = Engine.Render.Material(m)
    copy:SetInt('_Count', 5)
    local odd = Engine.Render.Material('Game/NoSuchShader')
    local t = Engine.Render.Texture(1, 1)
    t:SetPixel(0, 0, Engine.Color(1, 1, 1, 1))
    local out = Engine.Render.Texture(1, 1)
    local drew = Engine.Render.Blit(t, out, odd)
    Engine.Render.Blit(t, out, copy)
    return string.format('%s %s %d %d %g %s %d %g', tostring(m.isSupported), tostring(odd.isSupported), m:GetInt('_Count'),
                         copy:GetInt('_Count'), copy:GetFloat('_Duration'), tostring(drew), copy.passCount,
                         out:GetPixel(0, 0).r)
  )"),
            "true false 3 5 0.25 false 1 0.501961");
  // Setting only the scale of _MaskTex is enough for HasProperty to report it, though no texture
  // was ever put there. The main texture must compare equal to the one that was set.
  EXPECT_EQ(Run(R"(
    local m = Engine.Render.Material('Engine/SpriteSheet')
    local t = Engine.Render.Texture(2, 2)
    m.mainTexture = t
    m:SetTextureScale('_MaskTex', Engine.Vector2(1, 2))
    return tostring(m.mainTexture == t) .. ' ' .. m:GetTextureScale('_MaskTex').y .. ' ' .. tostring(m:HasProperty('_MaskTex'))
  )"),
            "true 2 true");
}

TEST_F(RenderTargetScripts, SpritesFromTexturesAndPngFiles) {
  corvane_test::TempDir dir;
  const std::string path = (dir / "shot.png").string();
  // The path is pasted into a single-quoted Lua string, so it must contain no quote or backslash.
  // Create is given the pivot (0, 0), while Whole picks the middle, 0.5.
  EXPECT_EQ(Run(R"(
    local t = Engine.Render.Texture(6, 4)
    t:SetPixel(5, 3, Engine.Color(0, 1, 0, 1))
    local s = Engine.Render.Sprite.Create(t, 0, 0, 6, 4, 0, 0)
    local whole = Engine.Render.Sprite.Whole(t)
    Engine.Render.SavePng(t, ')" + path + R"(')
    return string.format('%d %d %g %g %s', s.width, s.height, s.pivot.x, whole.pivot.x, tostring(s.texture == t))
  )"),
            "6 4 0 0.5 true");
  // Without the file, the decoding below would only fail with a less telling error.
  ASSERT_TRUE(std::filesystem::exists(path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto decoded = engine::Texture::Decode(bytes);
  EXPECT_EQ(decoded->Width(), 6);
  // The script painted row 3 counted from the bottom of a 4-row image, which is row 0 of the
  // stored one.
  EXPECT_EQ(decoded->GetPixel(5, 0), (engine::Rgba8{0, 255, 0, 255}));
  // The message has to name the path, so that a script's author can see which save failed.
  EXPECT_NE(Run("return select(2, pcall(Engine.Render.SavePng, Engine.Render.Texture(1, 1), '/nonexistent/dir/x.png'))")
                .find("SavePng failed for '/nonexistent/dir/x.png'"),
            std::string::npos);
  // A 3 x 3 rectangle does not fit a 2 x 2 texture.
  EXPECT_NE(Run("return select(2, pcall(Engine.Render.Sprite.Create, Engine.Render.Texture(2, 2), 0, 0, 3, 3))")
                .find("rectangle"),
            std::string::npos);
}

TEST_F(RenderTargetScripts, ReadPixelsNeedsSomethingToReadFrom) {
  // This must run before a screen image is set below, while there is neither an active target nor
  // a screen to read.
  EXPECT_NE(Run("return select(2, pcall(function() return Engine.Render.Texture(2, 2):ReadPixels(0, 0, 2, 2) end))")
                .find("no active render target"),
            std::string::npos);
  // Stored row 3 of 4 is the bottom row, so the red pixel is (0, 0) for scripts. Reading from (-1,
  // -1) cuts one column and one row, which moves that pixel to (1, 1) of the 2 x 2 texture. Only
  // it fits, so the count is 1 and pixel (0, 0) keeps alpha 0.
  auto screen = engine::Texture::Create(4, 4);
  screen->SetPixel(0, 3, {255, 0, 0, 255});
  engine::RenderContext::Current().SetScreenImage(screen);
  // The rectangle starts one pixel off the screen: the copy lands one pixel in, and only what fits is read.
  EXPECT_EQ(Run("local t = Engine.Render.Texture(2, 2); local n = t:ReadPixels(-1, -1, 3, 3, 0, 0); "
                "return n .. ' ' .. t:GetPixel(1, 1).r .. ' ' .. t:GetPixel(0, 0).a"),
            "1 1 0");
}

}  // namespace

namespace {

TEST_F(RenderTargetScripts, ScriptMadeObjectsLiveUntilDestroyed) {
  // Both objects are kept in Lua globals so that later chunks can reach them.
  Run("kept = Engine.Render.Texture(2, 2); collectgarbage(); gone = Engine.Render.Material('Engine/Copy')");
  // The material refers to the texture twice, under a named property and as its main texture, so
  // both ways of reading it back can be tested once the texture is gone.
  Run("holder = Engine.Render.Material('Engine/Copy'); holder:SetTexture('_Held', kept); holder.mainTexture = kept");
  Run("collectgarbage()");
  // Collecting garbage has not ended the texture; it stays usable until a script destroys it.
  EXPECT_EQ(Run("return tostring(Engine.Object.IsNull(kept)) .. ' ' .. kept.width"), "false 2");
  Run("Engine.Object.Destroy(kept); Engine.Object.Destroy(gone)");
  // Destroy takes effect with the frame, so a step has to run before the objects read as null.
  Step();
  EXPECT_EQ(Run("return tostring(Engine.Object.IsNull(kept)) .. ' ' .. tostring(Engine.Object.IsNull(gone))"),
            "true true");
  // The Lua value outlives the engine object, and using it raises an error instead of reaching
  // dead memory.
  EXPECT_NE(Run("return select(2, pcall(function() return kept.width end))").find("object was destroyed"),
            std::string::npos);
  // Enough new objects for the keeper to sweep the destroyed ones out: the material still holds its
  // share of the texture and reads it as gone.
  Run("for i = 1, 200 do Engine.Render.Texture(1, 1) end");
  // A destroyed texture reads as nil here, not as an object that fails on first use.
  EXPECT_EQ(Run("return tostring(holder:GetTexture('_Held')) .. ' ' .. tostring(holder.mainTexture)"), "nil nil");
}

}  // namespace
