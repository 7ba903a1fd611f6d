/*
 * Converts one channel between the engine's floats and a packed device format. A single table
 * gives each known type its width, byte order and full scale; both directions look the type up
 * there first and do nothing when it is missing. On the way, a sample passes through a 64-bit
 * pattern, so byte order is handled in one pair of helpers and the number format in the loops.
 * Little-endian 32-bit floats skip that path and are copied bit for bit.
 */
#include "platform/audio/ASIOSampleTypes.h"

#include <cmath>
#include <cstring>

namespace {

struct TASIOTypeInfo {
    const char* Name;
    int32_t Size;
    bool BigEndian;
    bool Float;
    int32_t Bytes;   // integer bytes written (24-bit: 3)
    double Scale;    // full scale of an integer type
};

// The 32-bit type's full scale keeps 100 codes of headroom: in float it would round to
// 2147483520, so it is applied in double.
constexpr double ASIOInt32Scale = 2147483547.0;

// For an unknown type Info is left unset, so callers must test the result before reading it.
// Except in the full 32-bit types, an integer Scale is the largest positive code: 18 bits in a
// 32-bit word give 2^17 - 1 = 131071.
bool LookUpASIOType(int32_t Type, TASIOTypeInfo& Info)
{
    switch (Type) {
    case ASIOSTInt16MSB: Info = {"Int16MSB", 2, true, false, 2, 32767.0}; return true;
    case ASIOSTInt24MSB: Info = {"Int24MSB", 3, true, false, 3, 8388607.0}; return true;
    case ASIOSTInt32MSB: Info = {"Int32MSB", 4, true, false, 4, ASIOInt32Scale}; return true;
    case ASIOSTFloat32MSB: Info = {"Float32MSB", 4, true, true, 4, 1.0}; return true;
    case ASIOSTFloat64MSB: Info = {"Float64MSB", 8, true, true, 8, 1.0}; return true;
    case ASIOSTInt32MSB16: Info = {"Int32MSB16", 4, true, false, 4, 32767.0}; return true;
    case ASIOSTInt32MSB18: Info = {"Int32MSB18", 4, true, false, 4, 131071.0}; return true;
    case ASIOSTInt32MSB20: Info = {"Int32MSB20", 4, true, false, 4, 524287.0}; return true;
    case ASIOSTInt32MSB24: Info = {"Int32MSB24", 4, true, false, 4, 8388607.0}; return true;
    case ASIOSTInt16LSB: Info = {"Int16LSB", 2, false, false, 2, 32767.0}; return true;
    case ASIOSTInt24LSB: Info = {"Int24LSB", 3, false, false, 3, 8388607.0}; return true;
    case ASIOSTInt32LSB: Info = {"Int32LSB", 4, false, false, 4, ASIOInt32Scale}; return true;
    case ASIOSTFloat32LSB: Info = {"Float32LSB", 4, false, true, 4, 1.0}; return true;
    case ASIOSTFloat64LSB: Info = {"Float64LSB", 8, false, true, 8, 1.0}; return true;
    case ASIOSTInt32LSB16: Info = {"Int32LSB16", 4, false, false, 4, 32767.0}; return true;
    case ASIOSTInt32LSB18: Info = {"Int32LSB18", 4, false, false, 4, 131071.0}; return true;
    case ASIOSTInt32LSB20: Info = {"Int32LSB20", 4, false, false, 4, 524287.0}; return true;
    case ASIOSTInt32LSB24: Info = {"Int32LSB24", 4, false, false, 4, 8388607.0}; return true;
    default: return false;
    }
}

// The reading scale of an integer type: a power of two, so that full scale reads back just
// under 1.0.
double ASIOReadScale(int32_t Type)
{
    switch (Type) {
    case ASIOSTInt16MSB: case ASIOSTInt16LSB: case ASIOSTInt32MSB16: case ASIOSTInt32LSB16: return 1.0 / 32768;
    case ASIOSTInt32MSB18: case ASIOSTInt32LSB18: return 1.0 / 131072;
    case ASIOSTInt32MSB20: case ASIOSTInt32LSB20: return 1.0 / 524288;
    case ASIOSTInt24MSB: case ASIOSTInt24LSB: case ASIOSTInt32MSB24: case ASIOSTInt32LSB24: return 1.0 / 8388608;
    default: return 1.0 / 2147483648.0;
    }
}

// NaN gives silence.
double SaturateASIOSample(float X)
{
    if (X > 1.0f)
        return 1.0;
    if (X >= -1.0f)
        return X;
    // NaN fails both tests above and this one too, and so ends as 0.0.
    return X < -1.0f ? -1.0 : 0.0;
}

// Takes the lowest byte first and mirrors the index for big-endian: with Bytes 3, byte 0 lands in
// Dest[2]. Bits above the written bytes are dropped.
void PutASIOBytes(uint8_t* Dest, uint64_t Bits, int32_t Bytes, bool BigEndian)
{
    for (int32_t B = 0; B < Bytes; ++B)
        Dest[BigEndian ? Bytes - 1 - B : B] = uint8_t(Bits >> (8 * B));
}

// The unread high bits stay zero, so a negative integer still needs its sign extended by the
// caller.
uint64_t GetASIOBytes(const uint8_t* Source, int32_t Bytes, bool BigEndian)
{
    uint64_t Bits = 0;
    for (int32_t B = 0; B < Bytes; ++B)
        Bits |= uint64_t(Source[BigEndian ? Bytes - 1 - B : B]) << (8 * B);
    return Bits;
}

} // namespace

