#!/usr/bin/env python3
"""Rebuilds the demo project's song from its samples alone and compares it with a render.

Every note of the demo plays its sample once at its own pitch with the same default levels, so
the song is the samples placed at their steps' times, mixed by sox, times one gain: the one
the default levels make. Prints that gain and how far the render's residual stays below it.
usage: DemoMix.py SAMPLE_FOLDER RENDER.wav WORK_FOLDER
"""
import array
import math
import os
import subprocess
import sys
import wave

RATE, TEMPO, PPQ, BARS = 44100, 125, 96, 8
BAR = 4 * PPQ
BEAT = PPQ


def steps(pattern):
    """The (sample, tick in the bar) of one bar of a pattern, as the demo's author wrote it."""
    if pattern == 2:
        return [("Chord", 0), ("Chord", BEAT + BEAT // 2)]
    out = []
    for beat in range(4):
        out.append(("Kick", beat * BEAT))
        if beat % 2:
            out.append(("Snare", beat * BEAT))
        out.append(("Hat", beat * BEAT + BEAT // 2))
    out += [("Bass", 3 * BEAT // 4), ("Bass", 2 * BEAT + 3 * BEAT // 4)]
    return out


def hits():
    for bar in range(BARS):
        for pattern in (1, 2):
            if pattern == 1 or bar >= 4:
                for name, tick in steps(pattern):
                    frames = (bar * BAR + tick) * RATE * 60 / (TEMPO * PPQ)
                    assert frames == int(frames)
                    yield name, int(frames)


def read_left(path):
    with wave.open(path) as w:
        data = array.array("h", w.readframes(w.getnframes()))
        return data[0 :: w.getnchannels()]


def main():
    samples, render, work = sys.argv[1:4]
    placed = []
    for i, (name, start) in enumerate(hits()):
        out = os.path.join(work, "hit%03d.wav" % i)
        subprocess.run(["sox", os.path.join(samples, name + ".wav"), out, "pad", "%ds" % start], check=True)
        placed.append(out)
    mix = os.path.join(work, "mix.wav")
    inputs = []
    # A quarter each: the sum of overlapping hits stays below full scale; the gain absorbs it.
    for p in placed:
        inputs += ["-v", "0.25", p]
    subprocess.run(["sox", "-m"] + inputs + ["-e", "floating-point", "-b", "32", mix], check=True)
    ours = read_left(render)
    raw = subprocess.run(["sox", mix, "-t", "f32", "-"], check=True, capture_output=True).stdout
    theirs = array.array("f", raw)
    n = max(len(ours), len(theirs))
    get = lambda a, i: a[i] if i < len(a) else 0.0
    o = [get(ours, i) / 32768.0 for i in range(n)]
    t = [get(theirs, i) for i in range(n)]
    gain = sum(x * y for x, y in zip(o, t)) / sum(y * y for y in t)
    residual = sum((x - gain * y) ** 2 for x, y in zip(o, t))
    signal = sum((gain * y) ** 2 for y in t)
    print("gain %.6f residual_db %.2f" % (gain, 10 * math.log10(max(residual, 1e-30) / signal)))


if __name__ == "__main__":
    main()
