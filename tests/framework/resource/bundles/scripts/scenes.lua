-- Scenes from a bundle, the main camera's CameraScale, and a frame animation played from bundles.
local check = require "test.check"
local manager = Engine.SceneObject.Find("GameManager")
local rm = manager:GetComponent(CorvaneFramework.ResourceManager)
local sm = manager:GetComponent(CorvaneFramework.SceneManager)
rm:InitResources()

local first = sm:GetActiveScene()
local battleCalls, battle = 0, nil
local lobbyCalls, lobby = 0, nil
local stopped = 0
local kite, fire

local function playKite()
  local prefab = rm:LoadPrefab("kite", "Kite/Fire/Fire.prefab")
  check.truthy(prefab ~= nil, "the animated prefab loads")
  fire = Engine.Object.Clone(prefab)
  kite = fire:GetComponent(CorvaneFramework.KiteCreator)
  check.truthy(kite ~= nil, "the clone has its KiteCreator")
  check.eq(kite.AssetGroup, "kite", "with the group it was saved with")
  kite:OnComplete(function() stopped = stopped + 1 end)
  local texture = kite:getResource("f1")
  check.eq(texture and texture.type, "KiteTextures", "textures are looked up beside the animation")
  check.eq(kite:getResource("nope"), nil, "a texture the bundle lacks")
end

local function afterLobby(scene)
  lobbyCalls = lobbyCalls + 1
  lobby = scene
  local camera = Engine.SceneObject.Find("Main Camera")
  check.eq(#camera:GetComponents(CameraScale), 1, "a camera that has its CameraScale gets no second one")
  check.eq(Engine.Object.IsNull(battle), true, "the replaced scene reads as destroyed")
  -- The scene's canvas names the camera of another root, its field a label of its own root.
  local hud = Engine.SceneObject.Find("Hud")
  local canvas = hud and hud:GetComponent(Engine.UI.Canvas)
  check.truthy(canvas and canvas.camera == camera:GetComponent(Engine.Render.Camera), "a reference across roots")
  check.eq(canvas and canvas.sortOrder, 2, "the canvas's settings")
  local field = Engine.SceneObject.Find("Hud/Field")
  local label = Engine.SceneObject.Find("Hud/Field/Label")
  check.truthy(field and label and field:GetComponent(Engine.UI.TextField).view == label:GetComponent(Engine.UI.Text),
    "a reference within the root")
  check.eq(label and label:GetComponent(Engine.UI.Text).text, "ok", "the field shows its text through it")
  playKite()
end

local function afterBattle(scene)
  battleCalls = battleCalls + 1
  battle = scene
  check.eq(scene.name, "Battle", "the function gets the new scene")
  check.eq(Engine.Object.IsNull(first), true, "the start scene was replaced")
  local camera = Engine.SceneObject.Find("Main Camera")
  check.truthy(camera ~= nil, "the scene's camera")
  check.eq(camera and #camera:GetComponents(CameraScale), 1, "the main camera has exactly one CameraScale")
  check.truthy(Engine.SceneObject.Find("Arena/Floor") ~= nil, "the scene's other objects")
  check.truthy(Engine.SceneObject.Find("GameManager") ~= nil, "the manager host survives the switch")
  sm:LoadSceneAsync("Lobby", afterLobby)
end

sm:LoadSceneAsync("Nowhere", function() check.truthy(false, "a scene the engine lacks calls nothing") end)
rm:LoadSceneAsync("s", "Scenes/Battle.scene", function(...)
  check.eq(select("#", ...), 0, "the scene asset's function gets no arguments")
  sm:LoadSceneAsync("Battle", afterBattle)
end)

local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == 120 then
    check.eq(battleCalls, 1, "the Battle function ran once")
    check.eq(lobbyCalls, 1, "the Lobby function ran once")
    check.eq(stopped, 1, "the animation's stop reached the function once")
    rm:UnloadAssetBundleByGroup("s", true, false, 0)
    sm:LoadSceneAsync("Battle", function() check.truthy(false, "a closed bundle's scene is gone") end)
  elseif frames == 125 then
    check.eq(Engine.Object.IsNull(lobby), false, "the active scene stays when its bundle closes")
    check.finish()
  end
end)
