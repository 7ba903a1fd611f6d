// The plugin database's description files: written byte for byte as the layout gives them, read
// back the same, and read safely whatever they hold.
#include "Units/host/PluginNFOFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"
#include "testing/PermissionOverride.h"

namespace fs = std::filesystem;

namespace {

// Binary mode, so that line ends count in the comparisons too.
std::string ReadBytes(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary) << Bytes;
}

std::string Golden(const std::string& Name) { return ReadBytes(std::string(VN_TEST_DATA) + "/nfo/" + Name); }

// Every field, for comparing records.
std::string Describe(const TPluginScanResult& R)
{
    // to_string prints the small integer fields as numbers; appended directly, they would become
    // characters. The GUID is represented by its first field and its last byte.
    std::string S = Utf16ToUtf8(R.Name) + "|" + std::to_string(R.PlugClass) + "|" + std::to_string(R.NumInputs) + "|" +
                    std::to_string(R.NumOutputs) + "|" + std::to_string(R.Flags) + "|" + std::to_string(R.Magic) + "|" +
                    std::to_string(R.GUID.D1) + "-" + std::to_string(R.GUID.D4[7]) + "|" + Utf16ToUtf8(R.Category) +
                    "|" + Utf16ToUtf8(R.PresetFilename) + "|" + Utf16ToUtf8(R.VendorName);
    for (int32_t Slot = 0; Slot < PluginFileSlotCount; ++Slot)
        S += "|" + Utf16ToUtf8(R.FPluginFilenames[Slot]) + ":" + Utf16ToUtf8(R.FStrippedPluginFilenames[Slot]);
    return S;
}

// A verified record, so its GUID must survive the round trip. The | in the category must come back
// unchanged as well.
TPluginScanResult NewVST3Generator()
{
    TPluginScanResult R;
    R.Init(u"/usr/lib/vst3/Aurora.vst3/Contents/x86_64-linux/Aurora.so", true, 8);
    R.Name = u"Aurora Pad";
    R.Flags |= srfWasVerified | srfPrevious; // previous is not stored
    R.NumInputs = 0;
    R.NumOutputs = 2;
    R.GUID = {0x5A1C0E3F, 0x7B22, 0x4D9A, {0x8E, 0x11, 0x3C, 0x4F, 0x6A, 0x7B, 0x8D, 0x90}};
    R.Category = u"Instrument|Synth";
    R.VendorName = u"Quietfield";
    R.PresetFilename = u"/opt/velvona/Data/Patches/Plugin database/Installed/Generators/VST3/Aurora Pad [64bit].bst";
    return R;
}

// Has an ID and a GUID but no verified flag, which lets the round trip show that both are dropped.
// The ü in the name tests text beyond ASCII.
TPluginScanResult UnverifiedVST()
{
    TPluginScanResult R;
    R.Init(u"/home/me/.vst/Gruenfeld.so", false, 0);
    R.Name = u"Grünfeld Echo";
    R.Magic = 1234;
    R.GUID.D1 = 77;
    R.PresetFilename = u"/opt/velvona/Data/Patches/Plugin database/Installed/Effects/VST/Grünfeld Echo.bst";
    return R;
}

// The record starts with a stale name, so an empty name afterwards proves that the reader resets
// what it is given.
TPluginScanResult ReadText(const vntest::TTempFolder& Folder, const std::string& Bytes, bool Fallback = false)
{
    WriteBytes(Folder.Path("read.nfo"), Bytes);
    TPluginScanResult R;
    R.Name = u"stale";
    ReadScanResultFromFile(Folder.Path16("read.nfo"), R, Fallback);
    return R;
}

} // namespace

