"""Small synthesis toolkit shared by the music and the sound effects."""
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

SR = 44100


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


def env_adsr(n, a, d, s, r, sr=SR):
    """Attack/decay/sustain envelope of n samples whose last r seconds fade
    linearly to zero (the release)."""
    t = np.arange(n) / sr
    e = np.where(t < a, t / max(a, 1e-9),
                 np.where(t < a + d, 1 - (1 - s) * (t - a) / max(d, 1e-9), s))
    if r > 0:
        e = e * np.clip((n / sr - t) / r, 0, 1)
    return e


def osc(kind, freq, n, sr=SR, phase=0.0, vib=None):
    """Band-limited-enough oscillators built from a few harmonics."""
    t = np.arange(n) / sr
    f = freq if vib is None else freq * (1 + vib)
    ph = 2 * math.pi * np.cumsum(np.broadcast_to(f, t.shape)) / sr + phase
    if kind == 'sine':
        return np.sin(ph)
    fmax = np.max(f)
    nh = max(1, int(min(40, (sr / 2.2) / fmax)))
    out = np.zeros(n)
    if kind == 'saw':
        for k in range(1, nh + 1):
            out += np.sin(k * ph) / k
        return out * (2 / math.pi)
    if kind == 'square':
        for k in range(1, nh + 1, 2):
            out += np.sin(k * ph) / k
        return out * (4 / math.pi)
    if kind == 'tri':
        for i, k in enumerate(range(1, nh + 1, 2)):
            out += (-1) ** i * np.sin(k * ph) / (k * k)
        return out * (8 / math.pi ** 2)
    raise ValueError(kind)


def one_pole_lowpass(x, cutoff, sr=SR):
    """Simple lowpass; works along axis 0."""
    a = math.exp(-2 * math.pi * cutoff / sr)
    y = np.empty_like(x)
    acc = np.zeros(x.shape[1:]) if x.ndim > 1 else 0.0
    for i in range(len(x)):
        acc = (1 - a) * x[i] + a * acc
        y[i] = acc
    return y


def fft_filter(x, lo=None, hi=None, sr=SR):
    """Brick-ish (smoothly tapered) FFT band filter for short sounds; being
    circular it is also exactly loop-safe for whole-loop buffers."""
    X = np.fft.rfft(x, axis=0)
    f = np.fft.rfftfreq(len(x), 1 / sr)
    g = np.ones_like(f)
    if lo is not None:
        g *= 1 / (1 + (lo / np.maximum(f, 1e-3)) ** 4)
    if hi is not None:
        g *= 1 / (1 + (f / hi) ** 4)
    if x.ndim > 1:
        g = g[:, None]
    return np.fft.irfft(X * g, n=len(x), axis=0)


def pan(mono, p):
    """Constant-power pan, p in -1 (left) .. 1 (right)."""
    a = (p + 1) * math.pi / 4
    return np.stack([mono * math.cos(a), mono * math.sin(a)], axis=-1)


def to_int16(x):
    return np.clip(np.round(x * 32767), -32768, 32767).astype(np.int16)


def write_wav(path, x, sr=SR):
    data = to_int16(x)
    ch = 1 if data.ndim == 1 else data.shape[1]
    with wave.open(path, 'wb') as w:
        w.setnchannels(ch)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(data.tobytes())


def read_wav(path):
    with wave.open(path, 'rb') as w:
        ch, n = w.getnchannels(), w.getnframes()
        data = np.frombuffer(w.readframes(n), np.int16).astype(np.float64) / 32768
    return data.reshape(-1, ch)


def write_mp3(path, x, bitrate=192):
    """Encode with lame; its LAME tag records the encoder delay and padding,
    so gapless decoders give back exactly the samples we wrote."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src.wav')
        write_wav(src, x)
        subprocess.run(['lame', '--quiet', '-b', str(bitrate), '-q', '2', src, path], check=True)


def decode_mp3(path):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'dec.wav')
        subprocess.run(['lame', '--quiet', '--decode', path, out], check=True)
        return read_wav(out)
