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
    mx, my = P(10, 13.9)
    mouth = c.field(lambda x, y: (((x - mx) / (1.7 * scale)) ** 2 + ((y - my) / (1.3 * scale)) ** 2 < 1)
                    & (y > my))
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
# The near wing in each frame of the flap cycle (up, on the way down, level,
# fully down, coming back up), as outlines from the front shoulder round the
# finger feathers to the rear shoulder.
WINGS = [
    [(18.5, 10.5), (17.4, 5.5), (15.8, 0.3), (14.7, 2.4), (13.5, 0.5), (12.6, 2.9), (11.2, 1.3),
     (10.8, 3.9), (9.2, 2.9), (9.6, 6.2), (11.0, 11.0)],
    [(18.5, 10.5), (15.8, 6.4), (13.0, 3.0), (11.9, 4.6), (10.4, 3.4), (10.0, 5.4), (8.3, 4.7),
     (8.3, 7.0), (6.7, 6.9), (8.5, 9.6), (11.0, 11.0)],
    [(18.5, 10.0), (14.0, 8.6), (6.2, 8.0), (7.4, 9.6), (5.6, 10.2), (7.8, 11.1), (6.8, 12.0),
     (11.5, 12.0)],
    [(18.5, 11.0), (17.8, 15.0), (16.4, 19.8), (15.2, 18.0), (13.9, 19.7), (13.0, 17.5),
     (11.5, 19.0), (11.1, 16.5), (9.6, 17.0), (10.5, 13.6), (11.0, 11.5)],
    [(18.5, 11.0), (15.6, 13.9), (12.2, 16.6), (11.6, 15.1), (10.0, 16.0), (10.1, 14.3),
     (8.3, 14.7), (9.6, 12.6), (11.0, 11.5)],
]


def bird_frames():
    out = []
    for outline in WINGS:
        c = Canvas(30, 20, 16)
        body = c.ellipse(15.0, 11.6, 7.0, 4.0)
        head = c.circle(21.6, 9.4, 3.4)
        neck = c.polygon([(17.0, 8.6), (21.0, 6.4), (22.4, 12.4), (17.5, 14.8)])
        tail = c.polygon([(9.5, 10.0), (0.5, 8.6), (2.6, 11.8), (0.5, 15.0), (9.5, 13.8)])
        beak = c.polygon([(24.2, 8.0), (29.7, 10.2), (24.2, 11.6)])
        wing = c.polygon(outline)
        sil = c.union(body, head, neck, tail)
        c.fill(c.dilate(c.union(sil, beak, wing), 0.75), '#0d0f1c')
        c.fill(beak, c.vgrad('#ffc04a', '#e07a10', 8, 12))
        c.fill(c.union(body, neck, tail), c.vgrad('#46517a', '#262c46', 7, 15.5))
        c.fill(c.ellipse(15.2, 13.6, 5.0, 1.5), '#8a93b0', 0.8)      # pale belly
        c.fill(head, c.vgrad('#4f5a86', '#2a3150', 6, 13))
        c.fill(c.circle(22.9, 8.6, 1.1), '#ffffff')
        c.fill(c.circle(23.3, 8.7, 0.62), '#000000')
        # the near wing: an outline of its own so it reads over the body
        c.fill(c.dilate(wing, 0.6), '#0d0f1c')
        c.fill(wing, c.radial('#56639a', '#1e2238', 18.0, 10.4, 13.0))
        lead = c.stroke(outline[:3], 1.0) * wing      # leading edge
        c.fill(lead, '#8f9cc8', 0.75)
        out.append(c.image())
    return out


# --------------------------------------------------------------------------
# Gas cloud: a dingy churning puff of exhaust
# --------------------------------------------------------------------------
# puff layout (x, y, radius) of the gas cloud; each puff circles slowly
# around its spot and swells and shrinks, out of step with its neighbours
GAS_PUFFS = [(20, 8.5, 6.6), (11.5, 14, 7.4), (28.5, 13.5, 7.6), (20, 17, 8.6),
             (7.8, 24, 6.8), (32.2, 23.5, 6.8), (15, 26, 8.4), (26, 26.5, 8.2),
             (11, 32, 6.4), (20, 32.5, 6.8), (29, 32, 6.4)]


