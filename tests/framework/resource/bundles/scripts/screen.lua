-- A whole screen from a bundle: the prefab's components with their settings, references between its
-- objects resolved in each of two clones, a click through the input reaching the script's listener, and
-- a prefab of bad settings that still builds everything else. The test photographs frame 30.
local check = require "test.check"
local V = Engine.Vector2
local manager = Engine.SceneObject.Find("GameManager")
local rm = manager:GetComponent(CorvaneFramework.ResourceManager)
rm:InitResources()
local canvas = Engine.SceneObject.FindWithTag("UICanvas"):GetComponent(Engine.UI.Canvas)

local function part(root, path, type)
  local t = root.transform:Find(path)
  check.truthy(t ~= nil, root.name .. "/" .. path .. " is there")
  return t and t.sceneObject:GetComponent(type)
end

local prefab = rm:LoadPrefab("screen", "UI/Screen/Screen.prefab")
check.truthy(prefab ~= nil, "the screen's prefab loads")
local one = Engine.Object.Clone(prefab, canvas.rect.transform)
local two = Engine.Object.Clone(prefab, canvas.rect.transform)
two:GetComponent(Engine.UI.LayoutRect).anchoredPosition = V(600, 0)

local panel = part(one, "Panel", Engine.UI.Image)
check.truthy(panel and panel.sprite ~= nil, "the panel's sprite comes from the bundle")
check.near(panel and panel.color.r, 0.5, 1e-6, "the panel's colour")
local title = part(one, "Panel/Title", Engine.UI.Text)
check.eq(title and title.text, "Hello", "the title's text")
check.eq(title and title.fontSize, 28, "its size")
check.eq(title and title.alignment, Engine.UI.Text.MiddleCenter, "its alignment, saved by name")
check.eq(title and title.fontStyle, Engine.UI.Text.Bold, "its style, saved by name")

local clicks = { 0, 0 }
local buttons, backgrounds, fields, labels = {}, {}, {}, {}
for i, root in ipairs({ one, two }) do
  buttons[i] = part(root, "Panel/OkButton", Engine.UI.Button)
  backgrounds[i] = part(root, "Panel/OkButton/Background", Engine.UI.Image)
  fields[i] = part(root, "Panel/Name", Engine.UI.TextField)
  labels[i] = part(root, "Panel/Name/Label", Engine.UI.Text)
  buttons[i].clicked:AddListener(function() clicks[i] = clicks[i] + 1 end)
end
check.truthy(buttons[1].target == backgrounds[1], "the button targets the graphic of a child built after it")
check.eq(backgrounds[1].pickable, true, "its target is made pickable (saved as not)")
check.truthy(buttons[2].target == backgrounds[2], "the second clone's button targets its own background")
check.truthy(fields[1].view == labels[1] and fields[2].view == labels[2], "each field shows through its own label")
check.eq(fields[1].characterLimit, 12, "the field's limit")
check.eq(fields[1].text, "Alice", "the field's text")
check.eq(labels[1].text, "Alice", "shown by its view")

-- Every object of the bad prefab is built, with its good settings, whatever its bad one was.
local bad = Engine.Object.Clone(rm:LoadPrefab("screen", "UI/Screen/Bad.prefab"), canvas.rect.transform)
check.truthy(bad:GetComponent(Engine.UI.LayoutRect) ~= nil, "an unknown type leaves the object's other components")
check.eq(part(bad, "UnknownKey", Engine.UI.Image).color.b, 1, "an unknown key leaves the known ones")
local wrong = part(bad, "WrongType", Engine.UI.Text)
check.eq(wrong.text, "still here", "a value of the wrong type leaves the other keys")
check.near(part(bad, "BadColour", Engine.UI.Image).alpha, 0.5, 1e-6, "a colour of two numbers is skipped")
check.eq(part(bad, "BadEnum", Engine.UI.Text).text, "enum", "an unknown enum name is skipped")
local missing = part(bad, "MissingRef", Engine.UI.Button)
check.eq(missing.target, nil, "a reference to a missing path sets nothing")
check.eq(missing.interactable, false, "and the rest is applied")
local kind = part(bad, "WrongKind", Engine.UI.TextField)
check.truthy(kind.view == nil and kind.text == "kept", "a reference to an object without the component")
check.eq(part(bad, "NotARef", Engine.UI.TextField).characterLimit, 4, "a reference that is not one")
local refused = part(bad, "Refused", Engine.UI.TextField)
check.truthy(refused.characterLimit == 0 and refused.text == "refused limit", "a value the setter refuses")
local noAsset = part(bad, "MissingAsset", Engine.UI.Image)
check.truthy(noAsset.sprite == nil and noAsset.color.g == 1, "an asset the bundles do not hold as a sprite")
bad:SetActive(false)

-- The framework's widgets with plain-value settings.
local widgets = Engine.Object.Clone(rm:LoadPrefab("screen", "UI/Screen/Widgets.prefab"), canvas.rect.transform)
local chat = part(widgets, "Chat", LinkImageText)
check.truthy(chat and chat.fontSize == 26 and chat.alignment == Engine.UI.Text.MiddleLeft, "the chat line's text settings")
check.truthy(chat and chat.resGroup == "lobby" and chat.doTextSpeed == 12, "and its own")
check.truthy(chat and chat.imageOffset.x == 2 and chat.imageOffset.y == -3, "its image offset")
local anim = part(widgets, "Card", CorvaneFramework.SpriteAnimation)
check.truthy(anim and anim.FPS == 12 and anim.Loop and not anim.AutoPlay, "the card's animation settings")
check.eq(anim and anim.FrameCount, 2, "its frames from the bundle")
check.truthy(part(widgets, "Card", CorvaneFramework.LongPressButton) ~= nil, "the card's long press")
check.truthy(part(widgets, "Avatar", CorvaneFramework.WebImage) ~= nil, "the avatar's web image")
widgets:SetActive(false)

-- Panels: the first at x 140..540, y 210..510 (y up) on the 1280x720 screen, the second 600 to the right;
-- each button at x 240..440, y 230..290 of its panel.
-- A tap presses on its frame and releases on the next; the checks run before the frame's tap.
local taps = { [3] = V(340, 260), [6] = V(940, 260), [9] = V(340, 380) }
local checks = {
  [3] = function()
    local hit = Engine.UI.EventSystem.HitTest(V(340, 260))
    check.truthy(hit == backgrounds[1].sceneObject, "a press on the button lands on its target")
  end,
  [6] = function()
    check.eq(clicks[1], 1, "the click calls the first clone's listener")
    check.eq(clicks[2], 0, "and not the second's")
  end,
  [9] = function()
    check.eq(clicks[2], 1, "a click on the second clone's button calls its listener")
    check.eq(clicks[1], 1, "only")
  end,
  [12] = function() check.eq(fields[1].isEditing, true, "a click on the field's label begins editing the field") end,
  [40] = check.finish,
}
local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if checks[frames] then checks[frames]() end
  if taps[frames] then Engine.Input.PointerDown(taps[frames]) end
  if taps[frames - 1] then Engine.Input.PointerUp(taps[frames - 1]) end
end)
