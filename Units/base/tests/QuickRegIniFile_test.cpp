/*
 * Checks the ini-style interface over the registry, where a section is a subkey and an entry is a
 * value. Entries are written through the class, then inspected both through its readers and as raw
 * registry data, which fixes the stored format. A missing entry gives the caller's default, but an
 * existing one of the wrong type raises an exception.
 */
#include "Units/base/QuickRegIniFile.h"

#include <cstring>

#include <gtest/gtest.h>

#include "testing/TempVelvonaHome.h"

namespace {

const std::u16string IniFileKey = u"Software\\Quorvane\\Velvona 12";

// The raw registry value, as another program would see it.
std::pair<uint32_t, std::vector<uint8_t>> Raw(const std::u16string& Key, const std::u16string& Name)
{
    // A key that cannot be opened leaves REG_NONE and no data, so it never looks like a stored
    // value.
    HKEY K = nullptr;
    uint32_t Type = REG_NONE;
    std::vector<uint8_t> Data;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, Key, KEY_READ, &K) == ERROR_SUCCESS) {
        RegQueryValueEx(K, Name, &Type, &Data);
        RegCloseKey(K);
    }
    return {Type, Data};
}

} // namespace

TEST(QuickRegIniFile, EntriesAsStoredAndReadBack)
{
    vntest::TTempVelvonaHome Home;
    TQuickRegIniFile Ini(IniFileKey);
    Ini.WriteInteger(u"Mixer", u"Count", -5);
    // Integers are stored as text: two UTF-16 characters and a terminator, low byte first, make
    // six bytes.
    EXPECT_EQ(Raw(IniFileKey + u"\\Mixer", u"Count"), (std::pair<uint32_t, std::vector<uint8_t>>{REG_SZ, {'-', 0, '5', 0, 0, 0}}));
    EXPECT_EQ(Ini.ReadInteger(u"Mixer", u"Count", 9), -5);
    Ini.WriteString(u"Mixer", u"Word", u"abc");
    // One more than the largest 32-bit integer, so the text is numeric but still yields the
    // default, like the word above.
    Ini.WriteString(u"Mixer", u"Huge", u"2147483648");
    const struct { const char16_t* Ident; int32_t Expected; } Integers[] = {
        {u"Word", 9}, {u"Huge", 9}, {u"Missing", 9}, {u"Count", -5}};
    for (const auto& I : Integers)
        EXPECT_EQ(Ini.ReadInteger(u"Mixer", I.Ident, 9), I.Expected);
    EXPECT_EQ(Ini.ReadInteger(u"No Section", u"Count", 9), 9);

    EXPECT_EQ(Ini.ReadString(u"Mixer", u"Missing", u"dflt"), u"dflt");
    EXPECT_EQ(Ini.ReadString(u"Mixer", u"Missing", u""), u"");
    EXPECT_EQ(Ini.ReadString(u"No Section", u"Word", u"dflt"), u"dflt");

    // A boolean is stored as an integer in text form, so it can be read back as the string 1.
    Ini.WriteBool(u"Mixer", u"On", true);
    EXPECT_EQ(Ini.ReadString(u"Mixer", u"On", u""), u"1");
    EXPECT_TRUE(Ini.ReadBool(u"Mixer", u"On", false));
    EXPECT_TRUE(Ini.ReadBool(u"Mixer", u"Missing", true));

    Ini.WriteDateTime(u"Times", u"Noon", 1.5); // 31 December 1899, 12:00
    const auto [Type, Data] = Raw(IniFileKey + u"\\Times", u"Noon");
    ASSERT_EQ(Type, REG_BINARY);
    ASSERT_EQ(Data.size(), 8u);
    double Stored;
    // The entry is the bare eight bytes of a double, copied because a byte buffer need not be
    // aligned for one. Day 0 is 30 December 1899, so 1.5 is noon on the day after.
    std::memcpy(&Stored, Data.data(), 8);
    EXPECT_EQ(Stored, 1.5);
    EXPECT_EQ(Ini.ReadDateTime(u"Times", u"Noon", 0), 1.5);
    EXPECT_EQ(Ini.ReadFloat(u"Times", u"Missing", 2.5), 2.5);

    EXPECT_EQ(Ini.ReadSection(u"Times"), std::vector<std::u16string>{u"Noon"});
    EXPECT_TRUE(Ini.ReadSection(u"No Section").empty());

    // Sections from the root, erasing, deleting.
    Ini.WriteString(u"\\Software\\Quorvane\\Shared", u"X", u"y");
    // The leading backslash makes the section start at the root of the user's registry, not below
    // the key given to the constructor.
    EXPECT_EQ(Raw(u"Software\\Quorvane\\Shared", u"X").first, REG_SZ);
    Ini.DeleteKey(u"Mixer", u"Word");
    EXPECT_EQ(Ini.ReadString(u"Mixer", u"Word", u"gone"), u"gone");
    Ini.EraseSection(u"Mixer");
    EXPECT_EQ(Ini.ReadInteger(u"Mixer", u"Count", 9), 9);

    RegistryUseFiles(Home.Folder); // what was written reached the file
    // A fresh object on the reopened store has nothing from before to fall back on, so the erased
    // section must be absent from the file too.
    TQuickRegIniFile Again(IniFileKey);
    EXPECT_EQ(Again.ReadDateTime(u"Times", u"Noon", 0), 1.5);
    EXPECT_EQ(Again.ReadInteger(u"Mixer", u"Count", 9), 9);
}

TEST(QuickRegIniFile, EntriesOfAnotherTypeRaise)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(IniFileKey);
    {
        TRegistry R;
        ASSERT_TRUE(R.OpenKey(IniFileKey + u"\\S", true));
        R.WriteInteger(u"Dword", 3);
        R.WriteString(u"Text", u"1.5");
        // Four bytes are half of a double. The type is right, yet the size alone must make the
        // read fail.
        const uint8_t Four[4] = {};
        R.WriteBinaryData(u"Short", Four, 4);
    }
    // The entry exists, so the default is not used: that is for missing entries and for text that
    // is not a valid integer.
    EXPECT_THROW(Ini.ReadInteger(u"S", u"Dword", 0), ERegistryException);
    EXPECT_THROW(Ini.ReadBool(u"S", u"Dword", false), ERegistryException);
    EXPECT_THROW(Ini.ReadString(u"S", u"Dword", u""), ERegistryException);
    // Floats are read from binary data only, so even well-formed number text is refused.
    EXPECT_THROW(Ini.ReadFloat(u"S", u"Text", 0), ERegistryException);
    EXPECT_THROW(Ini.ReadDateTime(u"S", u"Short", 0), ERegistryException);
}