# lit / shadow colours: dingy olive, sooty brown, greyish green
GAS_TONES = [('#b0ad84', '#5e5443'), ('#a89a7c', '#574a3c'), ('#a3ad86', '#54583f')]


def gas_frames(n_frames=4):
    rng = np.random.default_rng(7)
    phase = rng.uniform(0, 2 * math.pi, (len(GAS_PUFFS), 2))
    frames = []
    for f in range(n_frames):
        w = 2 * math.pi * f / n_frames          # one full turn per cycle
        c = Canvas(40, 40, 8)
        puffs = []
        for (x, y, r), (p, q) in zip(GAS_PUFFS, phase):
            puffs.append((x + 1.1 * math.cos(w + p), y + 1.0 * math.sin(w + p),
                          r + 0.7 * math.sin(w + q)))
        masks = [c.circle(x, y, r) for x, y, r in puffs]
        sil = c.union(*masks)
        c.fill(c.dilate(sil, 0.9), '#3a3528')
        c.fill(sil, '#5f5544')
        # upper puffs first, so each lower puff shows its lit top as a rim
        for i in sorted(range(len(puffs)), key=lambda i: puffs[i][1]):
            x, y, r = puffs[i]
            m = masks[i]
            c.fill(c.dilate(m, 0.45) * sil, '#4a4334', 0.55)
            lit, dim = GAS_TONES[i % len(GAS_TONES)]
            c.fill(m, c.radial(lit, dim, x - r * 0.35, y - r * 0.45, r * 1.55))
            c.fill(c.circle(x - r * 0.33, y - r * 0.42, r * 0.3), '#c9c7a0', 0.45)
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
ICON_SIZES = (48, 64, 128, 256)


def icon_image(size=64):
    """The icon at `size` x `size` pixels: the 64-unit design drawn with at
    least 8 x 8 samples per output pixel, on a canvas whose hi-res width is a
    multiple of `size`."""
    step = size // math.gcd(64, size)
    ss = step * -(-8 * size // (64 * step))
    c = Canvas(64, 64, ss)
    tile = c.field(lambda x, y: np.maximum(np.abs(x - 32) - 20, 0) ** 2
                   + np.maximum(np.abs(y - 32) - 20, 0) ** 2 < 11.5 ** 2)
    c.fill(tile, c.vgrad('#7cc8ff', '#d8f1ff', 1, 60))
    c.fill(c.ellipse(14, 18, 8, 3.2) * tile, '#ffffff', 0.8)
    c.fill(c.ellipse(50, 12, 6, 2.4) * tile, '#ffffff', 0.8)
    draw_balloon(c, 7, 26, 0.5)
    draw_vexlo(c, 20, 3, 1.2, 0)
    return c.image(size)


def make_icons(out_dir):
    """The desktop icon at the icon theme's sizes, as icons/<N>x<N>.png."""
    import os
    for size in ICON_SIZES:
        icon_image(size).save(os.path.join(out_dir, f'{size}x{size}.png'))


# The sizes Windows picks from for the game's .exe: 16 to 32 for title bars,
# lists and the taskbar, 48 for Explorer, larger for its big views and for
# displays scaled up to 200% and beyond.
WINDOWS_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def make_windows_icon(out_dir):
    """The icon of the Windows program, icons/plumadrift.ico, with the design
    drawn afresh at each of its sizes rather than scaled down from one."""
    import os
    images = [icon_image(size) for size in WINDOWS_ICON_SIZES]
    images[-1].save(os.path.join(out_dir, 'plumadrift.ico'),
                    sizes=[im.size for im in images], append_images=images[:-1])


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
