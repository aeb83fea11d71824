"""The soundtrack: a light, bouncy 40-second loop in C major at 120 BPM.

Every voice is rendered note by note into a buffer exactly one loop long; a
note (or echo) that rings past the end wraps round to the start, so the last
sample flows straight into the first one and the loop has no seam."""
import math

import numpy as np

from synth import SR, midi_hz, env_adsr, osc, fft_filter, pan

BPM = 120
BEAT = 60.0 / BPM
BAR = 4 * BEAT
N_BARS = 20
LOOP = int(round(N_BARS * BAR * SR))          # 1 764 000 samples = 40 s

NOTE = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}

# chord per bar: A section, B section, short A' that turns back to the top
CHORDS = ('C G Am F C G F G '
          'Am F C G Am F Dm G '
          'F G C G').split()

MELODY = [
    'E5:1 G5:.5 A5:.5 G5:1 E5:1', 'D5:1 B4:.5 D5:.5 G5:1.5 r:.5',
    'C5:1 E5:.5 A5:.5 G5:1 E5:1', 'F5:1.5 E5:.5 D5:1 C5:1',
    'E5:1 G5:.5 A5:.5 G5:1 C6:1', 'B5:1 A5:.5 G5:.5 D5:1.5 r:.5',
    'A5:1 G5:.5 F5:.5 E5:1 C5:1', 'D5:1.5 E5:.5 D5:1 r:1',
    'A4:.5 C5:.5 E5:1 A5:1 G5:1', 'F5:.5 E5:.5 C5:1 A4:1.5 r:.5',
    'G4:.5 C5:.5 E5:1 G5:1 E5:1', 'D5:2 B4:1 r:1',
    'A4:.5 C5:.5 E5:1 A5:1 B5:1', 'C6:1 A5:.5 F5:.5 A5:1 C6:1',
    'D6:1 C6:.5 A5:.5 F5:1 D5:1', 'B5:1 G5:.5 A5:.5 B5:1 D6:1',
    'C6:1.5 A5:.5 F5:1 A5:1', 'B5:1.5 G5:.5 D5:1 G5:1',
    'E5:.5 G5:.5 C6:1 G5:1 E5:1', 'D5:1 G4:.5 A4:.5 B4:1 D5:1',
]


def note_midi(name):
    pc = NOTE[name[0]]
    rest = name[1:]
    if rest.startswith('#'):
        pc += 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + pc


def chord_pcs(sym):
    root = NOTE[sym[0]]
    minor = sym.endswith('m')
    return root, [root, (root + (3 if minor else 4)) % 12, (root + 7) % 12]


def voicing(pcs, lo, hi):
    """All chord tones in [lo, hi]."""
    return [m for m in range(lo, hi + 1) if m % 12 in pcs]


class Mix:
    def __init__(self):
        self.buf = np.zeros((LOOP, 2))

    def add(self, t, stereo):
        """Add a stereo note starting at time t (s); wraps around the loop."""
        start = int(round(t * SR)) % LOOP
        n = len(stereo)
        pos = 0
        while pos < n:
            k = min(n - pos, LOOP - start)
            self.buf[start:start + k] += stereo[pos:pos + k]
            pos += k
            start = 0


def circular_echo(x, delay_s, feedback, taps, spread=0.0):
    """Feedback echo computed on the loop itself (np.roll), so echoes wrap."""
    d = int(round(delay_s * SR))
    out = np.zeros_like(x)
    g = 1.0
    for k in range(1, taps + 1):
        g *= feedback
        y = np.roll(x, k * d, axis=0) * g
        if spread and k % 2:
            y = y[:, ::-1]          # ping-pong between the channels
        out += y
    return out


def room(x, seed=3):
    """A small, dark, diffuse ambience from a handful of circular taps."""
    rng = np.random.default_rng(seed)
    out = np.zeros_like(x)
    for k in range(14):
        d = int(rng.uniform(0.021, 0.33) * SR)
        g = 0.5 * math.exp(-d / SR / 0.22)
        y = np.roll(x, d, axis=0) * g
        out += y[:, ::-1] if k % 2 else y
    return fft_filter(out, lo=200, hi=4500)


# -------------------------------------------------------------------- voices
def pad_voice(mix):
    for bar, sym in enumerate(CHORDS):
        _, pcs = chord_pcs(sym)
        dur = BAR + 0.6
        n = int(dur * SR)
        env = env_adsr(n, 0.35, 0.5, 0.8, 0.6)
        sig = np.zeros(n)
        for m in voicing(pcs, 55, 67):
            f = midi_hz(m)
            for det in (-0.004, 0.004):
                sig += osc('saw', f * (1 + det), n, phase=(bar * 7 + m) % 6)
        sig = fft_filter(sig, lo=120, hi=1400) * env * 0.05
        st = np.stack([sig, np.concatenate([np.zeros(180), sig[:-180]])], axis=-1)
        mix.add(bar * BAR, st)