TEST(PluginNFOFiles, WrittenAsTheGoldenFilesAndReadBack)
{
    vntest::TTempFolder Folder;
    const struct { const char* Golden; TPluginScanResult R; bool IsNew; } Cases[] = {
        {"new-verified-vst3-generator.nfo", NewVST3Generator(), true},
        {"unverified-vst.nfo", UnverifiedVST(), false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Golden);
        const std::string Path = Folder.Path(C.Golden);
        // The older text must be gone entirely, not just overwritten at the start.
        WriteBytes(Path, "an older description");
        std::vector<std::u16string> Logged;
        UpdatePluginNFOFile(Utf8ToUtf16(Path), C.IsNew, C.R, [&](const std::u16string& S) { Logged.push_back(S); });
        EXPECT_TRUE(Logged.empty());
        EXPECT_EQ(ReadBytes(Path), Golden(C.Golden));

        TPluginScanResult Back;
        ReadScanResultFromFile(Utf8ToUtf16(Path), Back, false);
        // What should come back is the record without its previous flag and, if it was not
        // verified, without ID and GUID.
        TPluginScanResult Want = C.R;
        Want.Flags &= ~srfPrevious;
        if (!Want.Has(srfWasVerified)) {
            Want.Magic = 0;
            Want.GUID = {};
        }
        EXPECT_EQ(Describe(Back), Describe(Want));
    }
}

TEST(PluginNFOFiles, ReaderTakesWhatTheLinesSay)
{
    vntest::TTempFolder Folder;
    // Keys match in any case, and a leading quote disables a line. A later value replaces an
    // earlier one unless it is empty. Lines may end in CR, LF or both. Fields never named stay -1
    // for class and channel counts. Counts that are no number or do not fit -128 to 127, such as
    // 300 and -129, read as 0, while a class like 128 reads as -1. Bytes that are not valid UTF-8
    // are taken as Windows-1252.
    const struct { const char* Text; std::string Want; } Cases[] = {
        // Name, class, inputs, outputs, flags, magic.
        {"'ps_name=Hidden\r\nPS_NAME=Shown\r\n", "Shown -1 -1 -1 0 0"},
        {"ps_name= Spaced \r\n", " Spaced  -1 -1 -1 0 0"},
        {"ps_name=First\r\nps_name=\r\nps_name\r\n=x\r\n", "First -1 -1 -1 0 0"},
        {"ps_plugclass=0\r\nps_plugclass=8\r\n", " 8 -1 -1 0 0"},
        {"ps_scanflags=12", " -1 -1 -1 " + std::to_string(srfIsCombined | srf64Bit) + " 0"},
        {"ps_scanflags=3\nps_scanflags=16\n", " -1 -1 -1 " + std::to_string(srfWasVerified | srfError) + " 0"},
        {"ps_magic=abc\rps_plugclass=x\rps_numinputs=y\rps_numoutputs=z\r", " -1 0 0 0 0"},
        {"ps_magic=-1234567890\r\nps_numinputs=300\r\nps_numoutputs=-129\r\nps_plugclass=128", " -1 0 0 0 -1234567890"},
        {"ps_name=Gr\xfcn\r\n", "Grün -1 -1 -1 0 0"}, // a Windows-1252 file
        {"ps_name=Gr\xc3\xbcn\r\n", "Grün -1 -1 -1 0 0"},
    };
    for (const auto& C : Cases) {
        const TPluginScanResult R = ReadText(Folder, C.Text);
        EXPECT_EQ(Utf16ToUtf8(R.Name) + " " + std::to_string(R.PlugClass) + " " + std::to_string(R.NumInputs) + " " +
                      std::to_string(R.NumOutputs) + " " + std::to_string(R.Flags) + " " + std::to_string(R.Magic),
                  C.Want)
            << C.Text;
    }

    // Slot 0 is the native file, 1 and 2 are VST in 32 and 64 bits, 3 and 4 the same for VST3. The
    // lines come in another order on purpose: the key picks the slot. Of two lines for one slot
    // the last wins, and the stripped names lose their bit-size ending, A_x64 becoming A and B64
    // becoming B.
    TPluginScanResult R = ReadText(Folder, "ps_pluginfilename_vn=/n/Native.so\nps_pluginfilename_vst_64=/v/A_x64.so\n"
                                           "ps_pluginfilename_vst3_32=/v/B.vst3\nps_pluginfilename_vst3_64=/v/B64.vst3\n"
                                           "ps_pluginfilename_vst_32=/v/first.so\nps_pluginfilename_vst_32=/v/A.so\n"
                                           "ps_guid={5a1c0e3f-7b22-4d9a-8e11-3c4f6a7b8d90}\n");
    EXPECT_EQ(R.FPluginFilenames[0], u"/n/Native.so");
    EXPECT_EQ(R.FPluginFilenames[1], u"/v/A.so");
    EXPECT_EQ(R.FStrippedPluginFilenames[2], u"A");
    EXPECT_EQ(R.FPluginFilenames[3], u"/v/B.vst3");
    EXPECT_EQ(R.FStrippedPluginFilenames[4], u"B");
    EXPECT_EQ(R.GUID.D1, 0x5A1C0E3Fu);
}

