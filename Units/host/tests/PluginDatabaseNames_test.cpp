// Names of the plugin database's files: presets in a category folder and the Plugin IDs copies.
#include "Units/host/PluginDatabaseNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

namespace {

// Init comes first and the verified flag is added with |=, so the flags Init sets are kept.
TPluginScanResult Verified(const std::u16string& Name, const std::u16string& File, int32_t PlugClass, bool Is64Bit)
{
    TPluginScanResult R;
    R.Init(File, Is64Bit, PlugClass);
    R.Name = Name;
    R.Flags |= srfWasVerified;
    return R;
}

// Stores a preset under the name it is given, as storing does.
std::u16string Store(const TPluginScanResult& R, const vntest::TTempFolder& Folder)
{
    const std::u16string Name = MakePresetFilename(R, Utf8ToUtf16(Folder.Slashed()));
    // The file really has to exist: the next call finds the name taken only because of it, so the
    // order of the Store calls below matters.
    std::ofstream(Folder.Path(Utf16ToUtf8(Name))) << "state";
    return Name;
}

} // namespace

TEST(PluginDatabaseNames, PresetNamesAreMadeFreeInTheirFolder)
{
    vntest::TTempFolder Folder;
    // Characters that cannot stand in the file name, here / and |, become dashes.
    EXPECT_EQ(Store(Verified(u"A/B|C", u"/v/Abc.so", 0, false), Folder), u"A-B-C.bst");
    // The plugin's name is tried first, then its file's name, then the plugin's name with a number
    // from 2 up. Synth, SynthX, Synth_2 and Synth_3 follow from that.
    EXPECT_EQ(Store(Verified(u"Synth", u"/v/One.so", 4, false), Folder), u"Synth.bst");
    EXPECT_EQ(Store(Verified(u"Synth", u"/v/SynthX.so", 4, false), Folder), u"SynthX.bst");
    EXPECT_EQ(Store(Verified(u"Synth", u"/w/SynthX.so", 4, false), Folder), u"Synth_2.bst");
    EXPECT_EQ(Store(Verified(u"Synth", u"/x/SynthX.so", 4, false), Folder), u"Synth_3.bst");
    EXPECT_EQ(Store(Verified(u"Foo", u"/v/Foo.so", 0, true), Folder), u"Foo [64bit].bst");
    // 64-bit only: the file part comes from the 64-bit file, with the suffix too.
    EXPECT_EQ(Store(Verified(u"Foo", u"/v/F|oo64.so", 0, true), Folder), u"F-oo64 [64bit].bst");
    EXPECT_EQ(Store(Verified(u"X_5", u"/v/X_5.so", 0, false), Folder), u"X_5.bst");
    // A name that already ends in a number is counted on, giving X_6 and not X_5_2.
    EXPECT_EQ(Store(Verified(u"X_5", u"/v/X_5.so", 0, false), Folder), u"X_6.bst");
    // Native plugins and results of unknown bitness carry no suffix.
    EXPECT_EQ(Store(Verified(u"Nat", u"/n/Nat.so", 3, true), Folder), u"Nat.bst");
    // A combined result carries no suffix, although it is set up as 64-bit.
    TPluginScanResult Combined = Verified(u"Both", u"/v/Both.so", 0, true);
    Combined.Flags |= srfIsCombined;
    EXPECT_EQ(Store(Combined, Folder), u"Both.bst");
}

TEST(PluginDatabaseNames, PluginIDsNamesAndCopies)
{
    const TGUID G{0x5A1C0E3F, 0x7B22, 0x4D9A, {0x8E, 0x11, 0x3C, 0x4F, 0x6A, 0x7B, 0x8D, 0x90}};
    // Classes 0 and 4 are named by the ID, 7 and 8 by the GUID, and the other value is ignored.
    // The name is empty when the value that counts is zero, or for class 2 even with both given.
    const struct { int32_t Class; bool Is64; int32_t ID; TGUID GUID; const char16_t* Want; } Cases[] = {
        {0, true, 1234567890, {}, u"/ids/VST/1234567890 [64bit].NFO"},
        {4, false, -5, G, u"/ids/VST/-5.NFO"},
        {8, true, 7, G, u"/ids/VST3/{5A1C0E3F-7B22-4D9A-8E11-3C4F6A7B8D90} [64bit].NFO"},
        {7, false, 0, G, u"/ids/VST3/{5A1C0E3F-7B22-4D9A-8E11-3C4F6A7B8D90}.NFO"},
        {0, false, 0, G, u""},
        {7, false, 9, {}, u""},
        {2, false, 9, G, u""},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(PluginIDsFilename(u"/ids", C.Class, C.Is64, C.ID, C.GUID), C.Want) << C.Class << " " << C.ID;

    vntest::TTempFolder Folder;
    // Binary mode keeps the line ends as written, so the copy can be compared byte for byte.
    std::ofstream(Folder.Path("Foo.nfo"), std::ios::binary) << "ps_name=Foo\r\n";
    const std::u16string IDs = Folder.Path16("Plugin IDs/");
    // The test makes no Plugin IDs/VST folder itself; storing has to create it.
    ASSERT_TRUE(StorePluginIDsFile(Folder.Path16("Foo.nfo"), IDs, 0, true, 1234567890, {}));
    std::ofstream(Folder.Path("Foo.nfo"), std::ios::binary) << "ps_name=Foo2\r\n";
    ASSERT_TRUE(StorePluginIDsFile(Folder.Path16("Foo.nfo"), IDs, 0, true, 1234567890, {})); // overwrites
    std::ifstream In(Folder.Path("Plugin IDs/VST/1234567890 [64bit].NFO"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "ps_name=Foo2\r\n");
    // The ID 0 gives no file name, so there is nowhere to store. The next call has a usable GUID
    // but no source file.
    EXPECT_FALSE(StorePluginIDsFile(Folder.Path16("Foo.nfo"), IDs, 0, true, 0, {}));
    EXPECT_FALSE(StorePluginIDsFile(Folder.Path16("Missing.nfo"), IDs, 7, false, 0, {1}));
}
