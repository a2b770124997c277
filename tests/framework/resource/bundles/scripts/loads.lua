-- Loads by group from bundles built by corvane-pack, as a game's scripts make them.
local check = require "test.check"
local rm = Engine.SceneObject.Find("GameManager"):GetComponent(CorvaneFramework.ResourceManager)

-- Every member scripts call by name.
for _, name in ipairs({ "Initialize", "InitResources", "SetAsyncPriority", "SetAsyncUploadBufferSize",
  "SetAsyncUploadTimeSlice", "CalcAssetsSize", "LoadPrefab", "LoadSprite", "LoadAllAsset", "LoadAtlasAsset",
  "LoadGlyphSettings", "LoadGlyphSpriteAsset", "GetSpriteFromAtlas", "LoadTexture", "LoadAudioClip", "LoadVideoClip",
  "LoadMaterial", "LoadShader", "LoadScene", "LoadKiteAnimationAsset", "LoadKiteTexturesResourceInternal", "LoadText",
  "LoadSkeletonDataAsset", "LoadSVC", "LoadTextAsset", "LoadPrefabAsync", "LoadSpriteAsync", "LoadTextureAsync",
  "LoadMaterialAsync", "LoadShaderAsync", "LoadSceneAsync", "LoadSkeletonDataAssetAsync", "LoadTextAssetAsync",
  "LoadSVCAsync", "LoadAudioClipAsync", "UnloadAssetBundleByGroup", "UnloadAssetBundle", "UnloadUnusedAssets",
  "GetABName" }) do
  check.eq(type(rm[name]), "function", "ResourceManager." .. name)
end
local request = CorvaneFramework.LoadAssetRequest()
request.m_AssetName = "UI/x.prefab"
request.totalSize = 12
check.eq(request.AssetName, "UI/x.prefab", "a request's AssetName")
check.eq(request.TotalSize, 12, "a request's TotalSize")
check.eq(request:GetLoadedSize(), 0, "a request's loaded size")
check.raises(function() request.TotalSize = 3 end, "TotalSize", "TotalSize is read-only")
rm:SetAsyncPriority(1)
rm:SetAsyncPriority(5)
check.eq(Engine.Assets.backgroundPriority, 1, "a priority out of range changes nothing")
rm:SetAsyncUploadBufferSize(16)
check.eq(Engine.Assets.uploadBufferSize, 16, "the upload buffer setting is stored")
check.eq(Engine.Assets.mipmapStreaming, true, "start-up turned mipmap streaming on")
rm.MaxAsyncUnloadNum = 4

check.eq(rm:LoadTextAsset("g", "Data/hello.txt"), nil, "nothing loads before the manifest is read")
rm:InitResources()
check.eq(rm:GetABName("UI/Login/Panel.prefab"), "ui/login.bundle", "GetABName")
check.eq(rm:GetABName("Nope/x.prefab"), nil, "GetABName of an unknown asset")
check.eq(rm.MaxAsyncLoadNum, 4, "async load limit")

local hello = rm:LoadTextAsset("g", "Data/hello.txt")
check.eq(hello and hello.text, "hello\n", "a text asset's text")
check.eq(hello and hello.bytes, "hello\n", "a text asset's bytes")
check.eq(rm:LoadTextAsset("g", "Data/none.txt"), nil, "an asset not in the manifest")
check.eq(rm:LoadTexture("g", "Data/hello.txt"), nil, "an asset of another type")
local one = rm:CalcAssetsSize({ "Data/hello.txt" })
check.truthy(one > 0, "sizes of a bundle")
check.eq(rm:CalcAssetsSize({ "Data/hello.txt", "Data/config.json", "Nope/x" }), 2 * one, "each asset counts its bundle")

