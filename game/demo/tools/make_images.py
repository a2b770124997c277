#!/usr/bin/env python3
"""Draws the demo game's small pictures (card faces and backs, the flip glow, the emoji sheet, the logo and
the avatars the HTTP server hands out) and writes them as PNG files.

Only the standard library is used (zlib and struct), so the pictures can be remade on any machine:

    python3 game/demo/tools/make_images.py

The output is deterministic: the same script always writes the same bytes, and the files are committed.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.dirname(HERE)
RES = os.path.join(DEMO, "assets", "Res")
WEB = os.path.join(DEMO, "web")


def png(width, height, pixel):
    """PNG bytes of a width x height RGBA picture; pixel(x, y) gives (r, g, b, a) with y = 0 at the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows.extend((clamp(r), clamp(g), clamp(b), clamp(a)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(round(v))))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def rounded(x, y, w, h, radius):
    """Coverage (0..1) of pixel (x, y) by a w x h rectangle with rounded corners."""
    cx = min(max(x + 0.5, radius), w - radius)
    cy = min(max(y + 0.5, radius), h - radius)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    return max(0.0, min(1.0, radius - d + 0.5))


def card(w, h, inner):
    """A card: rounded white border of 6 pixels around inner(x, y) (a colour), transparent corners."""
    def pixel(x, y):
        cover = rounded(x, y, w, h, 10)
        if cover <= 0:
            return (0, 0, 0, 0)
        border = 6
        if x < border or y < border or x >= w - border or y >= h - border:
            colour = (250, 250, 246, 255)
        else:
            colour = inner(x - border, y - border)
        edge = rounded(x, y, w, h, 10) if cover < 1 else 1
        if cover >= 1 and (x == 0 or y == 0 or x == w - 1 or y == h - 1):
            colour = (150, 150, 150, 255)
        return colour[:3] + (colour[3] * edge,)
    return pixel


CARD_W, CARD_H = 120, 170


def face(x, y):
    return (252, 252, 248, 255)


def back_lattice(x, y):
    on = ((x + y) // 9) % 2 == ((x - y) // 9) % 2
    return (170, 30, 40, 255) if on else (205, 60, 60, 255)


def back_stripes(x, y):
    return (30, 60, 150, 255) if ((x + 2 * y) // 7) % 2 else (60, 100, 200, 255)


def back_dots(x, y):
    dx, dy = (x % 14) - 7, (y % 14) - 7
    return (240, 200, 80, 255) if dx * dx + dy * dy < 12 else (20, 110, 70, 255)


def glow(frame):
    """Frame `frame` (0..3) of the flip glow: a gold ring that grows and fades."""
    size = 96
    radius = 14 + frame * 10
    strength = 1.0 - frame * 0.22

    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
        ring = max(0.0, 1.0 - abs(d - radius) / 6.0)
        rays = max(0.0, math.cos(8 * math.atan2(y - size / 2, x - size / 2))) * max(0.0, 1 - d / (radius + 12))
        a = min(1.0, ring + rays * 0.6) * strength
        return (255, 215, 90, 255 * a)
    return size, size, pixel


def emoji(x, y):
    """A 2 x 2 sheet of 32-pixel smiling faces: frames 0..3 blink and smile wider."""
    cell = 32
    frame = (y // cell) * 2 + (x // cell)
    cx, cy = x % cell + 0.5, y % cell + 0.5
    d = math.hypot(cx - 16, cy - 16)
    if d > 15:
        return (0, 0, 0, 0)
    colour = (250, 205, 50, 255) if d < 14 else (190, 130, 20, 255)
    eye_open = frame != 2
    for ex in (11, 21):
        if eye_open and math.hypot(cx - ex, cy - 12) < 2.4:
            colour = (60, 40, 20, 255)
        if not eye_open and abs(cy - 12) < 1 and abs(cx - ex) < 3:
            colour = (60, 40, 20, 255)
    smile = 6 + frame
    if 18 < cy < 18 + smile / 2 + 2 and abs(math.hypot(cx - 16, cy - 14) - smile) < 1.3:
        colour = (140, 40, 30, 255)
    return colour


def logo(x, y):
    """Three fanned cards on a transparent ground, 128 x 96."""
    colour = (0, 0, 0, 0)
    for k, (angle, tint) in enumerate(((-0.35, (205, 60, 60)), (0.0, (250, 250, 246)), (0.35, (60, 100, 200)))):
        px, py = x + 0.5 - 64, y + 0.5 - 84
        c, s = math.cos(angle), math.sin(angle)
        u, v = c * px + s * py, -s * px + c * py
        if -22 <= u <= 22 and -70 <= v <= -6:
            edge = u < -20 or u > 20 or v < -68 or v > -8
            colour = (120, 120, 120, 255) if edge else tint + (255,)
            if k == 1 and math.hypot(u, v + 40) < 10:
                colour = (30, 30, 30, 255)
    return colour


AVATAR_TINTS = [(46, 160, 120), (200, 90, 60), (90, 110, 210), (190, 150, 40), (150, 70, 170)]


def avatar(index):
    tint = AVATAR_TINTS[index]

    def pixel(x, y):
        d = math.hypot(x + 0.5 - 32, y + 0.5 - 32)
        if d > 31:
            return (0, 0, 0, 0)
        colour = tint + (255,)
        # A head and shoulders in a lighter shade.
        light = tuple(min(255, c + 80) for c in tint) + (255,)
        if math.hypot(x + 0.5 - 32, y + 0.5 - 24) < 11 or (y > 38 and math.hypot(x + 0.5 - 32, y - 62) < 22):
            colour = light
        if d > 29:
            colour = (240, 240, 240, 255)
        return colour
    return pixel


def main():
    common = os.path.join(RES, "UI", "Common")
    write(os.path.join(common, "white.png"), png(8, 8, lambda x, y: (255, 255, 255, 255)))
    write(os.path.join(common, "card_face.png"), png(CARD_W, CARD_H, card(CARD_W, CARD_H, face)))
    for n, inner in enumerate((back_lattice, back_stripes, back_dots), start=1):
        write(os.path.join(common, "Backs", "back_%d.png" % n), png(CARD_W, CARD_H, card(CARD_W, CARD_H, inner)))
    write(os.path.join(common, "Emoji_smile.png"), png(64, 64, emoji))
    write(os.path.join(RES, "UI", "Login", "logo.png"), png(128, 96, logo))
    for frame in range(4):
        w, h, pixel = glow(frame)
        write(os.path.join(RES, "UI", "Table", "Glow", "glow_%d.png" % (frame + 1)), png(w, h, pixel))
    for index in range(len(AVATAR_TINTS)):
        write(os.path.join(WEB, "avatars", "%d.png" % (index + 1)), png(64, 64, avatar(index)))


if __name__ == "__main__":
    main()
