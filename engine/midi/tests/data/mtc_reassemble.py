#!/usr/bin/env python3
# Rebuilds MIDI time code from quarter-frame data bytes (one hexadecimal byte a line, the bytes
# after each F1), as a receiver does: a cycle starts with piece 0 and ends with piece 7. Prints
# each complete cycle as "hh:mm:ss:ff rate", rate being the code in the top bits of the hours.
import sys


def main(path):
    pieces = None
    with open(path) as source:
        for line in source:
            line = line.strip()
            if not line:
                continue
            data = int(line, 16)
            piece, nibble = data >> 4, data & 0x0F
            if piece == 0:
                pieces = {}
            if pieces is None or piece != len(pieces):
                pieces = None
                continue
            pieces[piece] = nibble
            if piece == 7:
                frames = pieces[0] | (pieces[1] & 0x1) << 4
                seconds = pieces[2] | (pieces[3] & 0x3) << 4
                minutes = pieces[4] | (pieces[5] & 0x3) << 4
                hours = pieces[6] | (pieces[7] & 0x1) << 4
                rate = (pieces[7] >> 1) & 0x3
                print("%02d:%02d:%02d:%02d %d" % (hours, minutes, seconds, frames, rate))
                pieces = None


if __name__ == "__main__":
    main(sys.argv[1])
