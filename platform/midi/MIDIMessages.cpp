/*
 * Finds a packed short message's length from its status byte alone: 0x007F3C90 has status 0x90 and
 * so sends three bytes.
 */
#include "platform/midi/MIDIMessages.h"

size_t ShortMessageLength(uint32_t Packed)
{
    const uint8_t Status = uint8_t(Packed);
    if (Status < 0x80 || Status == 0xF0 || Status == 0xF7)
        return 0;
    if (Status < 0xF0) {
        const uint8_t Kind = Status & 0xF0;
        return Kind == 0xC0 || Kind == 0xD0 ? 2 : 3;
    }
    if (Status == 0xF2)
        return 3;
    if (Status == 0xF1 || Status == 0xF3)
        return 2;
    return 1;
}
