"""Character and object sprites: Vexlo, the bird, the gas cloud, the balloon
and the window icon.  Everything is drawn with the supersampled rasteriser in
raster.py, then averaged down to the real pixel size."""
import math

import numpy as np
from PIL import Image

from raster import Canvas, hex_rgb

OUTLINE = '#2a1030'        # dark plum used around Vexlo and the balloon


# --------------------------------------------------------------------------
# Vexlo: a plump orange sky creature with a magenta plume and little wings
# --------------------------------------------------------------------------
def draw_vexlo(c, ox, oy, scale, frame):
    """Draw Vexlo into canvas `c`; (ox, oy) is the top-left of its 20x20 box,
    `scale` multiplies the 20-unit design."""
    def P(x, y):
        return ox + x * scale, oy + y * scale

    def E(cx, cy, rx, ry):
        x, y = P(cx, cy)
        return c.ellipse(x, y, rx * scale, ry * scale)

    def poly(pts):
        return c.polygon([P(x, y) for x, y in pts])

    up = frame == 0
    # body
    body = E(10, 11.6, 7.3, 7.0)
    # plume on top: three feathers, swaying with the frame
    sway = -1.2 if up else 1.2
    feathers = [
        poly([(8.6, 5.5), (11.4, 5.5), (10 + sway * 1.3, 0.6)]),
        poly([(7.6, 6.0), (9.6, 5.0), (5.6 + sway, 1.6)]),
        poly([(10.4, 5.0), (12.4, 6.0), (14.4 + sway, 1.6)]),
    ]
    plume = c.union(*feathers, E(10 + sway * 1.1, 1.6, 1.2, 1.2))
    # wings: flapped up in frame 0, down in frame 1
    if up:
        wl = poly([(4.0, 10.5), (3.4, 13.2), (0.6, 6.2), (1.4, 5.2)])
        wr = poly([(16.0, 10.5), (16.6, 13.2), (19.4, 6.2), (18.6, 5.2)])
    else:
        wl = poly([(3.6, 10.0), (4.0, 13.0), (0.7, 17.2), (0.4, 14.0)])
        wr = poly([(16.4, 10.0), (16.0, 13.0), (19.3, 17.2), (19.6, 14.0)])
    wl = c.union(wl, E(1.4 if up else 1.3, 6.0 if up else 15.6, 1.0, 1.1))
    wr = c.union(wr, E(18.6 if up else 18.7, 6.0 if up else 15.6, 1.0, 1.1))
    # feet
    fl = E(7.2, 18.6, 1.9, 1.2)
    fr = E(12.8, 18.6, 1.9, 1.2)

    sil = c.union(body, plume, wl, wr, fl, fr)
    c.fill(c.dilate(sil, 0.95 * scale), OUTLINE)

    c.fill(c.union(fl, fr), '#ff5a1e')
    c.fill(c.union(wl, wr), c.vgrad('#ff77c8', '#d81b7a', oy + 5 * scale, oy + 17 * scale))
    c.fill(plume, c.vgrad('#ffa0e0', '#e0238a', oy, oy + 6 * scale))
    c.fill(body, c.radial('#ffd27a', '#ff7a12', *P(8.2, 8.4), 9.5 * scale))
    c.fill(c.dilate(c.union(*[m for m in (body,)]), 0) * E(10, 14.6, 4.4, 3.2), '#ffe2a8', 0.55)
    # highlight
    c.fill(E(6.6, 7.4, 1.3, 0.9), '#fff4d8', 0.85)
    # eyes
    for ex in (7.3, 12.7):
        c.fill(E(ex, 10.6, 1.75, 2.1), '#ffffff')
        c.fill(E(ex + 0.35, 11.0, 1.05, 1.35), '#1a0a24')
        c.fill(E(ex - 0.1, 10.1, 0.45, 0.45), '#ffffff')
    # cheeks and smile
    c.fill(E(5.2, 13.6, 1.1, 0.7), '#ff4f8b', 0.7)
    c.fill(E(14.8, 13.6, 1.1, 0.7), '#ff4f8b', 0.7)
    mouth = c.field(lambda x, y: (np.hypot(x - P(10, 13.2)[0], y - P(10, 13.2)[1]) < 1.6 * scale)
                    & (y > P(10, 14.0)[1]))
    c.fill(mouth, '#4a1030')


def vexlo_frames():
    frames = []
    for f in range(2):
        c = Canvas(20, 20, 16)
        draw_vexlo(c, 0, 0, 1.0, f)
        frames.append(c.image())
    return frames


# --------------------------------------------------------------------------
# Bird: a dark swallow-like flier, facing right
# --------------------------------------------------------------------------
# (tip x, tip y, wing width at tip) for the five frames of a flap cycle
WING_POSES = [(9.5, 0.5, 1.0), (8.0, 4.0, 1.6), (7.0, 12.2, 2.0),
              (9.5, 19.4, 1.2), (8.0, 15.5, 1.6)]


