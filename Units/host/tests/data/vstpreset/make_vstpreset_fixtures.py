#!/usr/bin/env python3
"""Writes the .vstpreset fixtures of the preset reader's tests, one line each, and copies them
into the fuzz target's seed corpus. Run from this folder."""
import shutil
import struct

FAKE = "5A1E00110011" + "4E00" + "8001020304050611"  # the fake's component class
OTHER = "0123456789ABCDEF0123456789ABCDEF"


def preset(cid, chunks, count=None, list_offset=None, cut=0, extra_entries=()):
    """Header, the chunks' data one after another, then the list; cut drops bytes at the end."""
    data, entries = b"", []
    for cid4, body in chunks:
        entries.append((cid4, 48 + len(data), len(body)))
        data += body
    entries += list(extra_entries)
    offset = 48 + len(data) if list_offset is None else list_offset
    lst = b"List" + struct.pack("<i", len(entries) if count is None else count)
    lst += b"".join(i.encode() + struct.pack("<qq", o, s) for i, o, s in entries)
    out = b"VST3" + struct.pack("<i", 1) + cid.encode() + struct.pack("<q", offset) + data + lst
    return out[: len(out) - cut]


FIXTURES = {
    "comp-and-cont": preset(FAKE, [("Comp", b"comp-state"), ("Cont", b"ctrl-state")]),
    "comp-only": preset(FAKE, [("Comp", b"comp-state")]),
    "two-comps": preset(FAKE, [("Comp", b"first-comp"), ("Comp", b"second-comp"), ("Cont", b"ctrl-state")]),
    "other-class": preset(OTHER, [("Comp", b"comp-state"), ("Cont", b"ctrl-state")]),
    "many-entries": preset(FAKE, [("Comp", b"comp-state")] + [("Info", b"i")] * 299),
    "truncated-entry": preset(FAKE, [("Comp", b"comp-state"), ("Cont", b"ctrl-state"), ("Info", b"meta")], cut=1),
    "no-entries": preset(FAKE, [("Comp", b"comp-state")], count=0),
    "list-offset-zero": preset(FAKE, [("Comp", b"comp-state")], list_offset=0),
    "lying-entry": preset(FAKE, [], extra_entries=[("Comp", 1 << 40, 1 << 40)]),
}

for name, content in FIXTURES.items():
    with open(name + ".vstpreset", "wb") as f:
        f.write(content)
    shutil.copy(name + ".vstpreset", "../../corpus/VSTPresetFile_fuzz/" + name)