def bass_voice(mix):
    pattern = [(0, .75, 0), (1, .5, 0), (1.5, .5, 12), (2, .75, 0), (3, .5, 7), (3.5, .5, 12)]
    for bar, sym in enumerate(CHORDS):
        root, _ = chord_pcs(sym)
        base = 36 + root if root < 8 else 24 + root
        for beat, dur, off in pattern:
            n = int(dur * BEAT * SR)
            f = midi_hz(base + off)
            env = env_adsr(n, 0.005, 0.15, 0.55, 0.05)
            sig = (0.7 * osc('tri', f, n) + 0.5 * osc('sine', f, n)) * env * 0.32
            mix.add(bar * BAR + beat * BEAT, pan(sig, 0.0))


def arp_voice(mix, echo_bus):
    order = [0, 1, 2, 1, 3, 2, 1, 2]
    for bar, sym in enumerate(CHORDS):
        _, pcs = chord_pcs(sym)
        tones = voicing(pcs, 67, 84)[:4]
        for i in range(8):
            m = tones[order[i] % len(tones)]
            n = int(0.35 * SR)
            f = midi_hz(m)
            t = np.arange(n) / SR
            env = np.exp(-t * 14) * np.clip(t / 0.003, 0, 1)
            sig = (np.sin(2 * math.pi * f * t) + 0.25 * np.sin(2 * math.pi * 2 * f * t)
                   + 0.08 * np.sin(2 * math.pi * 3.01 * f * t)) * env * 0.07
            st = pan(sig, -0.55 if i % 2 == 0 else 0.55)
            mix.add(bar * BAR + i * BEAT / 2, st)
            echo_bus.add(bar * BAR + i * BEAT / 2, st * 0.5)


def lead_voice(mix, echo_bus):
    for bar, line in enumerate(MELODY):
        beat = 0.0
        for tok in line.split():
            name, d = tok.split(':')
            d = float(d)
            if name != 'r':
                m = note_midi(name)
                dur = d * BEAT * 0.92 + 0.12
                n = int(dur * SR)
                t = np.arange(n) / SR
                f = midi_hz(m)
                vib = 0.006 * np.sin(2 * math.pi * 5.5 * t) * np.clip((t - 0.18) / 0.2, 0, 1)
                tone = 0.55 * osc('square', f, n, vib=vib) + 0.8 * osc('sine', f, n, vib=vib)
                tone = fft_filter(tone, hi=2600)
                env = env_adsr(n, 0.008, 0.12, 0.7, 0.1)
                sig = tone * env * 0.11
                st = pan(sig, 0.12)
                mix.add(bar * BAR + beat * BEAT, st)
                echo_bus.add(bar * BAR + beat * BEAT, st)
            beat += d


def drums(mix):
    rng = np.random.default_rng(11)

    def kick():
        n = int(0.32 * SR)
        t = np.arange(n) / SR
        f = 48 + 110 * np.exp(-t * 28)
        ph = 2 * math.pi * np.cumsum(f) / SR
        return np.sin(ph) * np.exp(-t * 9) * np.clip(t / 0.002, 0, 1) * 0.45

    def snare():
        n = int(0.22 * SR)
        t = np.arange(n) / SR
        noise = fft_filter(rng.standard_normal(n), lo=900, hi=7000)
        body = np.sin(2 * math.pi * 190 * t) * np.exp(-t * 30)
        return (noise * np.exp(-t * 22) * 0.11 + body * 0.18) * np.clip(t / 0.001, 0, 1)

    def hat(length, decay):
        n = int(length * SR)
        t = np.arange(n) / SR
        noise = fft_filter(rng.standard_normal(n), lo=6500)
        return noise * np.exp(-t * decay) * np.clip(t / 0.001, 0, 1) * 0.09

    k, s = kick(), snare()
    for bar in range(N_BARS):
        t0 = bar * BAR
        section_b = 8 <= bar < 16
        for b in (0, 2):
            mix.add(t0 + b * BEAT, pan(k, 0))
        if bar % 4 == 3:
            mix.add(t0 + 3.5 * BEAT, pan(k * 0.7, 0))
        if section_b and bar % 2 == 1:
            mix.add(t0 + 2.5 * BEAT, pan(k * 0.6, 0))
        for b in (1, 3):
            mix.add(t0 + b * BEAT, pan(s, 0.05))
        if bar % 4 == 3:
            mix.add(t0 + 3.75 * BEAT, pan(s * 0.5, 0.05))
        for i in range(8):
            open_hat = (i == 7) and bar % 2 == 1
            h = hat(0.25, 12) if open_hat else hat(0.06, 60)
            g = 0.9 if i % 2 else 0.55
            mix.add(t0 + i * BEAT / 2, pan(h * g, 0.35))
        if section_b:
            for i in range(16):            # soft shaker in the middle section
                mix.add(t0 + i * BEAT / 4, pan(hat(0.04, 90) * (0.35 if i % 2 else 0.2), -0.4))


def render():
    mix, echo_bus = Mix(), Mix()
    pad_voice(mix)
    bass_voice(mix)
    arp_voice(mix, echo_bus)
    lead_voice(mix, echo_bus)
    drums(mix)
    wet = circular_echo(echo_bus.buf, 0.75 * BEAT, 0.38, 5, spread=True)
    out = mix.buf + 0.45 * fft_filter(wet, lo=250, hi=5000)
    out = out + 0.35 * room(out)
    # gentle saturation keeps the peaks round, then set the final level
    out = out / np.max(np.abs(out))
    out = np.tanh(2.2 * out) / np.tanh(2.2)
    out = out * (0.27 / np.max(np.abs(out)))
    return out
