# Prints the LFO line points that PluginEnvSheet_test expects, computed apart from the program.
import math

delay, attack, amt, speed, rng = 612, 100 + 256 * 7, 64, 32950, 128
W, H, LW = 40, 30, 1.3333
dsteps = (delay - 100) / 256
fsteps = (attack - 100) / 256 + 1
step = int(2**30 / (speed / 256 + 32))
out = []
for i in range(int(W * 4) + 1):
    y = H / 2
    if i >= dsteps:
        k = i - math.ceil(dsteps)
        phase = (k * step) % 2**30
        v = math.sin(2 * math.pi * (phase >> 16) / 16384)
        fade = min(1, (i - dsteps) / fsteps)
        y = H / 2 - v * fade * (H - LW) * amt / (2 * rng)
    out.append((i, y))
for i in (0, 1, 2, 3, 5, 9, 40, 97, 160):
    print("{%d, %.6f}," % out[i])
