"""Checks the generated assets: exact sizes and modes of the pictures, the
light/dark areas that text is drawn over, sound lengths and levels, and that
the soundtrack decodes back to the same number of samples and loops without a
jump.  Run after make_assets.py:

    /usr/bin/python3 art/check_assets.py
"""
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import music  # noqa: E402
import synth  # noqa: E402

A = os.path.join(os.path.dirname(HERE), 'assets')
problems = []


def need(cond, msg):
    print(('ok   ' if cond else 'FAIL ') + msg)
    if not cond:
        problems.append(msg)


def img(name):
    return Image.open(os.path.join(A, name))


def luma(im):
    a = np.asarray(im.convert('RGB'), np.float32)
    return a @ np.array([0.2126, 0.7152, 0.0722])


def sprite(name, w, h, margin=1, check_rows=True):
    im = img(name)
    need(im.size == (w, h) and im.mode == 'RGBA', f'{name} {im.size} {im.mode}')
    a = np.asarray(im)[..., 3]
    rows, cols = np.nonzero(a > 127)
    fills_rows = not check_rows or (rows.min() <= margin and rows.max() >= h - 1 - margin)
    need(fills_rows and cols.min() <= margin and cols.max() >= w - 1 - margin,
         f'{name} fills its box (rows {rows.min()}..{rows.max()}, cols {cols.min()}..{cols.max()})')
    return np.asarray(im)