def bird_frames():
    out = []
    for tipx, tipy, tw in WING_POSES:
        c = Canvas(30, 20, 16)
        body = c.ellipse(14.0, 12.0, 7.6, 4.0)
        head = c.circle(21.6, 9.6, 3.6)
        neck = c.polygon([(16.5, 8.6), (21.0, 6.4), (22.5, 12.6), (17.0, 15.5)])
        tail = c.polygon([(8.0, 10.2), (0.6, 7.2), (2.6, 11.8), (0.6, 16.2), (8.0, 14.0)])
        beak = c.polygon([(24.4, 8.0), (29.6, 10.4), (24.4, 11.8)])
        shoulder_f, shoulder_b = (17.4, 10.6), (10.6, 11.4)
        wing = c.polygon([shoulder_f,
                          (tipx + tw, tipy),
                          (tipx - tw * 1.2, tipy + (0.8 if tipy < 10 else -0.8)),
                          shoulder_b])
        sil = c.union(body, head, neck, tail, wing)
        c.fill(c.dilate(sil, 0.8), '#0d0f1c')
        c.fill(beak, '#f29a1c')
        c.fill(c.dilate(beak, 0.5) * (1 - sil), '#0d0f1c', 0.0)
        c.fill(c.union(body, neck, tail), c.vgrad('#3b4466', '#262c45', 7, 16))
        c.fill(c.ellipse(14.5, 14.0, 5.8, 1.9), '#7d86a3', 0.9)      # pale belly
        c.fill(head, c.vgrad('#454f74', '#2a3150', 6, 13))
        c.fill(c.circle(23.0, 8.8, 1.05), '#ffffff')
        c.fill(c.circle(23.35, 8.9, 0.6), '#000000')
        c.fill(wing, c.radial('#1c2034', '#3d4770', 13.6, 11.0, 10.0))
        # a lighter leading-edge stripe on the wing
        lead = c.stroke([shoulder_f, (tipx + tw * 0.6, tipy)], 0.9) * wing
        c.fill(lead, '#6a7598', 0.8)
        out.append(c.image())
    return out


# --------------------------------------------------------------------------
# Gas cloud: a dingy churning puff of exhaust
# --------------------------------------------------------------------------
def gas_frames(n_frames=4, n_blobs=7):
    rng = np.random.default_rng(7)
    phase = rng.uniform(0, 2 * math.pi, n_blobs)
    frames = []
    for f in range(n_frames):
        t = f / n_frames
        c = Canvas(40, 40, 8)
        blobs = []
        # the ring of outer puffs turns by one blob spacing per cycle, so
        # frame n_frames would be identical to frame 0 and the loop is seamless
        for i in range(n_blobs):
            a = 2 * math.pi * (i + t) / n_blobs - math.pi / 2
            r = 5.6 + 0.9 * math.sin(2 * math.pi * t + phase[i])
            d = 12.2 - r * 0.35
            blobs.append((20 + d * math.cos(a), 20.6 + d * math.sin(a) * 0.92, r + 1.3))
        core = c.circle(20, 20.4, 11.6 + 0.5 * math.sin(2 * math.pi * t))
        masks = [c.circle(x, y, r) for x, y, r in blobs]
        sil = c.union(core, *masks)
        c.fill(c.dilate(sil, 0.8), '#3b3628', 0.95)
        c.fill(sil, c.vgrad('#8f8c6c', '#6b5e48', 6, 36))
        # each puff gets a darker underside and a lighter dingy-green top
        order = sorted(range(n_blobs), key=lambda i: blobs[i][1])
        for i in order:
            x, y, r = blobs[i]
            m = masks[i]
            c.fill(m, '#6f6550', 0.6)
            c.fill(c.circle(x - r * 0.18, y - r * 0.22, r * 0.72), '#9c9a74', 0.75)
            c.fill(c.circle(x - r * 0.32, y - r * 0.4, r * 0.32), '#b7b590', 0.55)
        # swirling core
        sw = 2 * math.pi * t
        c.fill(c.circle(20 + 2.5 * math.cos(sw), 20 + 2.5 * math.sin(sw), 6.5), '#7a7058', 0.7)
        c.fill(c.circle(19 + 2.5 * math.cos(sw + 2), 19 + 2.5 * math.sin(sw + 2), 4.2), '#a4a07c', 0.6)
        # soot specks drifting round
        for k in range(5):
            a = 2 * math.pi * (k / 5 + t / 5) + phase[k]
            rr = 6 + 3 * (k % 2)
            c.fill(c.circle(20 + rr * math.cos(a), 20 + rr * math.sin(a), 0.9), '#403a2c', 0.8)
        frames.append(c.image())
    return frames


# --------------------------------------------------------------------------
# Balloon: a wide, flat-topped hot-air balloon Vexlo can land on
# --------------------------------------------------------------------------
GORE_COLOURS = ['#ff5d5d', '#fff1d0', '#25b8b0', '#ffd23f']


