/*
 * Checks the conversion between float samples and the ASIO sample types, driven by a table. One
 * loop writes six inputs as each listed type, decodes the raw bytes with helpers of its own and
 * also reads them back through the converter, so a byte-order mistake made in both directions
 * still shows. Two short tests pin the 24-bit big-endian layout and the answers for unknown type
 * numbers.
 */
#include "platform/audio/ASIOSampleTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// 0, full scale both ways, beyond full scale both ways, and an odd value.
const float TypeInputs[6] = {0.0f, 1.0f, -1.0f, 1.2f, -1.2f, 0.3f};

// One row of the table: what should be reported about a type and, for integers, the exact values
// to be stored. Float rows leave ReadDivisor and Written at zero, and the test does not read them.
struct TTypeCase {
    int32_t Type;
    const char* Name;
    int32_t Size;
    bool BigEndian;
    bool IsFloat;
    double ReadDivisor;     // an integer type reads back as value / divisor
    int64_t Written[6];     // the integer type's values for TypeInputs
};

constexpr int64_t I16[6] = {0, 32767, -32767, 32767, -32767, 9830};
constexpr int64_t I18[6] = {0, 131071, -131071, 131071, -131071, 39321};
constexpr int64_t I20[6] = {0, 524287, -524287, 524287, -524287, 157286};
constexpr int64_t I24[6] = {0, 8388607, -8388607, 8388607, -8388607, 2516582};
// Full scale here is 100 below the largest int32. The float nearest 0.3, times 2147483547, is
// about 644245089.7, so the last value expects rounding to nearest, not truncation.
constexpr int64_t I32[6] = {0, 2147483547, -2147483547, 2147483547, -2147483547, 644245090};

TTypeCase TypeCase(int32_t Type, const char* Name, int32_t Size, bool BigEndian, bool IsFloat, double Divisor,
               const int64_t* Values)
{
    TTypeCase C{Type, Name, Size, BigEndian, IsFloat, Divisor, {}};
    if (Values)
        std::memcpy(C.Written, Values, sizeof(C.Written));
    return C;
}

std::vector<TTypeCase> AllTypes()
{
    return {
        TypeCase(ASIOSTInt16MSB, "Int16MSB", 2, true, false, 32768.0, I16),
        TypeCase(ASIOSTInt24MSB, "Int24MSB", 3, true, false, 8388608.0, I24),
        TypeCase(ASIOSTInt32MSB, "Int32MSB", 4, true, false, 2147483648.0, I32),
        TypeCase(ASIOSTFloat32MSB, "Float32MSB", 4, true, true, 0, nullptr),
        TypeCase(ASIOSTFloat64MSB, "Float64MSB", 8, true, true, 0, nullptr),
        TypeCase(ASIOSTInt32MSB16, "Int32MSB16", 4, true, false, 32768.0, I16),
        TypeCase(ASIOSTInt32MSB18, "Int32MSB18", 4, true, false, 131072.0, I18),
        TypeCase(ASIOSTInt32MSB20, "Int32MSB20", 4, true, false, 524288.0, I20),
        TypeCase(ASIOSTInt32MSB24, "Int32MSB24", 4, true, false, 8388608.0, I24),
        TypeCase(ASIOSTInt16LSB, "Int16LSB", 2, false, false, 32768.0, I16),
        TypeCase(ASIOSTInt24LSB, "Int24LSB", 3, false, false, 8388608.0, I24),
        TypeCase(ASIOSTInt32LSB, "Int32LSB", 4, false, false, 2147483648.0, I32),
        TypeCase(ASIOSTFloat32LSB, "Float32LSB", 4, false, true, 0, nullptr),
        TypeCase(ASIOSTFloat64LSB, "Float64LSB", 8, false, true, 0, nullptr),
        TypeCase(ASIOSTInt32LSB16, "Int32LSB16", 4, false, false, 32768.0, I16),
        TypeCase(ASIOSTInt32LSB18, "Int32LSB18", 4, false, false, 131072.0, I18),
        TypeCase(ASIOSTInt32LSB20, "Int32LSB20", 4, false, false, 524288.0, I20),
        TypeCase(ASIOSTInt32LSB24, "Int32LSB24", 4, false, false, 8388608.0, I24),
    };
}

