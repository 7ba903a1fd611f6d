/*
 * Checks the conversions between 32-digit text, the 16 bytes of a TUID and the fields of a TGUID.
 * Fixed strings pin down the byte order and the treatment of bad input, Python's uuid module
 * serves as an independent reference, and the interface IDs of the factory header go through the
 * same conversions. Byte results are compared as hex text, so that a failure shows them readably.
 */
#include "platform/vst/ClassID.h"

#include <cstring>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vst/VST3Intf.h"
#include "testing/OutsideTools.h"

namespace {

// The casts to uint8_t matter where char is signed: 0xAB would otherwise be negative and index
// outside Digits.
std::string Hex(const char* Bytes, size_t Count)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string Text;
    for (size_t I = 0; I < Count; ++I)
        Text += {Digits[uint8_t(Bytes[I]) >> 4], Digits[uint8_t(Bytes[I]) & 15]};
    return Text;
}

} // namespace

TEST(ClassID, TextGivesTheBytesOfAWindowsGUID)
{
    TUID U;
    ASSERT_TRUE(TUIDFromText("0123456789ABCDEF0123456789ABCDEF", U));
    // The first three groups are reversed bytewise, 01234567 to 67452301 and 89AB to ab89, while
    // the last eight bytes keep the order of the text.
    EXPECT_EQ(Hex(U, 16), "67452301ab89efcd0123456789abcdef");
    EXPECT_EQ(TUIDToText(U), "0123456789ABCDEF0123456789ABCDEF");

    // With 31 or 33 digits the conversion must fail and leave its output untouched, which the 0x5A
    // fill makes visible.
    TUID Kept;
    std::memset(Kept, 0x5A, 16);
    EXPECT_FALSE(TUIDFromText("0123456789ABCDEF0123456789ABCDE", Kept));
    EXPECT_FALSE(TUIDFromText("0123456789ABCDEF0123456789ABCDEF0", Kept));
    EXPECT_EQ(Hex(Kept, 16), "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a");

    // A group that is not hexadecimal reads as 0; the others are kept.
    ASSERT_TRUE(TUIDFromText("0123456Z89ABCDEF01234567x9ABCDEF", U));
    // The Z clears the whole eight-digit first group, but the x only its own two-digit byte, since
    // the last eight bytes are read one by one.
    EXPECT_EQ(TUIDToText(U), "0000000089ABCDEF0123456700ABCDEF");
}

TEST(ClassID, RoundTripsAgainstPython)
{
    VN_REQUIRE_TOOLS("python3");
    const std::vector<std::string> Texts = {"0123456789ABCDEF0123456789ABCDEF", "7A4D811C52114A1FAED9D2EE0B43BF9F",
                                            "FFFFFFFF00000000FFFFFFFF00000000", "00000000000000000000000000000001",
                                            "56535474657374706c7567696e000000"};
    std::string Script = "import uuid\nfor t in [";
    for (const std::string& T : Texts)
        Script += "'" + T + "',";
    // Each identifier prints one line of five words, read back below in the same order. The script
    // uses single quotes only, because the shell command wraps it in double quotes.
    Script += "]:\n u = uuid.UUID(hex=t)\n print(u.bytes_le.hex(), '%08x %04x %04x' % u.fields[:3], u.bytes[8:].hex())\n";
    std::istringstream Lines(vntest::ToolOutput("/usr/bin/python3 -c \"" + Script + "\""));
    for (const std::string& T : Texts) {
        std::string Bytes, D1, D2, D3, D4;
        ASSERT_TRUE(Lines >> Bytes >> D1 >> D2 >> D3 >> D4) << T;
        TUID U;
        ASSERT_TRUE(TUIDFromText(T, U));
        EXPECT_EQ(Hex(U, 16), Bytes) << T;
        const TGUID G = TUIDToGUID(U);
        EXPECT_EQ(G.D1, std::stoul(D1, nullptr, 16)) << T;
        EXPECT_EQ(G.D2, std::stoul(D2, nullptr, 16)) << T;
        EXPECT_EQ(G.D3, std::stoul(D3, nullptr, 16)) << T;
        EXPECT_EQ(Hex(reinterpret_cast<const char*>(G.D4), 8), D4) << T;
        const TUIDValue Back = GUIDToTUID(G);
        EXPECT_EQ(std::memcmp(Back.data(), U, 16), 0) << T;
        // One of the texts has lowercase digits, and TUIDToText writes uppercase.
        std::string Upper = T;
        for (char& C : Upper)
            C = char(std::toupper(uint8_t(C)));
        EXPECT_EQ(TUIDToText(U), Upper) << T;
    }
}

TEST(ClassID, InterfaceIDsCompareAsTheirBytes)
{
    constexpr TUIDValue Factory = GUIDToTUID(IID_IPluginFactory);
    // Being a static_assert, this also proves that GUIDToTUID works at compile time.
    static_assert(uint8_t(Factory[0]) == 0x1C && uint8_t(Factory[3]) == 0x7A && uint8_t(Factory[4]) == 0x11 &&
                  uint8_t(Factory[8]) == 0xAE);
    EXPECT_TRUE(TUIDToGUID(Factory.data()) == IID_IPluginFactory);
    EXPECT_FALSE(TUIDToGUID(Factory.data()) == IID_IPluginFactory2);
    EXPECT_EQ(TUIDToText(Factory.data()), "7A4D811C52114A1FAED9D2EE0B43BF9F");
}
