"""Full-screen backgrounds (1280 x 960) in one soft layered-vector style:
smooth gradient skies, rounded clouds built from overlapping ellipses, rolling
hills with atmospheric fading, a faint paper grain, and the game's own
balloon and Vexlo as decoration."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from raster import Canvas, hex_rgb
import sprites

W, H = 1280, 960
AA = 2                      # supersampling for shape layers


def rgb255(code, alpha=255):
    r, g, b = (hex_rgb(code) * 255).round().astype(int)
    return (int(r), int(g), int(b), alpha)


def gradient(stops):
    """Vertical gradient; stops = [(y, '#rrggbb'), ...] with y in pixels."""
    ys = np.arange(H, dtype=np.float32)
    pos = np.array([s[0] for s in stops], np.float32)
    cols = np.stack([hex_rgb(s[1]) for s in stops])
    rgb = np.stack([np.interp(ys, pos, cols[:, k]) for k in range(3)], axis=-1)
    img = np.broadcast_to(rgb[:, None, :], (H, W, 3))
    return Image.fromarray((img * 255).round().astype(np.uint8), 'RGB').convert('RGBA')


def glow(img, cx, cy, rx, ry, colour, strength):
    """Soft elliptical glow (screen-like lightening) toward `colour`."""
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float32)
    d = ((xs - cx) / rx) ** 2 + ((ys - cy) / ry) ** 2
    t = (np.exp(-d * 1.6) * strength)[..., None]
    a = np.asarray(img, np.float32)
    a[..., :3] = a[..., :3] * (1 - t) + hex_rgb(colour) * 255 * t
    return Image.fromarray(a.round().clip(0, 255).astype(np.uint8), 'RGBA')


class Layer:
    """A supersampled drawing layer that is composited down onto the image."""

    def __init__(self):
        self.img = Image.new('RGBA', (W * AA, H * AA), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def ellipse(self, cx, cy, rx, ry, col):
        self.d.ellipse([(cx - rx) * AA, (cy - ry) * AA, (cx + rx) * AA, (cy + ry) * AA], fill=col)

    def polygon(self, pts, col):
        self.d.polygon([(x * AA, y * AA) for x, y in pts], fill=col)

    def line(self, pts, col, width):
        self.d.line([(x * AA, y * AA) for x, y in pts], fill=col, width=int(width * AA))

    def onto(self, base, blur=0.0, opacity=1.0):
        # resample and blur in premultiplied form so edges don't pick up
        # the black of the transparent pixels
        small = self.img.convert('RGBa').resize((W, H), Image.LANCZOS)
        if blur:
            small = small.filter(ImageFilter.GaussianBlur(blur))
        small = small.convert('RGBA')
        if opacity < 1:
            a = np.asarray(small).copy()
            a[..., 3] = (a[..., 3] * opacity).astype(np.uint8)
            small = Image.fromarray(a, 'RGBA')
        return Image.alpha_composite(base, small)


def cloud(base, cx, cy, w, h, body, shadow, light, seed, opacity=1.0, blur=1.2):
    """A rounded cumulus: a flat-bottomed heap of ellipses, shaded underneath."""
    rng = np.random.default_rng(seed)
    n = max(4, int(w / h * 2.2))
    bumps = []
    for i in range(n):
        t = (i + 0.5) / n
        bx = cx - w / 2 + t * w
        bh = h * (0.45 + 0.55 * math.sin(math.pi * t)) * rng.uniform(0.8, 1.1)
        br = w / n * rng.uniform(0.75, 1.05)
        bumps.append((bx, cy - bh * 0.55, br, bh * 0.62))
    L = Layer()
    for bx, by, rx, ry in bumps:
        L.ellipse(bx, by + h * 0.12, rx * 1.05, ry, shadow)
    L.ellipse(cx, cy - h * 0.05, w / 2, h * 0.32, shadow)
    for bx, by, rx, ry in bumps:
        L.ellipse(bx - rx * 0.08, by, rx * 0.96, ry * 0.92, body)
    for bx, by, rx, ry in bumps:
        L.ellipse(bx - rx * 0.25, by - ry * 0.3, rx * 0.5, ry * 0.45, light)
    # flatten the base
    L.polygon([(cx - w, cy + h * 0.12), (cx + w, cy + h * 0.12), (cx + w, cy + h), (cx - w, cy + h)], (0, 0, 0, 0))
    return L.onto(base, blur, opacity)


def hills(base, y0, amp, col, seed, blur=0.8, opacity=1.0, waves=3):
    rng = np.random.default_rng(seed)
    xs = np.linspace(-10, W + 10, 300)
    ys = np.full_like(xs, y0)
    for k in range(waves):
        f = rng.uniform(0.6, 1.6) * (k + 1) * 2 * math.pi / W
        ys -= amp / (k + 1) * (0.5 + 0.5 * np.sin(xs * f + rng.uniform(0, 6.3)))
    L = Layer()
    L.polygon(list(zip(xs, ys)) + [(W + 10, H + 10), (-10, H + 10)], col)
    return L.onto(base, blur, opacity)


def grain(img, amount, seed):
    rng = np.random.default_rng(seed)
    a = np.asarray(img.convert('RGB'), np.float32)
    n = rng.normal(0, amount, (H // 2, W // 2, 1)).repeat(2, 0).repeat(2, 1)
    return Image.fromarray((a + n).round().clip(0, 255).astype(np.uint8), 'RGB')


def sprite(draw, w, h, ss=4):
    c = Canvas(w, h, ss)
    draw(c)
    return c.image()


def balloon_decor(width, tint=None):
    s = width / 100.0
    im = sprite(lambda c: sprites.draw_balloon(c, 0, 0, s), width, int(98 * s) + 1)
    if tint is not None:
        im = silhouette(im, tint)
    return im


def vexlo_decor(size, frame=0, tint=None):
    im = sprite(lambda c: sprites.draw_vexlo(c, 0, 0, size / 20.0, frame), size, size)
    if tint is not None:
        im = silhouette(im, tint)
    return im


def silhouette(im, colour):
    a = np.asarray(im).copy()
    a[..., :3] = np.array(rgb255(colour)[:3], np.uint8)
    return Image.fromarray(a, 'RGBA')


def rider(width, frame=0):
    """Vexlo standing on top of a decorative balloon."""
    b = balloon_decor(width)
    vs = int(width * 0.36)
    v = vexlo_decor(vs, frame)
    out = Image.new('RGBA', (b.width, b.height + vs - 4), (0, 0, 0, 0))
    out.alpha_composite(b, (0, vs - 4))
    out.alpha_composite(v, ((b.width - vs) // 2, 0))
    return out


def faded(im, amount, colour):
    """Blend a decoration toward the sky colour (aerial perspective)."""
    a = np.asarray(im, np.float32)
    a[..., :3] = a[..., :3] * (1 - amount) + np.array(rgb255(colour)[:3]) * amount
    return Image.fromarray(a.round().astype(np.uint8), 'RGBA')


# ---------------------------------------------------------------------------
def day_sky():
    img = gradient([(0, '#8ccdfa'), (420, '#bfe5fd'), (760, '#e4f5fd'), (960, '#eef9fb')])
    img = glow(img, 180, 120, 380, 300, '#fffbe8', 0.35)           # sun haze
    return img


def day_hills(img, top=840):
    img = hills(img, top + 10, 40, rgb255('#cfe6e6'), 11, blur=1.5)
    img = hills(img, top + 50, 34, rgb255('#c4e6c6'), 12, blur=1.0)
    img = hills(img, top + 95, 26, rgb255('#b4dcb2'), 13, blur=0.8)
    return img


def make_sky():
    img = day_sky()
    white, shade, hi = rgb255('#ffffff'), rgb255('#dbe8f6'), rgb255('#ffffff')
    img = cloud(img, 170, 150, 300, 90, white, shade, hi, 1, opacity=0.9)
    img = cloud(img, 560, 90, 200, 60, white, shade, hi, 2, opacity=0.75)
    img = cloud(img, 1150, 330, 240, 70, white, shade, hi, 3, opacity=0.7)
    img = cloud(img, 90, 560, 220, 60, white, shade, hi, 4, opacity=0.65)
    img = cloud(img, 980, 700, 300, 70, white, shade, hi, 5, opacity=0.6)
    img = cloud(img, 360, 770, 260, 60, white, shade, hi, 6, opacity=0.55)
    img = day_hills(img, 850)
    return grain(img, 1.6, 21)


def make_main():
    img = day_sky()
    white, shade, hi = rgb255('#ffffff'), rgb255('#d7e5f5'), rgb255('#ffffff')
    img = cloud(img, 640, 150, 420, 110, white, shade, hi, 31, opacity=0.85)
    img = cloud(img, 220, 250, 260, 80, white, shade, hi, 32, opacity=0.8)
    img = cloud(img, 1080, 230, 280, 80, white, shade, hi, 33, opacity=0.8)
    img = cloud(img, 90, 700, 200, 60, white, shade, hi, 34, opacity=0.7)
    img = cloud(img, 1190, 660, 200, 60, white, shade, hi, 35, opacity=0.7)
    img = day_hills(img, 850)
    sky = '#c6e8fd'
    # decorative riders toward the edges, far ones faded
    img.alpha_composite(faded(rider(150, 0), 0.0, sky), (30, 290))
    img.alpha_composite(faded(rider(120, 1), 0.0, sky), (1130, 320))
    img.alpha_composite(faded(balloon_decor(70), 0.35, sky), (330, 40))
    img.alpha_composite(faded(balloon_decor(54), 0.45, sky), (880, 30))
    img.alpha_composite(faded(balloon_decor(44), 0.5, sky), (1190, 90))
    for x, y, s, f in [(470, 300, 26, 0), (800, 285, 22, 1), (60, 110, 30, 1), (1220, 300, 24, 0)]:
        img.alpha_composite(faded(vexlo_decor(s, f), 0.3, sky), (x, y))
    # keep the text column calm and bright
    img = glow(img, 640, 600, 560, 300, '#ffffff', 0.55)
    return grain(img, 1.6, 22).convert('RGB')


def rain(img, seed, count, col, length=26):
    rng = np.random.default_rng(seed)
    L = Layer()
    for _ in range(count):
        x, y = rng.uniform(-50, W), rng.uniform(0, H)
        L.line([(x, y), (x + length * 0.3, y + length)], col, 1.2)
    return L.onto(img, 0.4)


def make_lose():
    img = gradient([(0, '#1f1c33'), (260, '#2a2640'), (480, '#332d48'), (760, '#4a3f56'), (960, '#3a3245')])
    dark, under, rim = rgb255('#3a3752'), rgb255('#27243a'), rgb255('#433f5e')
    for i, (x, y, w, h) in enumerate([(200, 90, 420, 130), (700, 60, 520, 150), (1140, 120, 380, 120),
                                      (420, 200, 360, 90), (980, 230, 320, 80)]):
        img = cloud(img, x, y, w, h, dark, under, rim, 40 + i, blur=2.0)
    img = rain(img, 45, 260, rgb255('#8c8aa8', 70))
    img = hills(img, 800, 60, rgb255('#2b2638'), 46, blur=1.0)
    img = hills(img, 880, 40, rgb255('#221e2c'), 47, blur=0.8)
    # a lonely balloon drifting away, and Vexlo waving from a hilltop
    img.alpha_composite(faded(balloon_decor(60), 0.55, '#3b3450'), (1040, 520))
    v = faded(vexlo_decor(96, 1), 0.2, "#2b2638")
    img.alpha_composite(v, (236, 716))
    return grain(img, 1.4, 48).convert('RGB')


def firework(img, cx, cy, r, colour, seed, rays=22):
    rng = np.random.default_rng(seed)
    L = Layer()
    for k in range(rays):
        a = 2 * math.pi * k / rays + rng.uniform(-0.08, 0.08)
        rr = r * rng.uniform(0.8, 1.05)
        x0, y0 = cx + math.cos(a) * rr * 0.35, cy + math.sin(a) * rr * 0.35
        x1, y1 = cx + math.cos(a) * rr, cy + math.sin(a) * rr + rr * 0.06
        L.line([(x0, y0), (x1, y1)], colour, 3)
        L.ellipse(x1, y1, 4, 4, rgb255('#fffbe6'))
    img = L.onto(img, 2.5)
    return L.onto(img, 0.6)


def make_next_round():
    img = gradient([(0, '#10163d'), (300, '#1a1c4a'), (450, '#262258'), (700, '#4d2f6e'),
                    (860, '#a8487a'), (960, '#f08a6a')])
    rng = np.random.default_rng(60)
    L = Layer()
    for _ in range(260):
        x, y = rng.uniform(0, W), rng.uniform(0, 760)
        r = rng.choice([0.8, 1.1, 1.6, 2.2], p=[0.45, 0.3, 0.18, 0.07])
        alpha = int(rng.uniform(120, 255))
        if 285 < y < 445:                       # keep the text band dark
            alpha, r = alpha // 4, min(r, 1.1)
        L.ellipse(x, y, r, r, rgb255('#fff6d8', alpha))
    img = L.onto(img, 0.3)
    for i, (x, y, r, c) in enumerate([(200, 140, 110, '#ff5d8f'), (620, 90, 80, '#ffd23f'),
                                      (1060, 150, 120, '#25d8c8'), (420, 560, 90, '#b88cff'),
                                      (900, 600, 100, '#ff8a3d'), (1180, 520, 70, '#ffd23f'),
                                      (90, 520, 70, '#25d8c8')]):
        img = firework(img, x, y, r, rgb255(c), 61 + i)
    img = hills(img, 900, 50, rgb255('#3a2150'), 62, blur=1.0)
    img.alpha_composite(rider(120, 0), (580, 740))
    return grain(img, 1.4, 63).convert('RGB')


def make_all(out_dir):
    import os
    make_sky().save(os.path.join(out_dir, 'sky.png'), optimize=True)
    make_main().save(os.path.join(out_dir, 'main.jpg'), quality=90)
    make_lose().save(os.path.join(out_dir, 'lose.jpg'), quality=90)
    make_next_round().save(os.path.join(out_dir, 'next_round.jpg'), quality=90)