def draw_balloon(c, ox, oy, s):
    """Balloon design is 100 x 98 units; (ox, oy) top-left, s = scale."""
    X = (c.x - ox) / s
    Y = (c.y - oy) / s
    cy, top, half = 34.0, 33.0, 49.0

    def halfwidth(y):
        upper = half * np.clip(1 - (np.abs(cy - y) / top) ** 3.0, 0, 1) ** (1 / 3.0)
        t = np.clip((y - cy) / (66.0 - cy), 0, 1)
        lower = half * (1 - t) ** 1.4 * (1 - 0.15 * t) + 9.0 * t
        return np.where(y < cy, upper, lower)

    hw = halfwidth(Y)
    env = ((np.abs(X - 50) <= hw) & (Y >= 1.0) & (Y <= 66.0)).astype(np.float32)
    skirt = ((np.abs(X - 50) <= 9.0 - (Y - 66) * 0.25) & (Y > 65.0) & (Y <= 71.0)).astype(np.float32)
    # ropes from the skirt down to the basket
    def P(x, y):
        return ox + x * s, oy + y * s
    ropes = c.union(c.stroke([P(42, 70), P(39, 80)], 1.0 * s),
                    c.stroke([P(58, 70), P(61, 80)], 1.0 * s),
                    c.stroke([P(47, 70), P(46.5, 80)], 0.8 * s),
                    c.stroke([P(53, 70), P(53.5, 80)], 0.8 * s))
    basket = c.polygon([P(36, 80), P(64, 80), P(61, 96.5), P(39, 96.5)])
    rim = c.polygon([P(35, 78.5), P(65, 78.5), P(65, 82.5), P(35, 82.5)])
    sil = c.union(env, skirt, basket, rim)
    c.fill(c.dilate(sil, 1.0 * s), OUTLINE)
    c.fill(ropes, '#5a3a22')

    # gores follow the curve of the envelope
    u = np.clip((X - 50) / np.maximum(hw, 1e-3), -1, 1)
    g = np.floor((np.arcsin(u) / (math.pi / 2) + 1) * 4).clip(0, 7).astype(int)
    cols = np.stack([hex_rgb(GORE_COLOURS[i % 4]) for i in range(8)])
    gore_rgb = cols[g]
    # shading: sunlit from the upper left, darker underneath and at the rim
    shade = 1.0 - 0.28 * np.clip((Y - 20) / 46, 0, 1) - 0.22 * np.abs(u) ** 3
    light = np.exp(-(((X - 32) / 18) ** 2 + ((Y - 12) / 10) ** 2))
    rgb = gore_rgb * shade[..., None] + 0.35 * light[..., None]
    c.fill(env, np.clip(rgb, 0, 1))
    # seams between gores
    seam = (np.abs(np.sin((np.arcsin(u) / (math.pi / 2) + 1) * 4 * math.pi / 2)) < 0.06) * env
    c.fill(seam.astype(np.float32), OUTLINE, 0.55)
    # a band round the equator doubles as the landing deck
    deck = env * (np.abs(Y - 38) < 2.2)
    c.fill(deck.astype(np.float32), '#7a2e4a', 0.85)
    c.fill(skirt, '#b8543a')
    c.fill(basket, c.vgrad('#c98b4a', '#8a5426', oy + 80 * s, oy + 97 * s))
    weave = basket * ((np.floor(X / 3) + np.floor(Y / 3)) % 2 == 0)
    c.fill(weave.astype(np.float32), '#6e4020', 0.35)
    c.fill(rim, '#a8672e')


def balloon_image():
    c = Canvas(100, 98, 8)
    draw_balloon(c, 0, 0, 1.0)
    return c.image()


# --------------------------------------------------------------------------
# Icon: Vexlo riding the balloon on a round sky tile
# --------------------------------------------------------------------------
def icon_image():
    c = Canvas(64, 64, 8)
    tile = c.field(lambda x, y: np.maximum(np.abs(x - 32) - 20, 0) ** 2
                   + np.maximum(np.abs(y - 32) - 20, 0) ** 2 < 11.5 ** 2)
    c.fill(tile, c.vgrad('#7cc8ff', '#d8f1ff', 1, 60))
    c.fill(c.ellipse(14, 18, 8, 3.2) * tile, '#ffffff', 0.8)
    c.fill(c.ellipse(50, 12, 6, 2.4) * tile, '#ffffff', 0.8)
    draw_balloon(c, 7, 26, 0.5)
    draw_vexlo(c, 20, 3, 1.2, 0)
    return c.image()


def make_all(out_dir):
    import os
    for i, im in enumerate(vexlo_frames(), 1):
        im.save(os.path.join(out_dir, 'vexlo', f'vexlo{i}.png'))
    birds = bird_frames()
    for i, im in enumerate(birds, 1):
        im.save(os.path.join(out_dir, 'bird', f'bird{i}.png'))
        im.transpose(Image.FLIP_LEFT_RIGHT).save(os.path.join(out_dir, 'bird', f'bird{i + 5}.png'))
    for i, im in enumerate(gas_frames(), 1):
        im.save(os.path.join(out_dir, 'gas', f'gas{i}.png'))
    balloon_image().save(os.path.join(out_dir, 'baloon.png'))
    icon_image().save(os.path.join(out_dir, 'icon.png'))
