"""Short sound effects: the menu blip and the win / lose jingles."""
import math

import numpy as np

from synth import SR, midi_hz, osc, fft_filter, env_adsr

FX_PEAK = 0.35          # leaves room for music + two effects at once


def fade(x, fin, fout):
    n = len(x)
    e = np.ones(n)
    a, b = int(fin * SR), int(fout * SR)
    if a:
        e[:a] = np.linspace(0, 1, a) ** 2
    if b:
        e[n - b:] *= np.linspace(1, 0, b) ** 2
    return x * e


def normalise(x, peak=FX_PEAK):
    return x * (peak / np.max(np.abs(x)))


def blip():
    """0.15 s two-step chirp."""
    n = int(0.15 * SR)
    t = np.arange(n) / SR
    f = np.where(t < 0.055, 880.0, 1320.0)
    f = fft_filter(f, hi=400)                      # round off the pitch step
    ph = 2 * math.pi * np.cumsum(f) / SR
    sig = np.sin(ph) + 0.3 * np.sin(2 * ph) + 0.12 * np.sin(3 * ph)
    sig *= np.exp(-t * 10)
    return normalise(fade(sig, 0.004, 0.03))


def bell(m, dur, bright=1.0):
    n = int(dur * SR)
    t = np.arange(n) / SR
    f = midi_hz(m)
    sig = (osc('square', f, n) * 0.35 * bright + np.sin(2 * math.pi * f * t)
           + 0.3 * np.sin(2 * math.pi * 2 * f * t) * np.exp(-t * 8))
    sig = fft_filter(sig, hi=4200)
    return sig * env_adsr(n, 0.004, 0.12, 0.55, min(0.12, dur * 0.5))


def place(buf, t, sig):
    i = int(t * SR)
    k = min(len(sig), len(buf) - i)
    buf[i:i + k] += sig[:k]


def win_jingle():
    """C-E-G-C run up, a little trill and a bright held chord: about 1.2 s."""
    total = 1.25
    buf = np.zeros(int(total * SR))
    run = [72, 76, 79, 84]
    for i, m in enumerate(run):
        place(buf, i * 0.09, bell(m, 0.16))
    place(buf, 0.38, bell(86, 0.08))
    place(buf, 0.46, bell(84, 0.08))
    for m in (84, 88, 91):                    # held C major chord
        place(buf, 0.54, bell(m, 0.68, bright=0.6) * 0.6)
    # sparkles on top
    rng = np.random.default_rng(5)
    for k in range(7):
        n = int(0.12 * SR)
        t = np.arange(n) / SR
        f = midi_hz(96 + rng.choice([0, 4, 7, 12]))
        place(buf, 0.56 + k * 0.08, np.sin(2 * math.pi * f * t) * np.exp(-t * 35) * 0.35)
    buf = np.tanh(2.2 * buf / np.max(np.abs(buf)))     # fuller, louder body
    return normalise(fade(buf, 0.002, 0.12))


def lose_jingle():
    """Three sliding steps down and a wobbly sigh: about 1.3 s."""
    total = 1.35
    buf = np.zeros(int(total * SR))
    steps = [(0.0, 67, 66, 0.24), (0.27, 65, 64, 0.24), (0.54, 63, 62, 0.24), (0.81, 62, 55, 0.5)]
    for t0, m0, m1, dur in steps:
        n = int(dur * SR)
        t = np.arange(n) / SR
        glide = np.linspace(0, 1, n) ** 1.5
        f = midi_hz(m0) * (midi_hz(m1) / midi_hz(m0)) ** glide
        wob = 1 + 0.012 * np.sin(2 * math.pi * 7 * t) * (dur > 0.3)
        ph = 2 * math.pi * np.cumsum(f * wob) / SR
        # a soft "wah": the brightness opens then closes on each step
        wah = np.sin(np.pi * np.clip(t / dur, 0, 1)) ** 0.7
        tone = np.sin(ph) + 0.45 * wah * np.sin(2 * ph) + 0.25 * wah * np.sin(3 * ph) + 0.1 * np.sin(5 * ph) * wah
        env = env_adsr(n, 0.01, 0.08, 0.8, 0.06)
        place(buf, t0, tone * env)
    buf = np.tanh(1.8 * buf / np.max(np.abs(buf)))
    return normalise(fade(buf, 0.002, 0.1))