local calls = {}
rm:LoadPrefabAsync("g", "Nope/x.prefab", function(asset, name) calls[#calls + 1] = { asset, name } end)
check.eq(#calls, 1, "a miss calls back before LoadPrefabAsync returns")
check.eq(calls[1] and calls[1][1], nil, "with no asset")
check.eq(calls[1] and calls[1][2], "Nope/x.prefab", "and the asset's name")

-- Typed loads of every kind the packer makes.
local sprite = rm:GetSpriteFromAtlas("ui", "UI/Common/icons.png", "right")
check.eq(sprite and sprite.name, "right", "a sprite of an atlas by name")
check.eq(sprite and sprite.width, 4, "its rectangle")
check.eq(rm:GetSpriteFromAtlas("ui", "UI/Common/icons.png", "middle"), nil, "a name the atlas lacks")
local tex = rm:LoadTexture("ui", "UI/Common/plain.png")
check.eq(tex and tex.width, 2, "a texture")
check.eq(rm:LoadSprite("ui", "UI/Common/plain.png").name, "plain", "a texture's whole sprite")
local all = rm:LoadAllAsset("ui", "UI/Common/plain.png")
check.eq(all and #all, 5, "every asset of the bundle: two textures, a whole sprite and two atlas sprites")
local mat = rm:LoadMaterial("misc", "Misc/mat.mat")
check.eq(mat and mat.shader, "UI/Default", "a material's shader")
check.eq(mat and mat:GetFloat("_Alpha"), 0.5, "a material's float")
check.eq(rm:LoadShader("misc", "Misc/ui.shader").name, "UI/Default", "a shader's pass name")
check.eq(rm:LoadSVC("misc", "Misc/all.shadervariants").shaders[1], "UI/Default", "a variant collection")
check.eq(rm:LoadVideoClip("misc", "Misc/intro.video").length, 3.5, "a video clip")
check.eq(rm:LoadSkeletonDataAsset("misc", "Misc/hero.asset").type, "SkeletonData", "skeleton data")
check.eq(rm:LoadGlyphSettings("misc", "Misc/font.asset").type, "GlyphSettings", "glyph settings")
check.eq(rm:LoadGlyphSpriteAsset("misc", "Misc/glyphs.asset").type, "GlyphSpriteAsset", "glyph sprites")
check.eq(rm:LoadSkeletonDataAsset("misc", "Misc/font.asset"), nil, "a record of another type")

-- A template: dormant, found by nobody, destroyed with its bundle.
local prefab = rm:LoadPrefab("g", "UI/Login/Panel.prefab")
check.truthy(prefab ~= nil, "the prefab loads")
check.eq(Engine.SceneObject.Find("Panel"), nil, "a template is not found by Find")
local panel = Engine.Object.Clone(prefab)
check.eq(panel.name, "Panel", "a clone of the template")
check.eq(panel.layer, 5, "keeps its settings")
check.eq(panel.transform.childCount, 2, "and its children")
check.truthy(Engine.SceneObject.Find("Panel") ~= nil, "the clone is in the scene")
local audio = rm:LoadAudioClip("g", "Sound/click.wav")
check.near(audio and audio.length, 0.5, 0.001, "the prefab's sound is open with it")
rm:UnloadAssetBundleByGroup("g", true, false, 0)
check.eq(Engine.Object.IsNull(prefab), true, "the template is destroyed right after an immediate release")
check.eq(Engine.Object.IsNull(hello), true, "so is the text asset of the group")
check.eq(Engine.Object.IsNull(panel), false, "the clone is the scene's")

-- A dependency cycle: both open once, one warning.
local a = rm:LoadTextAsset("c", "Cycle/A/a.txt")
check.eq(a and a.text, "a\n", "a bundle of a cycle loads")
check.eq(rm:LoadTextAsset("c", "Cycle/B/b.txt").text, "b\n", "and its partner")
rm:UnloadAssetBundleByGroup("c", true, false, 0)
check.eq(Engine.Object.IsNull(a), true, "a released cycle closes")

-- Delayed release: alive at 4.9 s, gone by 5.1 s.
local delayed = rm:LoadTextAsset("d", "Data/hello.txt")
rm:UnloadAssetBundleByGroup("d")
local released = Engine.Time.now

-- Six bundles released at once: four close in one manager update, the other two in the next.
local six = {}
for i = 1, 6 do six[i] = rm:LoadTextAsset("six", "Six/" .. i .. ".txt") end
rm:UnloadAssetBundleByGroup("six", true, true, 0)
local seen = {}

-- An asynchronous load reaches its function with the asset and its name.
local asyncResult
rm:LoadTextAssetAsync("async", "UI/Login/notes.txt", function(asset, name) asyncResult = { asset, name } end)
local sceneCalls
rm:LoadSceneAsync("s", "Scenes/Battle.scene", function(...) sceneCalls = select("#", ...) end)

local checkedEarly, checkedLate = false, false
FrameEvents.Update:Add(function()
  local closed = 0
  for i = 1, 6 do if Engine.Object.IsNull(six[i]) then closed = closed + 1 end end
  if closed > 0 and seen[#seen] ~= closed then seen[#seen + 1] = closed end
  local elapsed = Engine.Time.now - released
  if not checkedEarly and elapsed >= 4.9 then
    checkedEarly = true
    check.eq(Engine.Object.IsNull(delayed), false, "a delayed release keeps the bundle at 4.9 s")
  end
  if not checkedLate and elapsed >= 5.1 then
    checkedLate = true
    check.eq(Engine.Object.IsNull(delayed), true, "and has closed it by 5.1 s")
    check.eq(table.concat(seen, ","), "4,6", "six releases close four, then all six")
    check.eq(asyncResult and asyncResult[1] and asyncResult[1].text, "login notes\n", "an async load's asset")
    check.eq(asyncResult and asyncResult[2], "UI/Login/notes.txt", "and its name")
    check.eq(sceneCalls, 0, "a scene asset's function gets no arguments")
    check.finish()
  end
end)
