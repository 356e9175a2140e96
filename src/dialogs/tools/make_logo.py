#!/usr/bin/env python3
"""Draws the About dialog's 64x64 logo and writes it as XPM C source.

A green tuning fork stands under an arc of LEDs that runs from orange at the
ends to green in the middle; an orange needle between the tines points at the
centre LED, the "in tune" position. Shapes are sampled 4x4 per pixel so the
edges are smooth, then the colours are reduced to what fits one printable
character per pixel. XPM has no partial transparency, so a pixel is either
opaque (at least half covered) or the transparent "None".

Usage: make_logo.py > ../quintavo_logo.xpm
"""
import math
import sys

SIZE = 64
SUB = 4
MAX_COLOURS = 87

GREEN_DARK = (18, 92, 40)
GREEN = (46, 168, 72)
GREEN_LIGHT = (150, 232, 150)
ORANGE_DARK = (176, 74, 8)
ORANGE = (246, 136, 24)
ORANGE_LIGHT = (255, 206, 120)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def in_round_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def metal(x, left, right, dark, mid, light):
    """Cylindrical shading: a highlight a third of the way across."""
    t = (x - left) / max(right - left, 1e-6)
    if t < 0.33:
        return mix(mid, light, t / 0.33)
    return mix(light, dark, (t - 0.33) / 0.67)


# Arc of LEDs centred on the fork's bend.
ARC_CX, ARC_CY, ARC_R = 32.0, 45.0, 34.0
LEDS = []
for i in range(9):
    angle = math.radians(146 - i * 14.0)
    LEDS.append((ARC_CX + ARC_R * math.cos(angle), ARC_CY - ARC_R * math.sin(angle), abs(i - 4)))


def led_colour(distance_from_centre, dx, dy, r):
    base = {0: GREEN, 1: mix(GREEN, ORANGE, 0.45)}.get(distance_from_centre, ORANGE)
    dark = {0: GREEN_DARK}.get(distance_from_centre, ORANGE_DARK)
    light = {0: GREEN_LIGHT}.get(distance_from_centre, ORANGE_LIGHT)
    # Light comes from the upper left.
    d = math.hypot(dx + r * 0.35, dy + r * 0.35) / (r * 1.35)
    return mix(light, base, d * 1.6) if d < 0.62 else mix(base, dark, (d - 0.62) / 0.38)


def sample(x, y):
    """Colour of the scene at (x, y), or None where it is transparent."""
    # Needle: a tapered line from the pivot up to the centre LED, drawn
    # first so the fork's bend covers its root.
    px, py = 32.0, 44.0
    tx, ty = LEDS[4][0], LEDS[4][1] + 4.0
    length = math.hypot(tx - px, ty - py)
    ux, uy = (tx - px) / length, (ty - py) / length
    along = (x - px) * ux + (y - py) * uy
    across = abs((x - px) * -uy + (y - py) * ux)
    if 0.0 <= along <= length and across <= 1.6 - 1.0 * along / length:
        return mix(ORANGE_LIGHT, ORANGE, along / length) if across < 0.6 else ORANGE

    for lx, ly, dist in LEDS:
        r = 3.1
        if (x - lx) ** 2 + (y - ly) ** 2 <= r * r:
            return led_colour(dist, x - lx, y - ly, r)

    # Tines: two bars joined by a U-shaped bend.
    bend_cx, bend_cy, outer, inner = 32.0, 42.0, 10.0, 5.0
    for left in (22.0, 37.0):
        if left <= x <= left + 5.0 and 21.0 <= y <= bend_cy:
            if y < 22.5 and not in_round_rect(x, y, left, 21.0, left + 5.0, 27.0, 2.0):
                continue
            return metal(x, left, left + 5.0, GREEN_DARK, GREEN, GREEN_LIGHT)
    if y >= bend_cy:
        d = math.hypot(x - bend_cx, y - bend_cy)
        if inner <= d <= outer:
            return metal(d, inner, outer, GREEN_DARK, GREEN, GREEN_LIGHT)
        if d < inner:
            return None

    # Stem and handle with a rounded foot.
    if 29.5 <= x <= 34.5 and bend_cy + outer - 1.0 <= y <= 58.5:
        return metal(x, 29.5, 34.5, GREEN_DARK, GREEN, GREEN_LIGHT)
    if (x - 32.0) ** 2 + (y - 59.5) ** 2 <= 3.6 ** 2:
        return metal(x, 28.4, 35.6, GREEN_DARK, GREEN, GREEN_LIGHT)
    return None


def render():
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            hits = []
            for sy in range(SUB):
                for sx in range(SUB):
                    c = sample(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB)
                    if c is not None:
                        hits.append(c)
            if len(hits) * 2 < SUB * SUB:
                row.append(None)
            else:
                row.append(tuple(sum(c[i] for c in hits) / len(hits) for i in range(3)))
        pixels.append(row)
    return pixels


def quantise(pixels, count):
    """Plain k-means over the opaque pixels, seeded from a spread of them."""
    colours = [c for row in pixels for c in row if c is not None]
    unique = sorted(set(tuple(round(v) for v in c) for c in colours))
    if len(unique) <= count:
        centres = [tuple(float(v) for v in c) for c in unique]
    else:
        centres = [tuple(float(v) for v in unique[i * len(unique) // count]) for i in range(count)]
        for _ in range(12):
            sums = [[0.0, 0.0, 0.0, 0] for _ in centres]
            for c in colours:
                k = min(range(len(centres)),
                        key=lambda j: sum((c[i] - centres[j][i]) ** 2 for i in range(3)))
                s = sums[k]
                s[0] += c[0]; s[1] += c[1]; s[2] += c[2]; s[3] += 1
            centres = [tuple(s[i] / s[3] for i in range(3)) if s[3] else centres[j]
                       for j, s in enumerate(sums)]
    palette = sorted(set(tuple(int(round(v)) for v in c) for c in centres))

    def nearest(c):
        return min(palette, key=lambda p: sum((c[i] - p[i]) ** 2 for i in range(3)))

    return palette, [[None if c is None else nearest(c) for c in row] for row in pixels]


# One printable character per colour; no quote or backslash, so the rows stay
# plain C string literals. ' ' is the transparent colour.
CHARS = ".+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"


def main():
    palette, image = quantise(render(), MAX_COLOURS)
    assert len(palette) <= len(CHARS)
    key = {colour: CHARS[i] for i, colour in enumerate(palette)}
    out = sys.stdout
    out.write("/* XPM */\n")
    out.write("// Generated by tools/make_logo.py; edit the script, not this file.\n")
    out.write("static const char* const quintavo_logo_xpm[] = {\n")
    out.write(f'"{SIZE} {SIZE} {len(palette) + 1} 1",\n')
    out.write('"  c None",\n')
    for colour in palette:
        out.write('"%s c #%02X%02X%02X",\n' % ((key[colour],) + colour))
    rows = ["".join(" " if c is None else key[c] for c in row) for row in image]
    out.write(",\n".join(f'"{r}"' for r in rows))
    out.write("};\n")


if __name__ == "__main__":
    main()
