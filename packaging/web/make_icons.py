"""Draws the home-screen icons of the web page from the game's own icon design
(art/sprites.py, the one that draws assets/icon.png and packaging/icons/), at the sizes phones
ask for, into packaging/web/icons/:

- icon-192.png and icon-512.png, named by the page's web app manifest (Android's home screen
  and its splash screen), the icon as the desktop shows it, its rounded tile on clear corners;
- icon-180.png, the page's apple-touch-icon (an iPhone's home screen), on a square filled with
  the tile's sky to the corners: iOS rounds the corners itself and would fill clear ones black.

    /usr/bin/python3 packaging/web/make_icons.py

The drawing has no randomness and PNG files carry no time, so running it again gives the same
bytes (packaging/web/make_zip_test.py checks the committed icons against a fresh drawing).
Needs python3-pil and python3-numpy.
"""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "art"))
import sprites  # noqa: E402

OUT = os.path.join(HERE, "icons")
# The tile's sky, top and bottom, as the icon draws it.
SKY_TOP, SKY_BOTTOM = (0x7C, 0xC8, 0xFF), (0xD8, 0xF1, 0xFF)
# The size the touch icon is drawn at before it is brought down to its own.
TOUCH_DRAWN = 192


def sky(size):
    """A square of the tile's sky, light at the bottom, as the tile shades it."""
    square = Image.new("RGB", (size, size))
    for y in range(size):
        t = y / (size - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_BOTTOM))
        square.paste(colour, (0, y, size, y + 1))
    return square


def manifest_icon(size):
    return sprites.icon_image(size)


def touch_icon(size):
    # Drawn at 192, where the design's 64 units divide evenly, and brought down to 180 by
    # Lanczos: drawn at 180 directly the design takes 45 x 45 samples a pixel, some thirty
    # seconds of drawing, for no difference a home screen shows.
    square = sky(TOUCH_DRAWN).convert("RGBA")
    square.alpha_composite(sprites.icon_image(TOUCH_DRAWN))
    return square.convert("RGB").resize((size, size), Image.LANCZOS)


# (file, how it is drawn, its size)
ICONS = [("icon-180.png", touch_icon, 180), ("icon-192.png", manifest_icon, 192),
         ("icon-512.png", manifest_icon, 512)]


def draw(out=OUT):
    os.makedirs(out, exist_ok=True)
    for name, how, size in ICONS:
        how(size).save(os.path.join(out, name), optimize=True)


if __name__ == "__main__":
    draw()
