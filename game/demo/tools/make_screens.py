#!/usr/bin/env python3
"""Writes the demo game's screens (the .prefab templates and the table .scene) from the layout below.

The screens are plain JSON trees that the bundles carry; this script keeps their layout readable in one
place (sizes, colours, names the scripts look up). After a change, remake them and commit the result:

    python3 game/demo/tools/make_screens.py

Keys of a component are the script property names of that component; `ref` values are paths of names
from the template's root, resolved once the whole tree is built.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(os.path.dirname(HERE), "assets", "Res")

UI_LAYER = 5
# The UI canvas's reference size: one layout unit is one pixel of the default 1280 x 720 screen.
SCREEN = [1280, 720]

# The palette.
BACKGROUND = [0.06, 0.16, 0.15, 1]
PANEL = [0.10, 0.25, 0.23, 1]
ROW = [0.14, 0.33, 0.30, 1]
GOLD = [0.96, 0.78, 0.30, 1]
LIGHT = [0.95, 0.95, 0.90, 1]
DIM = [0.62, 0.72, 0.68, 1]
DARK = [0.12, 0.12, 0.12, 1]
WARN = [1.0, 0.62, 0.52, 1]
FELT = [0.05, 0.33, 0.20, 1]
FELT_LIGHT = [0.07, 0.40, 0.25, 1]
SLOT = [1, 1, 1, 0.14]

WHITE_SPRITE = {"asset": "Assets/Res/UI/Common/white.png"}
CARD_FACE = {"asset": "Assets/Res/UI/Common/card_face.png"}
CARD_BACK = {"asset": "Assets/Res/UI/Common/Backs/back_1.png"}


def node(name, components=(), children=(), active=True):
    out = {"name": name, "layer": UI_LAYER, "components": list(components)}
    if children:
        out["children"] = list(children)
    if not active:
        out["active"] = False
    return out


def rect(size, pos=(0, 0), anchor=(0.5, 0.5), pivot=None, high=None, pickable=False):
    """A rectangle `size` big whose pivot sits `pos` away from its anchor point."""
    out = {"type": "LayoutRect", "anchorLow": list(anchor), "anchorHigh": list(high or anchor),
           "pivot": list(pivot or anchor), "sizeBeyondAnchors": list(size), "anchoredPosition": list(pos)}
    if pickable:
        out["pickable"] = True
    return out


def stretch(inset=(0, 0), pickable=False):
    """A rectangle over its whole parent, `inset` smaller in width and height."""
    return rect([-inset[0], -inset[1]], (0, 0), (0, 0), (0.5, 0.5), (1, 1), pickable)


def image(color=(1, 1, 1, 1), sprite=None, pickable=False):
    out = {"type": "Image", "sprite": sprite or WHITE_SPRITE, "color": list(color)}
    if pickable:
        out["pickable"] = True
    return out


def text(value, size, color=LIGHT, alignment="MiddleCenter", bold=False, kind="Text"):
    out = {"type": kind, "text": value, "fontSize": size, "color": list(color), "alignment": alignment}
    if bold:
        out["fontStyle"] = "Bold"
    return out


def label(name, value, size, box, pos=(0, 0), anchor=(0.5, 0.5), pivot=None, color=LIGHT,
          alignment="MiddleCenter", bold=False):
    return node(name, [rect(box, pos, anchor, pivot), text(value, size, color, alignment, bold)])


def button(name, caption, box, pos, color=GOLD, size=30):
    return node(name, [rect(box, pos, pickable=True), image(color, pickable=True), {"type": "Button"}],
                [node("Label", [stretch(), text(caption, size, DARK, bold=True)])])


def screen_rect(pickable=False):
    """A screen's root: the reference screen's size, not stretched over the canvas, so the template's own
    layout (built before it has a parent) is already the one it shows once cloned onto the canvas."""
    return rect(SCREEN, pickable=pickable)


def login():
    return node("LoginScreen", [screen_rect(), image(BACKGROUND)], [
        node("Logo", [rect([128, 96], [0, 225]), image(sprite={"asset": "Assets/Res/UI/Login/logo.png"})]),
        label("Title", "High Card", 60, [800, 76], [0, 135], color=GOLD, bold=True),
        label("Welcome", "", 24, [900, 36], [0, 85], color=DIM),
        label("NameLabel", "Your name", 22, [400, 34], [0, 30], alignment="MiddleLeft"),
        node("NameField", [rect([400, 64], [0, -20], pickable=True), image([0.96, 0.96, 0.92, 1], pickable=True),
                           {"type": "TextField", "view": {"ref": "NameField/Text"}, "characterLimit": 16}], [
            node("Hint", [stretch([32, 0]), text("tap to type", 26, [0.55, 0.55, 0.55, 1], "MiddleLeft")]),
            node("Text", [stretch([32, 0]), text("", 30, DARK, "MiddleLeft")]),
        ]),
        button("LoginButton", "Log in", [260, 70], [0, -125]),
        label("Status", "", 22, [1000, 36], [0, -205], color=WARN),
        label("Footer", "a Corvane demo: one duel, five cards, five rounds", 18, [1000, 30], [0, 24],
              anchor=(0.5, 0), color=DIM),
    ])


def lobby():
    list_box = [540, 452]
    return node("LobbyScreen", [screen_rect(), image(BACKGROUND)], [
        node("Header", [rect([0, 72], [0, 0], (0, 1), (0.5, 1), (1, 1)), image(PANEL)], [
            label("Welcome", "Welcome", 30, [760, 50], [30, 0], (0, 0.5), (0, 0.5), alignment="MiddleLeft", bold=True),
            label("Version", "", 22, [320, 40], [-30, 0], (1, 0.5), (1, 0.5), color=GOLD, alignment="MiddleRight"),
        ]),
        node("RoomsPanel", [rect([560, 524], [30, -20], (0, 0.5), (0, 0.5)), image(PANEL)], [
            label("Title", "Rooms", 26, [520, 44], [20, -10], (0, 1), (0, 1), color=GOLD, alignment="MiddleLeft"),
            node("List", [rect(list_box, [0, -62], (0.5, 1), (0.5, 1), pickable=True), {"type": "EmptyGraphic"},
                          {"type": "ClipRect"},
                          {"type": "Scroller", "content": {"ref": "RoomsPanel/List/Viewport/Content"},
                           "viewport": {"ref": "RoomsPanel/List/Viewport"}, "horizontal": False, "vertical": True,
                           "movement": "Clamped"}], [
                node("Viewport", [rect([0, 0], [0, 0], (0, 0), (0, 1), (1, 1))], [
                    node("Content", [rect(list_box, [0, 0], (0, 1), (0, 1))]),
                ]),
            ]),
            node("RowTemplate", [rect([528, 84], pickable=True), image(ROW, pickable=True), {"type": "Button"}], [
                node("Avatar", [rect([64, 64], [12, 0], (0, 0.5), (0, 0.5)), image([1, 1, 1, 1])]),
                label("Name", "", 26, [300, 40], [92, 13], (0, 0.5), (0, 0.5), alignment="MiddleLeft", bold=True),
                label("Players", "", 18, [300, 28], [92, -20], (0, 0.5), (0, 0.5), color=DIM, alignment="MiddleLeft"),
                node("Join", [rect([104, 46], [-14, 0], (1, 0.5), (1, 0.5)), image(GOLD)], [
                    node("Label", [stretch(), text("Join", 22, DARK, bold=True)]),
                ]),
            ], active=False),
        ]),
        node("BacksPanel", [rect([260, 380], [620, 52], (0, 0.5), (0, 0.5)), image(PANEL)], [
            label("Title", "Card back", 24, [240, 40], [0, -10], (0.5, 1), (0.5, 1), color=GOLD),
            node("Pages", [rect([120, 170], [0, 10], pickable=True), {"type": "EmptyGraphic"}, {"type": "ClipRect"},
                           {"type": "Scroller", "content": {"ref": "BacksPanel/Pages/Viewport/Content"},
                            "viewport": {"ref": "BacksPanel/Pages/Viewport"}, "horizontal": True, "vertical": False}], [
                node("Viewport", [rect([0, 0], [0, 0], (0, 0), (0, 1), (1, 1))], [
                    node("Content", [rect([120, 170], [0, 0], (0, 1), (0, 1))]),
                ]),
            ]),
            node("PageTemplate", [rect([120, 170]), image(sprite=CARD_BACK)], active=False),
            label("Chosen", "", 20, [240, 30], [0, 52], (0.5, 0), (0.5, 0), color=LIGHT),
            label("Hint", "swipe to choose", 18, [240, 28], [0, 18], (0.5, 0), (0.5, 0), color=DIM),
        ]),
        node("NewsPanel", [rect([350, 380], [900, 52], (0, 0.5), (0, 0.5)), image(PANEL)], [
            label("Title", "News", 24, [320, 40], [15, -10], (0, 1), (0, 1), color=GOLD, alignment="MiddleLeft"),
            node("Body", [rect([320, 300], [15, -58], (0, 1), (0, 1)),
                          {"type": "RichText", "fontSize": 20, "lineSpace": 28, "color": LIGHT}]),
        ]),
        node("ChatPanel", [rect([630, 96], [620, 24], (0, 0), (0, 0)), image(PANEL)], [
            label("Title", "Chat", 18, [200, 26], [15, -6], (0, 1), (0, 1), color=GOLD, alignment="MiddleLeft"),
            node("Line", [rect([600, 48], [15, 10], (0, 0), (0, 0), pickable=True),
                          dict(text("", 24, LIGHT, "MiddleLeft", kind="LinkImageText"), resGroup="lobby")]),
        ]),
        label("Hint", "tap a room to sit down", 20, [560, 30], [30, 22], (0, 0), (0, 0), color=DIM,
              alignment="MiddleLeft"),
    ])


def card():
    """One card of the player's hand: the face with its rank and suit, the back over it until it flips."""
    return node("Card", [rect([120, 170], pickable=True), image(sprite=CARD_FACE, pickable=True),
                         {"type": "LongPressButton"}], [
        label("Rank", "", 34, [60, 42], [10, -6], (0, 1), (0, 1), color=DARK, alignment="UpperLeft", bold=True),
        label("Corner", "", 26, [60, 34], [12, -46], (0, 1), (0, 1), color=DARK, alignment="UpperLeft"),
        label("Suit", "", 72, [110, 90], [0, -10], color=DARK),
        node("Back", [stretch(), image(sprite=CARD_BACK)]),
    ])


