#pragma once
// Little-endian fields of binary states, read and written one by one. Reads raise EReadError
// when the stream ends early.
#include <cstdint>

class TStream;

uint8_t ReadUInt8(TStream& Stream);
int32_t ReadInt32LE(TStream& Stream);
float ReadFloat32LE(TStream& Stream);
double ReadFloat64LE(TStream& Stream);

void WriteUInt8(TStream& Stream, uint8_t Value);
void WriteInt32LE(TStream& Stream, int32_t Value);
void WriteFloat32LE(TStream& Stream, float Value);
void WriteFloat64LE(TStream& Stream, double Value);
