# Lists the chunks of a WAV file as lines of text, read with struct alone, for tests that
# check recorded files independently of the program's own reader:
#   riff <RIFF size> <file size - 8>
#   fmt <size> <tag> <channels> <rate> <bytes/s> <block align> <bits>
#   data <size> pad <pad byte or -> 
#   acid <flags> <root> <0x80 word> <single> <beats> <beats per bar> <beat unit> <tempo>
#   <id> <size>   for any other chunk
#   end <bytes left over after the last chunk>
import struct
import sys

raw = open(sys.argv[1], "rb").read()
tag, riff, wave = struct.unpack_from("<4sI4s", raw, 0)
assert tag == b"RIFF" and wave == b"WAVE", "not a WAV file"
print("riff", riff, len(raw) - 8)
pos = 12
while pos + 8 <= len(raw):
    cid, size = struct.unpack_from("<4sI", raw, pos)
    body = pos + 8
    name = cid.decode("latin-1").strip()
    pad = size & 1
    if cid == b"fmt ":
        print("fmt", size, *struct.unpack_from("<HHIIHH", raw, body))
    elif cid == b"data":
        print("data", size, "pad", raw[body + size] if pad and body + size < len(raw) else "-")
    elif cid == b"acid":
        flags, root, word, single, beats, num, den, tempo = struct.unpack_from("<IHHfIHHf", raw, body)
        print("acid", flags, root, word, single, beats, num, den, round(tempo, 3))
    else:
        print(name, size)
    pos = body + size + pad
print("end", len(raw) - pos)
