"""Tiny supersampled vector rasteriser for the sprites.

Shapes are described in sprite pixel units (floats, (0, 0) is the top-left
corner of the top-left pixel) and drawn onto a canvas that is `ss` times
larger.  The canvas stores premultiplied RGBA in floats, so downsampling is a
plain box average and the edges come out without dark or white fringes.
"""
import numpy as np
from PIL import Image, ImageDraw


def hex_rgb(code):
    code = code.lstrip('#')
    return np.array([int(code[i:i + 2], 16) / 255.0 for i in (0, 2, 4)], np.float32)


class Canvas:
    def __init__(self, width, height, ss=16):
        self.w, self.h, self.ss = width, height, ss
        self.W, self.H = width * ss, height * ss
        self.buf = np.zeros((self.H, self.W, 4), np.float32)
        # pixel-centre coordinates of every hi-res sample, in sprite units
        ys, xs = np.mgrid[0:self.H, 0:self.W].astype(np.float32)
        self.x = (xs + 0.5) / ss
        self.y = (ys + 0.5) / ss

    # ---- masks (float arrays in 0..1 at hi-res) ---------------------------
    def _blank(self):
        img = Image.new('L', (self.W, self.H), 0)
        return img, ImageDraw.Draw(img)

    def _s(self, v):
        return v * self.ss

    def ellipse(self, cx, cy, rx, ry):
        img, d = self._blank()
        s = self._s
        d.ellipse([s(cx - rx), s(cy - ry), s(cx + rx) - 1, s(cy + ry) - 1], fill=255)
        return np.asarray(img, np.float32) / 255.0

    def circle(self, cx, cy, r):
        return self.ellipse(cx, cy, r, r)

    def polygon(self, pts):
        img, d = self._blank()
        d.polygon([(self._s(x), self._s(y)) for x, y in pts], fill=255)
        return np.asarray(img, np.float32) / 255.0

    def stroke(self, pts, width):
        """Polyline with round caps and joins."""
        img, d = self._blank()
        sp = [(self._s(x), self._s(y)) for x, y in pts]
        w = self._s(width)
        d.line(sp, fill=255, width=max(1, int(round(w))))
        r = w / 2.0
        for x, y in sp:
            d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        return np.asarray(img, np.float32) / 255.0

    def field(self, inside):
        """Mask from a boolean function of the (x, y) sample grids."""
        return inside(self.x, self.y).astype(np.float32)

    @staticmethod
    def union(*masks):
        out = masks[0].copy()
        for m in masks[1:]:
            out = np.maximum(out, m)
        return out

    def dilate(self, mask, radius):
        """Grow a mask by `radius` sprite pixels with a round brush."""
        r = int(round(radius * self.ss))
        out = mask.copy()
        step = max(1, r // 6)
        for dy in range(-r, r + 1, step):
            for dx in range(-r, r + 1, step):
                if dx * dx + dy * dy > r * r:
                    continue
                sh = np.zeros_like(mask)
                ys0, ys1 = max(0, dy), self.H + min(0, dy)
                xs0, xs1 = max(0, dx), self.W + min(0, dx)
                sh[ys0:ys1, xs0:xs1] = mask[ys0 - dy:ys1 - dy, xs0 - dx:xs1 - dx]
                np.maximum(out, sh, out=out)
        return out

    # ---- painting ---------------------------------------------------------
    def fill(self, mask, color, alpha=1.0):
        """Paint `color` (rgb triple, hex string or HxWx3 array) through mask."""
        if isinstance(color, str):
            color = hex_rgb(color)
        color = np.asarray(color, np.float32)
        a = (mask * alpha)[..., None]
        self.buf[..., :3] = color * a + self.buf[..., :3] * (1 - a)
        self.buf[..., 3:] = a + self.buf[..., 3:] * (1 - a)

    def coverage(self):
        return self.buf[..., 3].copy()

    def vgrad(self, top, bottom, y0, y1):
        """Vertical colour ramp between rows y0 and y1 (sprite units)."""
        t = np.clip((self.y - y0) / max(1e-6, y1 - y0), 0, 1)[..., None]
        return hex_rgb(top) * (1 - t) + hex_rgb(bottom) * t

    def radial(self, inner, outer, cx, cy, r):
        t = np.clip(np.hypot(self.x - cx, self.y - cy) / r, 0, 1)[..., None]
        return hex_rgb(inner) * (1 - t) + hex_rgb(outer) * t

    # ---- output -------------------------------------------------------------
    def image(self, size=None):
        """The canvas averaged down to its sprite size, or to `size` x `size`
        pixels when given (the hi-res width must be a multiple of it)."""
        w, h = (size, size) if size else (self.w, self.h)
        bx, by = self.W // w, self.H // h
        small = self.buf.reshape(h, by, w, bx, 4).mean(axis=(1, 3))
        a = small[..., 3:]
        rgb = np.where(a > 1e-6, small[..., :3] / np.maximum(a, 1e-6), 0)
        out = np.concatenate([rgb, a], axis=-1)
        out = np.clip(np.round(out * 255), 0, 255).astype(np.uint8)
        return Image.fromarray(out, 'RGBA')
