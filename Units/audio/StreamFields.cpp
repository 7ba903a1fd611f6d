/*
 * Moves fixed-width numbers to and from a stream as little-endian bytes, whatever the machine's
 * own byte order. The public functions only choose a width and convert the bits; ReadLE and
 * WriteLE handle the bytes.
 */
#include "Units/audio/StreamFields.h"

#include <bit>

#include "platform/vcl/Classes.h"

namespace {

uint64_t ReadLE(TStream& Stream, int Bytes)
{
    // Bytes must be 1 to 8, the size of Raw.
    uint8_t Raw[8];
    Stream.ReadBuffer(Raw, Bytes);
    uint64_t Value = 0;
    // The last byte is the most significant, so it enters first: 0x34 0x12 gives 0x12, then
    // 0x1234.
    for (int I = Bytes - 1; I >= 0; --I)
        Value = Value << 8 | Raw[I];
    return Value;
}

void WriteLE(TStream& Stream, uint64_t Value, int Bytes)
{
    uint8_t Raw[8];
    for (int I = 0; I < Bytes; ++I, Value >>= 8)
        Raw[I] = static_cast<uint8_t>(Value);
    Stream.WriteBuffer(Raw, Bytes);
}

} // namespace

uint8_t ReadUInt8(TStream& Stream) { return static_cast<uint8_t>(ReadLE(Stream, 1)); }
int32_t ReadInt32LE(TStream& Stream) { return static_cast<int32_t>(static_cast<uint32_t>(ReadLE(Stream, 4))); }
float ReadFloat32LE(TStream& Stream) { return std::bit_cast<float>(static_cast<uint32_t>(ReadLE(Stream, 4))); }
double ReadFloat64LE(TStream& Stream) { return std::bit_cast<double>(ReadLE(Stream, 8)); }

void WriteUInt8(TStream& Stream, uint8_t Value) { WriteLE(Stream, Value, 1); }
void WriteInt32LE(TStream& Stream, int32_t Value) { WriteLE(Stream, static_cast<uint32_t>(Value), 4); }
void WriteFloat32LE(TStream& Stream, float Value) { WriteLE(Stream, std::bit_cast<uint32_t>(Value), 4); }
void WriteFloat64LE(TStream& Stream, double Value) { WriteLE(Stream, std::bit_cast<uint64_t>(Value), 8); }
