#pragma once
// The sample types of the callback output's channels: names, sizes, and the conversions between
// the engine's float samples and each type. Out of range samples saturate at full scale rather
// than wrapping to the opposite sign.
#include <cstdint>

enum : int32_t {
    ASIOSTInt16MSB = 0,
    ASIOSTInt24MSB = 1,
    ASIOSTInt32MSB = 2,
    ASIOSTFloat32MSB = 3,
    ASIOSTFloat64MSB = 4,
    ASIOSTInt32MSB16 = 8,
    ASIOSTInt32MSB18 = 9,
    ASIOSTInt32MSB20 = 10,
    ASIOSTInt32MSB24 = 11,
    ASIOSTInt16LSB = 16,
    ASIOSTInt24LSB = 17,
    ASIOSTInt32LSB = 18,
    ASIOSTFloat32LSB = 19,
    ASIOSTFloat64LSB = 20,
    ASIOSTInt32LSB16 = 24,
    ASIOSTInt32LSB18 = 25,
    ASIOSTInt32LSB20 = 26,
    ASIOSTInt32LSB24 = 27,
};

// "" and 0 for a type this output does not know.
const char* ASIOSampleTypeName(int32_t Type);
int32_t ASIOSampleTypeSize(int32_t Type);
// Clip detection applies to every type but the float ones.
bool ASIOSampleTypeClips(int32_t Type);

// Count samples of one channel: Source[0], Source[Stride], ... into Dest packed as Type.
void FloatToASIOSamples(int32_t Type, const float* Source, int32_t Stride, void* Dest, int32_t Count);
// Count packed samples of Type into Dest[0], Dest[Stride], ...
void ASIOSamplesToFloat(int32_t Type, const void* Source, float* Dest, int32_t Stride, int32_t Count);
