#!/usr/bin/python3
"""Writes SampleEffectsGoldens.h: a stereo test signal after each per-value sample effect,
computed in double precision with numpy from the effects' formulas. Run from this folder:
    /usr/bin/python3 sample_effects_goldens.py > SampleEffectsGoldens.h
"""
import math
import numpy as np

N = 96
RATE = 22050.0  # effect rates are tuned at 44100 Hz: k = 2 here
K = 44100.0 / RATE

# name, settings (fields not named are at their off values)
CASES = [
    ("WarpFasterStart", dict(fx3=384)),
    ("WarpFasterEnd", dict(fx3=160)),
    ("Sine", dict(sine=100, sinevol=200)),
    ("Filter", dict(cut=400, res=300)),
    ("Attack", dict(attack=300)),
    ("Decay", dict(decay=200)),
    ("Preamp", dict(preamp=8)),
    ("Colour", dict(colour=200)),
    ("Fade", dict(fade=1)),
    ("CenterDC", dict(center=1)),
    ("FlipY", dict(flip=1)),
    ("Normalize", dict(normalize=1)),
    ("SmoothLoop", dict(smooth=512, loop=(20, 83))),
    ("AllTogether", dict(fx3=300, sine=40, sinevol=128, cut=700, res=100, attack=64, decay=64, preamp=4,
                         colour=64, fade=1, center=1, flip=1, normalize=1, smooth=1024, loop=(10, 90))),
]
DEFAULTS = dict(fx3=256, sine=128, sinevol=0, cut=1024, res=0, attack=0, decay=0, preamp=0, colour=128,
                fade=0, center=0, flip=0, normalize=0, smooth=0, loop=(-1, -1))


def source():
    i = np.arange(N, dtype=np.float64)
    left = 0.5 * np.sin(2 * math.pi * i / 37) + 0.1
    right = 0.4 * np.cos(2 * math.pi * i / 23) - 0.05
    return np.stack([left, right], axis=1).astype(np.float32).astype(np.float64)


SINE = np.sin(2 * math.pi * np.arange(16384) / 16384).astype(np.float32).astype(np.float64)


def catmull_rom(x, p):
    t = int(p)
    at = lambda j: x[j] if 0 <= j < len(x) else 0.0
    x0, x1, x2, x3, f = at(t - 1), at(t), at(t + 1), at(t + 2), p - t
    return x1 + 0.5 * f * ((x2 - x0) + f * ((2 * x0 - 5 * x1 + 4 * x2 - x3) + f * (3 * (x1 - x2) + x3 - x0)))


def value_pass(x, c, s):
    u = N - 1
    z = 1 / u / 256
    copy = x.copy()
    m = abs(s["fx3"] - 256) / 256
    depth = s["sinevol"] / 256
    phase = 0.0 if c == 0 else 4096.0
    step = (s["sine"] + 8) * 16384 * K / 5760
    filt = s["cut"] < 1024 or s["res"] > 0
    f = (math.exp(s["cut"] / 1024 * math.log(601)) - 1) / 600 * K
    r = 1 - (math.exp((1024 - s["res"]) / 1024 * math.log(601)) - 1) / 600
    low = band = 0.0
    out = np.empty(N)
    for i in range(N):
        v = x[i]
        if s["fx3"] != 256:
            if s["fx3"] > 256:
                h = u * math.sin(i / u * math.pi / 2)
            else:
                h = u * (1 + (2 / math.pi) * math.asin(i / u - 1))
            v = catmull_rom(copy, i * (1 - m) + h * m)
        if depth > 0:
            v = v * SINE[int(phase)] * depth + v * (1 - depth)
            phase = math.fmod(phase + step, 16384)
        if filt:
            band += (v - low) * f
            low += band
            band *= r
            v = low
        if s["attack"] > 0:
            v *= max(0.0, 1 - (u - i) * s["attack"] * z)
        if s["decay"] > 0:
            v *= max(0.0, 1 - i * s["decay"] * z)
        if s["preamp"] > 0:
            v *= 1 + s["preamp"] / 16
        out[i] = np.float32(v)
    return out


def process(s):
    x = source()
    for c in range(2):
        x[:, c] = value_pass(x[:, c], c, s)
    if s["colour"] != 128:
        a = (((s["colour"] * 192) >> 8) - 96) / 128
        for c in range(2):
            y = 0.0
            for i in range(N):
                y = x[i, c] + a * y
                x[i, c] = np.float32(y)
    if s["fade"]:
        w = math.pi / 2 / (N - 1)
        for i in range(N):
            x[i, 0] = np.float32(x[i, 0] * math.cos(i * w))
            x[i, 1] = np.float32(x[i, 1] * math.cos((N - 1 - i) * w))
    if s["center"]:
        x = (x - x.mean(axis=0)).astype(np.float32).astype(np.float64)
    if s["flip"]:
        x = -x
    if s["normalize"]:
        x = (x / np.abs(x).max()).astype(np.float32).astype(np.float64)
    start, end = s["loop"]
    if s["smooth"] >= 1 and start >= 0:
        n = (end - start + 1) * s["smooth"] // 2048
        for j in range(n):
            x[end - n + 1 + j] = (x[end - n + 1 + j] * (1 - j / n) + x[start + j] * (j / n)).astype(np.float32)
        start += n
    return x, start


print("#pragma once")
print("// Written by sample_effects_goldens.py; do not edit.")
print("#include <cstdint>")
print()
print("struct TSampleFXGolden {")
print("    const char* Name;")
print("    int32_t FX3, Sine, SineVol, Cut, Res, Attack, Decay, Preamp, Colour;")
print("    bool Fade, CenterDC, FlipY, Normalize;")
print("    int32_t Smooth, LoopStart, LoopEnd, LoopStartAfter;")
print("    float Frames[%d];" % (2 * N))
print("};")
print()
print("inline constexpr int32_t SampleFXGoldenFrames = %d;" % N)
print("inline constexpr double SampleFXGoldenRate = %r;" % RATE)
print()
print("inline const TSampleFXGolden SampleFXGoldens[] = {")
for name, over in CASES:
    s = dict(DEFAULTS, **over)
    out, loop_after = process(s)
    b = lambda v: "true" if v else "false"
    vals = ", ".join("%.9ef" % v for v in out.reshape(-1))
    print('    {"%s", %d, %d, %d, %d, %d, %d, %d, %d, %d, %s, %s, %s, %s, %d, %d, %d, %d,' %
          (name, s["fx3"], s["sine"], s["sinevol"], s["cut"], s["res"], s["attack"], s["decay"], s["preamp"],
           s["colour"], b(s["fade"]), b(s["center"]), b(s["flip"]), b(s["normalize"]), s["smooth"],
           s["loop"][0], s["loop"][1], loop_after))
    print("     {%s}}," % vals)
print("};")