def result():
    return node("ResultScreen", [screen_rect(pickable=True), image(BACKGROUND, pickable=True)], [
        node("Panel", [rect([960, 600]), image(PANEL)], [
            label("Title", "", 60, [900, 80], [0, -30], (0.5, 1), (0.5, 1), color=GOLD, bold=True),
            label("Names", "You          House", 26, [500, 36], [-190, 150], color=DIM),
            label("Score", "", 96, [500, 120], [-190, 60], color=LIGHT, bold=True),
            label("Rounds", "", 22, [500, 120], [-190, -100], color=LIGHT, alignment="UpperCenter"),
            node("QrFrame", [rect([240, 240], [250, 10]), image([1, 1, 1, 1])], [
                node("QR", [rect([224, 224]), {"type": "TextureImage", "color": [1, 1, 1, 1]}]),
            ]),
            label("ShareLabel", "scan to share this duel", 20, [360, 30], [250, -140], color=DIM),
            label("Link", "", 18, [420, 30], [250, -172], color=LIGHT),
            label("Saved", "", 16, [900, 26], [0, 16], (0.5, 0), (0.5, 0), color=DIM),
        ]),
    ])


def table_scene():
    backs = [node("Back%d" % (i + 1), [rect([120, 170], [(i - 2) * 140, 0]), image(sprite=CARD_BACK)])
             for i in range(5)]
    canvas = node("TableCanvas", [{"type": "ScreenFit", "mode": "ScaleWithScreen", "referenceSize": [1280, 720]},
                                  {"type": "Canvas", "sortOrder": -1}], [
        node("Felt", [stretch(), image(FELT)]),
        node("TableTop", [rect([1220, 660]), image(FELT_LIGHT)]),
        label("HouseLabel", "The house", 22, [300, 30], [0, -8], (0.5, 1), (0.5, 1), color=DIM),
        node("OpponentHand", [rect([700, 170], [0, -40], (0.5, 1), (0.5, 1))], backs),
        node("TheirSlot", [rect([124, 174], [-80, 6]), image(SLOT)]),
        node("MySlot", [rect([124, 174], [80, 6]), image(SLOT)]),
        node("ScoreBox", [rect([300, 150], [-440, 6])], [
            label("Names", "You : House", 22, [300, 30], [0, 50], color=DIM),
            label("Score", "0 : 0", 64, [300, 80], [0, -4], color=GOLD, bold=True),
            label("Round", "round 1 of 5", 20, [300, 30], [0, -56], color=DIM),
        ]),
        node("RoundText", [rect([360, 150], [430, 6]), text("", 26, LIGHT, "MiddleCenter", kind="LinkImageText")]),
        node("MyHand", [rect([700, 170], [0, 40], (0.5, 0), (0.5, 0))]),
        label("Hint", "tap a card to play it, hold it to read it", 18, [600, 26], [0, 14], (0.5, 0), (0.5, 0),
              color=DIM),
        node("Glow", [rect([160, 160], [80, 6]), image([1, 1, 1, 1], {"asset": "Assets/Res/UI/Table/Glow/glow_1.png"}),
                      {"type": "SpriteAnimation", "FPS": 16, "Loop": False, "AutoPlay": False}], active=False),
        node("Details", [rect([440, 200], [0, 6]), image([0.02, 0.08, 0.07, 0.92])], [
            label("Text", "", 26, [400, 170], [0, 0], color=LIGHT),
        ], active=False),
    ])
    camera = {"name": "Main Camera", "tag": "MainCamera",
              "components": [{"type": "Camera", "orthographic": True, "orthographicSize": 3.6}]}
    return {"objects": [camera, canvas]}


def write(rel, tree):
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(tree, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    write("UI/Login/Login.prefab", login())
    write("UI/Lobby/Lobby.prefab", lobby())
    write("UI/Table/Card.prefab", card())
    write("UI/Result/Result.prefab", result())
    write("Scenes/Table.scene", table_scene())


if __name__ == "__main__":
    main()