def desktop_icons():
    """The desktop icons under packaging/icons/: RGBA squares at each theme
    size that fill their tile, the 64 px one identical to the window icon."""
    window_icon = sprite('icon.png', 64, 64)
    for size in (48, 64, 128, 256):
        name = os.path.join('..', 'packaging', 'icons', f'{size}x{size}.png')
        pixels = sprite(name, size, size, margin=size // 16)
        if size == 64:
            need(np.array_equal(pixels, window_icon), '64x64 desktop icon is the window icon')


def windows_icon():
    """The Windows program's icon holds the design at each of its sizes, with
    the desktop icons' very pixels where the sizes meet."""
    path = os.path.join(os.path.dirname(HERE), 'packaging', 'icons', 'plumadrift.ico')
    with Image.open(path) as ico:
        sizes = sorted(ico.ico.sizes())
        need(sizes == [(s, s) for s in (16, 24, 32, 48, 64, 128, 256)], f'plumadrift.ico sizes {sizes}')
        for size in (48, 64, 128, 256):
            name = os.path.join('..', 'packaging', 'icons', f'{size}x{size}.png')
            same = np.array_equal(np.asarray(ico.ico.getimage((size, size)).convert('RGBA')),
                                  np.asarray(img(name)))
            need(same, f'plumadrift.ico at {size} px is {size}x{size}.png')


def pictures():
    desktop_icons()
    windows_icon()
    v = [sprite(f'vexlo/vexlo{i}.png', 20, 20) for i in (1, 2)]
    need(not np.array_equal(v[0], v[1]), 'vexlo frames differ')
    # a bird spans the full width in every frame; its wings sweep the full
    # height over the flap cycle
    birds = [sprite(f'bird/bird{i}.png', 30, 20, check_rows=False) for i in range(1, 11)]
    sweep = np.nonzero(np.max([b[..., 3] for b in birds[:5]], axis=0).max(axis=1) > 127)[0]
    need(sweep.min() == 0 and sweep.max() == 19, f'bird wings sweep rows {sweep.min()}..{sweep.max()}')
    for i in range(5):
        need(np.array_equal(birds[i][:, ::-1], birds[i + 5]), f'bird{i + 6} mirrors bird{i + 1}')
    for i in range(1, 5):
        g = sprite(f'gas/gas{i}.png', 40, 40, margin=2)
        need((g[..., 3] > 127).mean() > 0.6, f'gas{i} covers {(g[..., 3] > 127).mean():.0%} of its box')
    b = img('baloon.png')
    a = np.asarray(b)[..., 3]
    need(b.width == 100 and b.height <= 100 and b.mode == 'RGBA', f'baloon.png {b.size} {b.mode}')
    need(a[0].max() > 200, 'balloon envelope touches row 0')
    need((a[:50].max(axis=0) > 127).all(), 'balloon spans the full width in rows 0..50')

    sky = img('sky.png')
    need(sky.size == (1280, 960) and sky.mode == 'RGB', f'sky.png {sky.size} {sky.mode} (opaque)')
    L = luma(sky)
    need(L[10:90, 1080:1270].min() > 170, f'sky light under the HUD (min luma {L[10:90, 1080:1270].min():.0f})')
    need(L[400:560, 300:980].min() > 170, f'sky light in the middle (min luma {L[400:560, 300:980].min():.0f})')
    m = img('main.jpg')
    Lm = luma(m)
    need(m.size == (1280, 960), f'main.jpg {m.size}')
    need(Lm[380:800, 200:1080].min() > 165, f'main.jpg light text column (min luma {Lm[380:800, 200:1080].min():.0f})')
    # the rules lines are wider than the title column
    need(Lm[495:800, 80:1200].min() > 165, f'main.jpg light behind the rules (min luma {Lm[495:800, 80:1200].min():.0f})')
    for name in ('lose.jpg', 'next_round.jpg'):
        im = img(name)
        Ld = luma(im)[300:430]
        need(im.size == (1280, 960), f'{name} {im.size}')
        need(Ld.max() < 110 and np.percentile(Ld, 99) < 80,
             f'{name} dark text band (max luma {Ld.max():.0f}, p99 {np.percentile(Ld, 99):.0f})')
    for name in ('main.jpg', 'lose.jpg', 'next_round.jpg', 'sky.png'):
        kb = os.path.getsize(os.path.join(A, name)) / 1024
        need(kb < 400, f'{name} {kb:.0f} KB')


def db(x):
    return 20 * np.log10(max(x, 1e-9))


def sounds():
    S = os.path.join(A, 'sounds')
    src = music.render()
    dec = synth.decode_mp3(os.path.join(S, 'soundtrack.mp3'))
    need(abs(len(dec) - len(src)) <= 4, f'soundtrack decodes to {len(dec)} samples, source {len(src)} '
         f'({len(dec) / synth.SR:.3f} s)')
    n = min(len(dec), len(src))
    err = np.sqrt(np.mean((dec[:n] - src[:n]) ** 2)) / np.sqrt(np.mean(src ** 2))
    need(err < 0.2, f'decoded soundtrack lines up with the source (relative error {err:.3f})')
    pk, rms = np.abs(dec).max(), np.sqrt(np.mean(dec ** 2))
    need(pk <= 0.31 and -23 < db(rms) < -17, f'soundtrack peak {pk:.3f} ({db(pk):.1f} dBFS), RMS {db(rms):.1f} dBFS')
    # the seam: the step from the last sample to the first must look like
    # any other step between neighbouring samples
    steps = np.abs(np.diff(dec, axis=0))
    seam = np.abs(dec[0] - dec[-1]).max()
    need(seam <= np.percentile(steps, 99.9), f'loop seam step {seam:.4f} (99.9% of steps <= '
         f'{np.percentile(steps, 99.9):.4f})')
    edge = int(0.05 * synth.SR)
    for label, part in (('start', dec[:edge]), ('end', dec[-edge:])):
        need(db(np.sqrt(np.mean(part ** 2))) > db(rms) - 12, f'soundtrack {label} is not silent '
             f'({db(np.sqrt(np.mean(part ** 2))):.1f} dBFS)')
    music_rms = rms

    blip = synth.decode_mp3(os.path.join(S, 'menu_sound.mp3'))
    need(len(blip) / synth.SR < 0.3, f'menu_sound {len(blip) / synth.SR:.3f} s')
    need(np.abs(blip).max() <= 0.46, f'menu_sound peak {np.abs(blip).max():.3f}')
    for name in ('win.wav', 'lose.wav'):
        import wave
        with wave.open(os.path.join(S, name)) as w:
            fmt = (w.getsampwidth(), w.getframerate())
        x = synth.read_wav(os.path.join(S, name))
        d = len(x) / synth.SR
        pk = np.abs(x).max()
        # level over the part that actually sounds
        loud = x[np.abs(x).max(axis=1) > 0.01]
        r = np.sqrt(np.mean(x ** 2))
        need(fmt == (2, 44100) and 0.8 <= d <= 1.5, f'{name} 16-bit 44.1 kHz, {d:.2f} s')
        need(pk <= 0.46 and db(r) > db(music_rms) + 4,
             f'{name} peak {pk:.3f} ({db(pk):.1f} dBFS), RMS {db(r):.1f} dBFS vs music {db(music_rms):.1f}')


if __name__ == '__main__':
    pictures()
    sounds()
    print('all good' if not problems else f'{len(problems)} problem(s)')
    sys.exit(1 if problems else 0)