const char* ASIOSampleTypeName(int32_t Type)
{
    TASIOTypeInfo Info;
    return LookUpASIOType(Type, Info) ? Info.Name : "";
}

int32_t ASIOSampleTypeSize(int32_t Type)
{
    TASIOTypeInfo Info;
    return LookUpASIOType(Type, Info) ? Info.Size : 0;
}

bool ASIOSampleTypeClips(int32_t Type)
{
    return Type != ASIOSTFloat32MSB && Type != ASIOSTFloat64MSB && Type != ASIOSTFloat32LSB && Type != ASIOSTFloat64LSB;
}

void FloatToASIOSamples(int32_t Type, const float* Source, int32_t Stride, void* Dest, int32_t Count)
{
    TASIOTypeInfo Info;
    if (!LookUpASIOType(Type, Info))
        return;
    auto* Out = static_cast<uint8_t*>(Dest);
    // No saturation on this path: values outside -1..1 and NaN pass through unchanged.
    if (Type == ASIOSTFloat32LSB) {
        for (int32_t I = 0; I < Count; ++I)
            std::memcpy(Out + 4 * I, &Source[I * Stride], 4);
        return;
    }
    for (int32_t I = 0; I < Count; ++I, Out += Info.Size) {
        const float X = Source[I * Stride];
        uint64_t Bits;
        if (Info.Float && Info.Size == 4) {
            uint32_t B;
            std::memcpy(&B, &X, 4);
            Bits = B;
        } else if (Info.Float) {
            const double D = X;
            std::memcpy(&Bits, &D, 8);
        } else {
            // Scaling both ends by the positive maximum keeps the range symmetric: in 16 bits -1.0
            // becomes -32767, not -32768. The cast keeps two's complement, so the low two bytes
            // are 80 01, and a narrow value in a 32-bit word gets its sign in the upper bytes.
            Bits = uint64_t(std::llrint(SaturateASIOSample(X) * Info.Scale));
        }
        PutASIOBytes(Out, Bits, Info.Bytes, Info.BigEndian);
    }
}

void ASIOSamplesToFloat(int32_t Type, const void* Source, float* Dest, int32_t Stride, int32_t Count)
{
    TASIOTypeInfo Info;
    if (!LookUpASIOType(Type, Info))
        return;
    const auto* In = static_cast<const uint8_t*>(Source);
    if (Type == ASIOSTFloat32LSB) {
        for (int32_t I = 0; I < Count; ++I)
            std::memcpy(&Dest[I * Stride], In + 4 * I, 4);
        return;
    }
    // A 1.0 written as 32767 reads back as 32767 / 32768, about 0.99997. Float types get the
    // default scale but do not use it.
    const double Scale = ASIOReadScale(Type);
    for (int32_t I = 0; I < Count; ++I, In += Info.Size) {
        const uint64_t Bits = GetASIOBytes(In, Info.Bytes, Info.BigEndian);
        float& Out = Dest[I * Stride];
        if (Info.Float && Info.Size == 4) {
            const uint32_t B = uint32_t(Bits);
            std::memcpy(&Out, &B, 4);
        } else if (Info.Float) {
            double D;
            std::memcpy(&D, &Bits, 8);
            Out = float(D);
        } else {
            // Sign-extend from the bytes the type holds.
            const int32_t Shift = 64 - 8 * Info.Bytes;
            // For 24 bits Shift is 40: 0x800000 moves up to the sign bit and comes back as
            // -8388608, which the scale turns into -1.0.
            const int64_t Value = int64_t(Bits << Shift) >> Shift;
            Out = float(double(Value) * Scale);
        }
    }
}