// The sample's bits in the byte order the type names.
uint64_t ReadBits(const uint8_t* P, int32_t Size, bool BigEndian)
{
    // The most significant byte goes in first: the bytes 12 34 (hex) read as 0x1234 big-endian and
    // 0x3412 little-endian.
    uint64_t Bits = 0;
    for (int32_t B = 0; B < Size; ++B)
        Bits = Bits << 8 | P[BigEndian ? B : Size - 1 - B];
    return Bits;
}

int64_t SignExtend(uint64_t Bits, int32_t Size)
{
    // Moves the sample's sign bit to bit 63 and shifts back arithmetically: 0x800001 with Size 3
    // shifts by 40 and becomes -8388607. Size must be 1 to 8, as a shift by 64 is undefined.
    const int32_t Shift = 64 - 8 * Size;
    return int64_t(Bits << Shift) >> Shift;
}

} // namespace

TEST(ASIOSampleTypes, EveryTypeConvertsBothWaysAndSaturatesIntegers)
{
    for (const TTypeCase& C : AllTypes()) {
        SCOPED_TRACE(C.Name);
        EXPECT_STREQ(ASIOSampleTypeName(C.Type), C.Name);
        // ASSERT, since Size lays out the Packed buffer and a larger real size would overrun it.
        ASSERT_EQ(ASIOSampleTypeSize(C.Type), C.Size);
        EXPECT_EQ(ASIOSampleTypeClips(C.Type), !C.IsFloat);

        // Every other value of an interleaved buffer: one channel of a stereo frame.
        float Stereo[12] = {};
        for (int32_t I = 0; I < 6; ++I)
            Stereo[2 * I] = TypeInputs[I];
        // The 0xAA fill lets bytes that were not written show up as wrong values.
        std::vector<uint8_t> Packed(size_t(6 * C.Size), 0xAA);
        FloatToASIOSamples(C.Type, Stereo, 2, Packed.data(), 6);
        float Back[12] = {};
        ASIOSamplesToFloat(C.Type, Packed.data(), Back, 2, 6);

        for (int32_t I = 0; I < 6; ++I) {
            SCOPED_TRACE(TypeInputs[I]);
            const uint64_t Bits = ReadBits(&Packed[size_t(I * C.Size)], C.Size, C.BigEndian);
            if (!C.IsFloat) {
                EXPECT_EQ(SignExtend(Bits, C.Size), C.Written[I]);
                // Writing scales by 32767 but reading divides by 32768, so 1.0 comes back as 32767
                // / 32768 in 16 bits.
                EXPECT_EQ(Back[2 * I], float(double(C.Written[I]) / C.ReadDivisor));
            } else if (C.Size == 4) {
                uint32_t Expected;
                std::memcpy(&Expected, &TypeInputs[I], 4);
                EXPECT_EQ(Bits, Expected);
                EXPECT_EQ(Back[2 * I], TypeInputs[I]);
            } else {
                const double D = TypeInputs[I];
                uint64_t Expected;
                std::memcpy(&Expected, &D, 8);
                EXPECT_EQ(Bits, Expected);
                EXPECT_EQ(Back[2 * I], TypeInputs[I]);
            }
            EXPECT_EQ(Back[2 * I + 1], 0.0f) << "the other channel is left alone";
        }
    }
}

TEST(ASIOSampleTypes, Int24MSBWritesTheMostSignificantByteFirst)
{
    const float Samples[2] = {1.0f, -1.0f};
    uint8_t Bytes[6] = {};
    FloatToASIOSamples(ASIOSTInt24MSB, Samples, 1, Bytes, 2);
    // 8388607 is 0x7FFFFF, and -8388607 in 24-bit two's complement is 0x800001.
    EXPECT_EQ(std::vector<uint8_t>(Bytes, Bytes + 6), (std::vector<uint8_t>{0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x01}));
}

TEST(ASIOSampleTypes, UnknownTypesHaveNoNameAndNoSize)
{
    for (int32_t Type : {5, 12, 21, 28, -1}) {
        EXPECT_STREQ(ASIOSampleTypeName(Type), "");
        EXPECT_EQ(ASIOSampleTypeSize(Type), 0);
    }
}
