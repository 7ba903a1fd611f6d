# Makes the picture fixtures of DIBFiles_test in the folder given, each with the independent
# decode by PIL beside it (<name>.rgb: RGB bytes, <name>.rgba: RGBA bytes, rows top-down).
# BMP kinds PIL cannot write are written here field by field; RLE8 and the core header by
# ImageMagick. Run: /usr/bin/python3 make_picture_fixtures.py FOLDER
import os
import random
import struct
import subprocess
import sys

from PIL import Image

out = sys.argv[1]
random.seed(1)
W, H = 13, 7
src = Image.new("RGB", (W, H))
src.putdata([tuple(random.randrange(256) for _ in range(3)) for _ in range(W * H)])


def path(name):
    return os.path.join(out, name)


def decode(name, mode="RGB"):
    im = Image.open(path(name))
    im.load()
    open(path(name) + "." + mode.lower(), "wb").write(im.convert(mode).tobytes())


def bmp(name, bits, compression, rows_bottom_up, table=b"", masks=b"", image_size=None):
    data = b"".join(rows_bottom_up)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, bits, compression,
                       len(data) if image_size is None else image_size, 0, 0, len(table) // 4, 0)
    head = info + masks + table
    open(path(name), "wb").write(b"BM" + struct.pack("<IHHI", 14 + len(head) + len(data), 0, 0, 14 + len(head))
                                 + head + data)


def pad(row):
    return row + b"\0" * (-len(row) % 4)


# Written by PIL: 1, 8, 24 and 32 bits.
src.convert("1").save(path("b1.bmp"))
src.quantize(200).save(path("b8.bmp"))
src.save(path("b24.bmp"))
rgba = src.copy()
rgba.putalpha(Image.new("L", (W, H), 200))
rgba.save(path("b32.bmp"))

# 4 bits uncompressed and RLE4, 16-bit 5/6/5 and 5/5/5 bit fields.
pal = src.quantize(16)
idx = list(pal.getdata())
colors = pal.getpalette()[:48]
table = b"".join(struct.pack("<BBBB", colors[3 * i + 2], colors[3 * i + 1], colors[3 * i], 0) for i in range(16))
rows4, rle4 = [], []
for y in reversed(range(H)):
    line = idx[y * W:(y + 1) * W] + [0]
    rows4.append(pad(bytes((line[x] << 4) | line[x + 1] for x in range(0, W, 2))))
    enc = b""
    for x in range(0, W, 2):
        if x + 1 < W:
            enc += bytes([2, (line[x] << 4) | line[x + 1]])
        else:
            enc += bytes([1, line[x] << 4])
    rle4.append(enc + b"\0\0")
rle4[-1] += b"\0\1"
bmp("b4.bmp", 4, 0, rows4, table)
bmp("rle4.bmp", 4, 2, rle4, table)
px = list(src.getdata())
for name, (rs, gs, bs), masks in (("b565.bmp", (11, 5, 0), (0xF800, 0x07E0, 0x001F)),
                                  ("b555.bmp", (10, 5, 0), (0x7C00, 0x03E0, 0x001F))):
    gbits = 6 if masks[1] == 0x07E0 else 5
    rows = []
    for y in reversed(range(H)):
        rows.append(pad(b"".join(struct.pack("<H", (r >> 3) << rs | (g >> (8 - gbits)) << gs | (b >> 3) << bs)
                                 for r, g, b in px[y * W:(y + 1) * W])))
    bmp(name, 16, 3, rows, masks=struct.pack("<III", *masks))

# ImageMagick: RLE8 and the 12-byte core header.
im = "/usr/bin/convert-im6.q16"
src.quantize(12).save(path("p12.png"))
subprocess.check_call([im, path("p12.png"), "-compress", "RLE", "BMP3:" + path("rle8.bmp")])
subprocess.check_call([im, path("p12.png"), "-type", "Palette", "BMP2:" + path("core.bmp")])

for name in ("b1.bmp", "b4.bmp", "b8.bmp", "b24.bmp", "b32.bmp", "rle4.bmp", "rle8.bmp", "b565.bmp", "b555.bmp",
             "core.bmp"):
    decode(name)

# PNG: RGBA with a half-transparent white first pixel and 72 PPI; RGB, grey and palette without.
rgba = Image.new("RGBA", (W, H))
rgba.putdata([(255, 255, 255, 128)] + [tuple(random.randrange(256) for _ in range(4)) for _ in range(W * H - 1)])
rgba.save(path("rgba.png"), dpi=(72, 72))
src.save(path("rgb.png"))
src.convert("L").save(path("grey.png"))
src.quantize(50).save(path("pal.png"), dpi=(300, 300))
decode("rgba.png", "RGBA")
for name in ("rgb.png", "grey.png", "pal.png"):
    decode(name)

# TGA 24 and 32 bits as PIL writes them (uncompressed).
src.save(path("t24.tga"))
rgba.save(path("t32.tga"))
decode("t24.tga")
decode("t32.tga", "RGBA")

# JPEG: 960 x 480, a smooth picture.
photo = Image.new("RGB", (960, 480))
photo.putdata([(x * 255 // 959, y * 255 // 479, (x + y) % 256) for y in range(480) for x in range(960)])
photo.save(path("photo.jpg"), quality=90)
decode("photo.jpg")
