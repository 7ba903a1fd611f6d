# A MIDI peer on JACK made with python-rtmidi, for the MIDI port tests: opens one output port on a
# client named by the first argument, says "ready", then follows its standard input: "send N"
# sends N rounds of notes, clock, active sensing and a SysEx, numbered from FIRST when "send N FIRST"
# is said; "on N" and "off N" play or release note N alone; "quit" ends.
import sys
import time

import rtmidi

out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name=sys.argv[1])
out.open_virtual_port("out")
print("ready", flush=True)
sysex = [0xF0] + [i % 128 for i in range(1, 299)] + [0xF7]
for line in sys.stdin:
    words = line.split()
    if not words or words[0] == "quit":
        break
    if words[0] == "send":
        first = int(words[2]) if len(words) > 2 else 0
        for n in range(first, first + int(words[1])):
            for message in ([0x90, 0x3C, 1 + n % 127], [0xF8], [0xFE], [0xF1, n % 128], [0xFA], [0xFB], [0xFC],
                            sysex, [0xB0, 0x07, n % 128], [0xC1, 0x05], [0x80, 0x3C, 0x00]):
                out.send_message(message)
            time.sleep(0.01)
        print("sent", flush=True)
    if words[0] in ("on", "off"):
        out.send_message([0x90, int(words[1]), 100] if words[0] == "on" else [0x80, int(words[1]), 0])
out.close_port()
