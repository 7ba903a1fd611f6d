#pragma once
// Short MIDI messages packed as the Windows calls pass them: status in the low byte, then the
// first and the second data byte.
#include <cstddef>
#include <cstdint>

// The bytes a packed message sends: 3 for 8x-Bx, Ex and F2, 2 for Cx, Dx, F1 and F3, 1 for the
// other system bytes; 0 for what cannot go alone: a data byte in the status place (running
// status, which the ports do not keep) and the SysEx bytes F0 and F7.
size_t ShortMessageLength(uint32_t Packed);

// What an input passes on: the timing clock (F8) and active sensing (FE) stop here.
inline bool KeptOnInput(uint8_t Status) { return Status != 0xF8 && Status != 0xFE; }

inline uint32_t PackShortMessage(const uint8_t* Bytes, size_t Length)
{
    uint32_t Packed = 0;
    for (size_t I = 0; I < Length && I < 3; ++I)
        Packed |= uint32_t(Bytes[I]) << (8 * I);
    return Packed;
}