TEST(PluginNFOFiles, UnreadableDescriptionsReadAsUnknownClass)
{
    vntest::TTempFolder Folder;
    // The first GUID is one digit short, the second lacks its braces, and the third text is over
    // 1048576 bytes. One bad GUID discards the whole record, including names and classes on good
    // lines before or after it.
    for (const std::string& Text : {
             std::string("ps_name=X\r\nps_plugclass=0\r\nps_guid={5A1C0E3F-7B22-4D9A-8E11-3C4F6A7B8D9}\r\n"),
             std::string("ps_plugclass=7\r\nps_guid=5A1C0E3F-7B22-4D9A-8E11-3C4F6A7B8D90\r\nps_name=Y\r\n"),
             "ps_plugclass=0\r\n" + std::string((1 << 20), 'x'), // no description is this big
         }) {
        const TPluginScanResult R = ReadText(Folder, Text);
        EXPECT_EQ(R.PlugClass, -1);
        EXPECT_EQ(R.Name, u"");
        EXPECT_EQ(R.FPluginFilenames[0], u"");
    }
    TPluginScanResult R;
    R.Name = u"stale";
    // A missing file resets the record just as an unreadable one does.
    ReadScanResultFromFile(Folder.Path16("missing.nfo"), R, true);
    EXPECT_EQ(R.PlugClass, -1);
    EXPECT_EQ(R.Name, u"");
}

TEST(PluginNFOFiles, PresetFallsBackToTheFileBeside)
{
    vntest::TTempFolder Folder;
    // ReadText writes read.nfo, so the preset beside it is read.bst, found as READ.bst because
    // case is ignored.
    const std::string Text = "ps_presetfilename=/gone/read.bst\r\n";
    EXPECT_EQ(ReadText(Folder, Text, true).PresetFilename, u"/gone/read.bst"); // nothing beside either
    WriteBytes(Folder.Path("READ.bst"), "state");
    EXPECT_EQ(ReadText(Folder, Text, false).PresetFilename, u"/gone/read.bst");
    EXPECT_EQ(ReadText(Folder, Text, true).PresetFilename, Folder.Path16("READ.bst"));
    WriteBytes(Folder.Path("there.bst"), "state");
    // A stored path that exists wins, even with READ.bst still lying beside the description.
    EXPECT_EQ(ReadText(Folder, "ps_presetfilename=" + Folder.Path("there.bst"), true).PresetFilename,
              Folder.Path16("there.bst"));
}

TEST(PluginNFOFiles, FailedWriteIsLoggedAndKeepsTheOldFile)
{
    vntest::TTempFolder Folder;
    const std::string Path = Folder.Path("Kept.nfo");
    WriteBytes(Path, "ps_name=Old\r\n");
    // Only the folder is made read-only; the file itself stays writable. The failure below
    // therefore shows that the new text is not written straight into the old file, which is what
    // keeps the old one whole.
    fs::permissions(Folder.Folder, fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<std::u16string> Logged;
    // Root ignores permission bits, so the write has to run without that privilege to fail.
    WithoutPermissionOverride([&] {
        UpdatePluginNFOFile(Utf8ToUtf16(Path), true, NewVST3Generator(),
                            [&](const std::u16string& S) { Logged.push_back(S); });
    });
    // Restored before the checks, because a failing ASSERT leaves the test at once and the folder
    // could then not be emptied.
    fs::permissions(Folder.Folder, fs::perms::owner_all);
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_EQ(Logged[0], u"EXCEPTION (UpdatePluginNFOFile 1): Permission denied");
    EXPECT_EQ(ReadBytes(Path), "ps_name=Old\r\n");
    // The same write succeeds now that the folder is writable, and a null log is accepted.
    UpdatePluginNFOFile(Utf8ToUtf16(Path), true, NewVST3Generator(), nullptr); // no log: nothing to tell
    EXPECT_EQ(ReadBytes(Path), Golden("new-verified-vst3-generator.nfo"));
}
