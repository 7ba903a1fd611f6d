#!/usr/bin/env python3
"""Writes marked.aif (here) and the seed corpora of the AIFF and XI fuzz targets."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, '..', 'corpus')


def chunk(cid, body):
    return cid + struct.pack('>I', len(body)) + body + (b'\0' if len(body) % 2 else b'')


def form(kind, chunks):
    body = kind + b''.join(chunks)
    return b'FORM' + struct.pack('>I', len(body)) + body


RATE_44100 = bytes([0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0])


def comm(chans, frames, bits, compression=b''):
    return chunk(b'COMM', struct.pack('>hIh', chans, frames, bits) + RATE_44100 + compression)


def marker(mid, pos, name):
    b = struct.pack('>hIB', mid, pos, len(name)) + name
    return b + (b'\0' if len(name) % 2 == 0 else b'')


def marked_aiff():
    frames = 32
    data = b''.join(struct.pack('>hh', i * 500, -i * 500) for i in range(frames))
    marks = struct.pack('>H', 3) + marker(1, 4, b'start') + marker(2, 20, b'end') + marker(3, 12, b'hit')
    inst = struct.pack('>bbbbbbhhhhhhh', 60, 0, 0, 127, 1, 127, 0, 1, 1, 2, 0, 0, 0)
    basc = struct.pack('>IIHHHHH', 1, 4, 60, 0, 4, 4, 1)
    trns = bytes(74) + struct.pack('>H', 1) + struct.pack('>II', 0, 8) + bytes(16)
    return form(b'AIFF', [comm(2, frames, 16), chunk(b'NAME', b'Marked'), chunk(b'INST', inst),
                          chunk(b'MARK', marks), chunk(b'basc', basc), chunk(b'trns', trns),
                          chunk(b'SSND', struct.pack('>II', 0, 0) + data)])


def aifc(bits, compression):
    width = (bits + 7) // 8
    values = [(i * 0x1234567) & ((1 << (8 * width)) - 1) for i in range(6)]
    order = 'little' if compression == b'sowt' else 'big'
    data = b''.join(v.to_bytes(width, order) for v in values)
    return form(b'AIFC', [chunk(b'FVER', struct.pack('>I', 0xA2805140)),
                          comm(1, 6, bits, compression + b'\x00\x00'),
                          chunk(b'SSND', struct.pack('>II', 0, 0) + data)])


def xi(sixteen, loop_kind):
    data = bytes((i * 37) & 0xFF for i in range(24))
    head = b'Extended Instrument:'.ljust(296, b'\0') + struct.pack('<H', 1)
    sample = struct.pack('<iii', len(data), 2, 8) + bytes([64, 0, loop_kind | (0x10 if sixteen else 0), 0, 0, 0])
    sample += b'seed'.ljust(22, b' ')
    return head + sample + data


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


write(os.path.join(HERE, 'marked.aif'), marked_aiff())
aiff_seeds = os.path.join(CORPUS, 'SmpLoader_AIFF_fuzz')
write(os.path.join(aiff_seeds, 'marked'), b'\x03' + marked_aiff())
for bits, comp in [(8, b'NONE'), (12, b'sowt'), (20, b'NONE'), (24, b'sowt'), (32, b'NONE')]:
    write(os.path.join(aiff_seeds, 'aifc_%d_%s' % (bits, comp.decode())), b'\x00' + aifc(bits, comp))
xi_seeds = os.path.join(CORPUS, 'SmpLoader_XI_fuzz')
write(os.path.join(xi_seeds, 'eight_forward'), xi(False, 1))
write(os.path.join(xi_seeds, 'sixteen_pingpong'), xi(True, 2))
