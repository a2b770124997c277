// Scripts draw and press the UI: images, texts and controls built from Lua, a capture of the screen read
// pixel by pixel, a button tapped through pointer routing, controls' signals with their values.
#include <gtest/gtest.h>

#include <string>

#include "tests/bridge/engine_fixture.h"

namespace {

// Builds images, texts and controls from Lua and checks them through captured pixels, taps,
// signals and mesh vertices. The constructor leaves a canvas and the Box helper as Lua globals,
// and the tests place their controls with it and keep state in further globals between Run calls.
// Pointer input set by a script is acted on when Frames steps the engine, while captures and mesh
// queries bring themselves up to date when asked. Run returns a script's result or its error as
// text, so comparing with an empty string also catches a failed setup.
class UiGraphicsScripts : public bridge_test::EngineLuaTest {
 protected:
  UiGraphicsScripts() {
    // Matches the reference size set in the script below, so one layout unit is one pixel and the
    // tests can use the same numbers for placing boxes, tapping and reading pixels.
    engine_->GetScreen().SetResolution(720, 1280, true);
    // Names without `local` stay available to later scripts. Box anchors both corners at (0, 0),
    // so `at` counts from the canvas's lower left corner.
    Run(R"(
      UI = Engine.UI
      V = Engine.Vector2
      canvasObject = Engine.SceneObject('Canvas')
      local fit = canvasObject:AddComponent(UI.ScreenFit)
      fit.mode = UI.ScreenFit.ScaleWithScreen
      fit.referenceSize = V(720, 1280)
      canvas = canvasObject:AddComponent(UI.Canvas)
      -- A box of `size` centred at screen point `at`, with a component of `kind`.
      function Box(name, kind, at, size)
        local o = Engine.SceneObject(name)
        o.transform:SetParent(canvas.rect.transform, false)
        local r = o:AddComponent(UI.LayoutRect)
        r:SetAnchors(V(0, 0), V(0, 0))
        r.sizeBeyondAnchors = size
        r.anchoredPosition = at
        return o:AddComponent(kind)
      end
    )");
  }
  void Frames(int n) { Step(n, 0.25f); }
};

TEST_F(UiGraphicsScripts, AButtonTappedAtItsCentreClicksOnceAndACoveringImageTakesTheTap) {
  ASSERT_EQ(Run(R"(
    button = Box('Button', UI.Button, V(360, 300), V(200, 80))
    button.sceneObject:AddComponent(UI.Image)
    clicks = 0
    button.clicked:AddListener(function() clicks = clicks + 1 end)
    Engine.Input.PointerDown(360, 300)
  )"),
            "");
  // The press needs a frame of its own before the release is sent, so that routing sees the
  // pointer go down and then up on the button.
  Frames(1);
  Run("Engine.Input.PointerUp(360, 300)");
  Frames(1);
  EXPECT_EQ(Run("return clicks"), "1");
  // A pickable image drawn after a second button, over it, takes the tap.
  ASSERT_EQ(Run(R"(
    under = Box('Under', UI.Button, V(360, 640), V(200, 80))
    under.sceneObject:AddComponent(UI.Image)
    Box('Cover', UI.Image, V(360, 640), V(100, 40))
    underClicks = 0
    under.clicked:AddListener(function() underClicks = underClicks + 1 end)
    Engine.Input.PointerDown(360, 640)
  )"),
            "");
  Frames(1);
  Run("Engine.Input.PointerUp(360, 640)");
  Frames(1);
  // The cover spans x 310 to 410 and y 620 to 660, so it is hit at (360, 640) and the button below
  // hears nothing. The 1 is the first button's earlier click.
  EXPECT_EQ(Run("return underClicks .. ' ' .. clicks"), "0 1");
  // Beside the cover the second button is reached.
  Run("Engine.Input.PointerDown(430, 640)");
  // x = 430 is past the cover's right edge at 410 but still inside the button, which spans 260 to
  // 460.
  Frames(1);
  Run("Engine.Input.PointerUp(430, 640)");
  Frames(1);
  EXPECT_EQ(Run("return underClicks .. ' ' .. clicks"), "1 1");
}

TEST_F(UiGraphicsScripts, ACaptureOfTheScreenShowsTheImagesAndTexts) {
  // Red covers 75 to 125 on both axes, and Back fills the screen in the default white. Back is
  // made first so that the others are drawn over it.
  ASSERT_EQ(Run(R"(
    local back = Box('Back', UI.Image, V(360, 640), V(720, 1280))
    local red = Box('Red', UI.Image, V(100, 100), V(50, 50))
    red.color = Engine.Color(1, 0, 0, 1)
    label = Box('Label', UI.Text, V(360, 900), V(400, 100))
    label.fontSize = 40
    label.text = 'Corvane 你好'
    label.color = Engine.Color(0, 0, 1, 1)
    label.alignment = UI.Text.MiddleCenter
  )"),
            "");
  Frames(1);
  // The colour channels are joined without separators: "100" is pure red at (100, 100), and "111"
  // is the white of Back at (300, 100).
  EXPECT_EQ(Run(R"(
    local shot = Engine.Render.Capture()
    local c = shot:GetPixel(100, 100)
    local w = shot:GetPixel(300, 100)
    return shot.width .. 'x' .. shot.height .. ' ' .. c.r .. c.g .. c.b .. ' ' .. w.r .. w.g .. w.b
  )"),
            "720x1280 100 111");
  // Samples every second pixel inside the label, 161 by 41 points or 6601 in total. Asking for
  // more than 100 clearly blue ones proves that glyphs were drawn without depending on their exact
  // shapes or smoothed edges.
  EXPECT_EQ(Run(R"(
    local shot = Engine.Render.Capture()
    local blue = 0
    for y = 860, 940, 2 do
      for x = 200, 520, 2 do
        local p = shot:GetPixel(x, y)
        if p.b > 0.9 and p.r < 0.3 then blue = blue + 1 end
      end
    end
    return blue > 100
  )"),
            "true");
  // Reading the screen back renders it as the frame shows it, the change just made included.
  EXPECT_EQ(Run(R"(
    Engine.SceneObject.Find('Red'):GetComponent(UI.Image).color = Engine.Color(0, 1, 0, 1)
    local t = Engine.Render.Texture(4, 4)
    local copied = t:ReadPixels(98, 98, 4, 4)
    local p = t:GetPixel(1, 1)
    return copied .. ' ' .. p.r .. p.g .. p.b
  )"),
            "16 010");
  // Measure works on the string it is given, here two lines, and leaves the label's own text as it
  // was.
  EXPECT_EQ(Run(R"(
    local w, h, lines = label:Measure('a\nb')
    return lines .. ' ' .. tostring(label.preferredWidth > 0) .. ' ' .. label.text
  )"),
            "2 true Corvane 你好");
  EXPECT_EQ(Run("label.alignment = 42"), "error: case.lua:1: SetAlignment failed: unknown alignment 42");
}

TEST_F(UiGraphicsScripts, ControlsRaiseChangedWithTheirValuesOnlyOnChange) {
  // Turning b on first switches a off through the shared set, hence "a=false" before "b=true".
  // Repeating a value adds no entry, nor does SetValueQuiet. The limit of 3 cuts 'abcd' to "abc"
  // and is heard as one change, and options count from 0, so 2 is 'z'.
  ASSERT_EQ(Run(R"(
    heard = {}
    local function note(what) return function(v) heard[#heard + 1] = what .. '=' .. tostring(v) end end
    local set = Engine.SceneObject('Set'):AddComponent(UI.ToggleSet)
    a = Box('A', UI.Toggle, V(100, 100), V(40, 40))
    b = Box('B', UI.Toggle, V(200, 100), V(40, 40))
    a.group = set
    b.group = set
    a.changed:AddListener(note('a'))
    b.changed:AddListener(note('b'))
    a.isOn = true
    b.isOn = true
    b.isOn = true
    slider = Box('S', UI.Slider, V(360, 500), V(200, 40))
    slider:SetRange(0, 10)
    slider.changed:AddListener(note('s'))
    slider.value = 4
    slider.value = 4
    slider:SetValueQuiet(5)
    field = Box('F', UI.TextField, V(360, 700), V(200, 40))
    field.characterLimit = 3
    field.changed:AddListener(note('f'))
    field.editEnded:AddListener(note('end'))
    field:Type('abcd')
    field:FinishEdit()
    choice = Box('C', UI.Choice, V(360, 800), V(200, 40))
    choice.options = {'x', 'y'}
    choice:AddOption('z')
    choice.changed:AddListener(note('c'))
    choice:Choose(2)
    choice:Choose(2)
    return table.concat(heard, ' ')
  )"),
            "a=true a=false b=true s=4 f=abc end=abc c=2");
  // The 5 shows that the quiet call did store its value, though the list above has no entry for
  // it.
  EXPECT_EQ(Run("return choice.chosenText .. ' ' .. #choice.options .. ' ' .. slider.value"), "z 3 5");
  // Lowering the maximum to 2 pulls the value down from 5 to 2. That is a real change, so
  // listeners hear it, as the next check confirms.
  EXPECT_EQ(Run("slider.max = 2; return slider.value .. ' ' .. slider.min .. ' ' .. tostring(a.on)"),
            "2 0 false");
  EXPECT_EQ(Run("return heard[#heard]"), "s=2");
  // With three options the valid numbers are 0 to 2; anything else is an error naming the object,
  // not a silent clamp.
  EXPECT_EQ(Run("choice:Choose(7)"), "error: case.lua:1: Choose failed for 'C': no option 7");
  EXPECT_EQ(Run("return UI.Submit.Send(field.sceneObject)"), "1");
}

TEST_F(UiGraphicsScripts, GraphicsShowTheirMeshTexturesAndMaterialsAndACameraCanBeCaptured) {
  // Vertices are relative to the centre of the 40 by 20 box: vertex 0 has x = -20 and vertex 1 has
  // y = 10. The texture and material are compared as Lua values, so reading one back must equal
  // the one that was set.
  ASSERT_EQ(Run(R"(
    local tex = Engine.Render.Texture(8, 8)
    img = Box('Img', UI.Image, V(100, 100), V(40, 20))
    img.sprite = Engine.Render.Sprite.Create(tex, 0, 0, 8, 8)
    local x0 = img:GetVertex(0).x
    local p1 = img:GetVertex(1)
    raw = Box('Raw', UI.TextureImage, V(300, 300), V(10, 10))
    raw.texture = tex
    raw:SetUvRect(0, 0, 0.5, 0.5)
    local _, _, w = raw:GetUvRect()
    local mat = Engine.Render.Material('UI/Particles/Hidden')
    raw.material = mat
    return img.vertexCount .. ' ' .. x0 .. ',' .. p1.y .. ' ' .. tostring(img.mainTexture == tex) .. ' ' .. w ..
           ' ' .. tostring(raw.material == mat)
  )"),
            "4 -20,10 true 0.5 true");
  // The orthographic size is half the visible height: 640 for a screen 1280 high makes one world
  // unit one pixel. The 100 by 100 box sits in the middle of the canvas, so (360, 640) is green
  // and (10, 10) is not.
  EXPECT_EQ(Run(R"(
    local eye = Engine.SceneObject('Eye')
    local cam = eye:AddComponent(Engine.Render.Camera)
    cam.orthographic = true
    cam.orthographicSize = 640
    local world = Engine.SceneObject('World')
    local c = world:AddComponent(UI.Canvas)
    c.mode = UI.Canvas.CameraMode
    c.camera = cam
    local o = Engine.SceneObject('Green')
    o.transform:SetParent(c.rect.transform, false)
    local r = o:AddComponent(UI.LayoutRect)
    r.size = V(100, 100)
    o:AddComponent(UI.Image).color = Engine.Color(0, 1, 0, 1)
    local shot = Engine.Render.Capture(cam)
    local mid, corner = shot:GetPixel(360, 640), shot:GetPixel(10, 10)
    return shot.width .. ' ' .. mid.g .. ' ' .. corner.g
  )"),
            "720 1 0");
}

TEST_F(UiGraphicsScripts, AMeshHookEditsEveryRebuildUntilRemovedAndItsMeshExpiresAfterTheCall) {
  // The first GetVertex builds the mesh and runs the hook, which moves vertex 1 from -20 to -15.
  // The second finds the mesh already built, so the count stays at 1.
  EXPECT_EQ(Run(R"(
    img = Box('Img', UI.Image, V(100, 100), V(40, 20))
    calls = 0
    hook = img:AddMeshHook(function(mesh)
      calls = calls + 1
      kept = mesh
      local p = mesh:GetPosition(1)
      mesh:SetPosition(1, Engine.Vector3(p.x + 5, p.y, p.z))
      mesh:SetColor(0, Engine.Color(0, 0, 1, 1))
    end)
    return img:GetVertex(1).x .. ' ' .. img:GetVertex(0).x .. ' ' .. calls
  )"),
            "-15 -20 1");
  // The new colour makes the mesh out of date, and asking for the vertex count rebuilds it, which
  // runs the hook a second time.
  EXPECT_EQ(Run("img.color = Engine.Color(1, 0, 0, 1); return img.vertexCount .. ' ' .. calls"), "4 2");
  EXPECT_EQ(Run("return kept.vertexCount"),
            "error: case.lua:1: the mesh of a mesh hook is only there during the hook's call");
  // Removing the hook also discards the edited mesh: vertex 1 is back at -20 and the count stays
  // at 2.
  EXPECT_EQ(Run("img:RemoveMeshHook(hook); return img:GetVertex(1).x .. ' ' .. calls"), "-20 2");
  // A hook's error reaches whoever asked for the mesh.
  EXPECT_EQ(Run(R"(
    local id = img:AddMeshHook(function(mesh) mesh:GetPosition(99) end)
    return select(2, pcall(function() return img.vertexCount end))
  )"),
            "case.lua:2: vertex 99 outside a mesh of 4 vertices");
}

}  // namespace
