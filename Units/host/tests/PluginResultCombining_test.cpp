// Combining the results of one plugin after the scan passes, and names made unique.
#include "Units/host/PluginResultCombining.h"

#include <gtest/gtest.h>

#include "Units/host/PluginDatabaseNames.h"
#include "Units/host/VST2ToVST3ID.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

namespace {

// One file of the class; Name empty keeps the file's name.
TPluginScanResult Scanned(int32_t PlugClass, const std::u16string& File, bool Is64Bit, TPluginScanResultFlags Flags = 0,
                          const std::u16string& Name = u"")
{
    // Init comes first because it sets the name, the class and the flags anew; what the caller
    // asks for is laid over that.
    TPluginScanResult R;
    R.Init(File, Is64Bit, PlugClass);
    // Or-ed in, so that the srf64Bit which Init sets for a 64-bit file survives. A verified 64-bit
    // file thus shows 0x21, that is 0x01 | 0x20.
    R.Flags |= Flags;
    if (!Name.empty())
        R.Name = Name;
    return R;
}

// "class flags slot:file ... name" per result.
std::vector<std::string> CombinedLines(const std::vector<TPluginScanResult>& Results)
{
    std::vector<std::string> Out;
    for (const TPluginScanResult& R : Results) {
        // Room for "0x", two hex digits and the terminator, which is enough for flags up to 0xFF;
        // snprintf cuts off anything longer instead of writing past the end.
        char Flags[8];
        std::snprintf(Flags, sizeof Flags, "0x%02X", unsigned(R.Flags));
        std::string Line = std::to_string(R.PlugClass) + " " + Flags;
        // Slots are walked in ascending order, so the line for a combined result does not depend
        // on which of its files came first. Empty slots leave no trace in the text.
        for (int32_t Slot = 0; Slot < PluginFileSlotCount; ++Slot)
            if (!R.FPluginFilenames[Slot].empty())
                Line += " " + std::to_string(Slot) + ":" + Utf16ToUtf8(R.FPluginFilenames[Slot]);
        Out.push_back(Line + " " + Utf16ToUtf8(R.Name));
    }
    return Out;
}

constexpr int32_t VendorID = 0x5678ABCD;

// A verified VST2 plugin and the VST3 form whose class ID follows from its name and ID.
TPluginScanResult VerifiedVST2(int32_t PlugClass = 0)
{
    // Stored in slot 2, the 64-bit VST slot. Class 0 or 4 may be passed, since both use the same
    // slots.
    TPluginScanResult R = Scanned(PlugClass, u"/v/Pulsar.so", true, srfWasVerified, u"Pulsar");
    R.Magic = VendorID;
    return R;
}
TPluginScanResult VerifiedVST3(int32_t PlugClass = 7, bool Derived = true)
{
    TPluginScanResult R = Scanned(PlugClass, u"/v3/Pulsar.vst3", true, srfWasVerified, u"Pulsar");
    // With Derived false the class ID is made from an ID one higher, so name, flags and bitness
    // still match the VST2 plugin and the GUID alone keeps the two apart.
    R.GUID = VST2IDToVST3GUID(Derived ? VendorID : VendorID + 1, "Pulsar");
    return R;
}

} // namespace

TEST(PluginResultCombining, ResultsOfOnePluginBecomeOne)
{
    // Init keeps the bit-size suffix in the name, so these two are called "Foo" and "Foo_x64".
    // They combine although their names differ, which works because the suffix is stripped for the
    // comparison.
    const TPluginScanResult Foo32 = Scanned(0, u"/p/Foo.so", false), Foo64 = Scanned(0, u"/p/Foo_x64.so", true);
    const TScanOptions Engine = soStorePresets | soCombinePlugins | soCombineVST2And3;
    // Want lists the results in their order after combining. A pair becomes one result at the
    // place of the first; 0x28 is srfIsCombined 0x08 with srf64Bit 0x20, and 0x29 adds
    // srfWasVerified 0x01. A VST2 and VST3 pair ends with the VST3 class whichever form comes
    // first: 0 and 7 give 7, 8 and 4 give 8.
    const struct {
        const char* What;
        std::vector<TPluginScanResult> Results;
        TScanOptions Options;
        std::vector<std::string> Want;
    } Cases[] = {
        {"32 and 64 bit", {Foo32, Foo64}, Engine, {"0 0x28 1:/p/Foo.so 2:/p/Foo_x64.so Foo_x64"}},
        // A 64-bit result takes the name of whatever joins it.
        {"64 bit first", {Foo64, Foo32}, Engine, {"0 0x28 1:/p/Foo.so 2:/p/Foo_x64.so Foo"}},
        {"not asked to combine", {Foo32, Foo64}, soStorePresets, {"0 0x00 1:/p/Foo.so Foo", "0 0x20 2:/p/Foo_x64.so Foo_x64"}},
        {"already combined", {Scanned(0, u"/p/Foo.so", false, srfIsCombined), Foo64}, 0,
         {"0 0x28 1:/p/Foo.so 2:/p/Foo_x64.so Foo_x64"}},
        {"names differ", {Foo32, Scanned(0, u"/p/Bar_x64.so", true)}, Engine,
         {"0 0x00 1:/p/Foo.so Foo", "0 0x20 2:/p/Bar_x64.so Bar_x64"}},
        {"name case", {Foo32, Scanned(0, u"/q/FOO 64.so", true)}, Engine, {"0 0x28 1:/p/Foo.so 2:/q/FOO 64.so FOO 64"}},
        {"natives never", {Scanned(2, u"/n/Alpha.dll", false), Scanned(2, u"/n/Alpha_x64.so", true)}, Engine,
         {"2 0x00 0:/n/Alpha.dll Alpha", "2 0x20 0:/n/Alpha_x64.so Alpha_x64"}},
        {"unverified VST2 and VST3 never", {Foo32, Scanned(7, u"/p/Foo.vst3", true)}, Engine,
         {"0 0x00 1:/p/Foo.so Foo", "7 0x20 4:/p/Foo.vst3 Foo"}},
        {"taken from the database", {Scanned(0, u"/p/Foo.so", false, srfPrevious), Foo64}, Engine,
         {"0 0x10 1:/p/Foo.so Foo", "0 0x20 2:/p/Foo_x64.so Foo_x64"}},
        {"VST2 and its VST3 form", {VerifiedVST2(), VerifiedVST3()}, Engine,
         {"7 0x29 2:/v/Pulsar.so 4:/v3/Pulsar.vst3 Pulsar"}},
        {"VST3 form first", {VerifiedVST3(8), VerifiedVST2(4)}, Engine, {"8 0x29 2:/v/Pulsar.so 4:/v3/Pulsar.vst3 Pulsar"}},
        {"forms kept apart", {VerifiedVST2(), VerifiedVST3()}, soCombinePlugins,
         {"0 0x21 2:/v/Pulsar.so Pulsar", "7 0x21 4:/v3/Pulsar.vst3 Pulsar"}},
        {"another plugin's class ID", {VerifiedVST2(), VerifiedVST3(7, false)}, Engine,
         {"0 0x21 2:/v/Pulsar.so Pulsar", "7 0x21 4:/v3/Pulsar.vst3 Pulsar"}},
        {"slot taken", {VerifiedVST2(), VerifiedVST2()}, Engine, {"0 0x21 2:/v/Pulsar.so Pulsar", "0 0x21 2:/v/Pulsar.so Pulsar"}},
    };
    for (const auto& C : Cases) {
        // Combining changes the list in place, and the table is const, so each case works on a
        // copy.
        std::vector<TPluginScanResult> Results = C.Results;
        CombineScanResults(Results, C.Options);
        EXPECT_EQ(CombinedLines(Results), C.Want) << C.What;
    }

    // Verified VST2 files of one ID; another ID stays apart, and the ID goes along.
    TPluginScanResult V32 = Scanned(0, u"/p/Foo.so", false, srfWasVerified), V64 = Scanned(0, u"/p/Foo_x64.so", true, srfWasVerified);
    // IDs 0 and 7 differ, so these verified files must stay two results although their stripped
    // names are both "Foo".
    V32.Magic = 0;
    V64.Magic = 7;
    std::vector<TPluginScanResult> Results = {V32, V64};
    CombineScanResults(Results, Engine);
    EXPECT_EQ(Results.size(), 2u);
    V32.Magic = 7;
    // The third result keeps the Magic 0 that Init gave it, while the first two now share ID 7.
    // Its 32-bit slot would also clash with that of V32.
    Results = {V32, V64, Scanned(0, u"/p/Foo.so", false, srfWasVerified)};
    CombineScanResults(Results, Engine);
    EXPECT_EQ(CombinedLines(Results), (std::vector<std::string>{"0 0x29 1:/p/Foo.so 2:/p/Foo_x64.so Foo_x64", "0 0x01 1:/p/Foo.so Foo"}));
    EXPECT_EQ(Results[0].Magic, 7);
    // The combined result's bitness is uncertain: its preset carries no " [64bit]".
    EXPECT_EQ(Results[0].Is64Bit(), fsMaybe);
    // The folder is new and empty, so no earlier preset can influence the name that is picked.
    vntest::TTempFolder Folder;
    EXPECT_EQ(MakePresetFilename(Results[0], Utf8ToUtf16(Folder.Slashed())), u"Foo_x64.bst");

    // The VST3 form's class ID and the VST2 form's ID both stay with the combined result.
    Results = {VerifiedVST2(), VerifiedVST3()};
    CombineScanResults(Results, Engine);
    // Stops the test here if the two were not combined, because the lines below describe the
    // single result that remains.
    ASSERT_EQ(Results.size(), 1u);
    EXPECT_EQ(Results[0].Magic, VendorID);
    // Calling the helper again gives the same GUID, as it is computed from the fixed ID and name.
    EXPECT_EQ(Results[0].GUID, VerifiedVST3().GUID);
}

TEST(PluginResultCombining, AlikeNamesOfOneKindTakeTheirFileNames)
{
    // Names count as alike only within the same kind: effect against generator, VST against VST3
    // and 64-bit against 32-bit do not clash. On a clash all the results involved are renamed, the
    // first one too, so three times "Compressor" becomes CompA, CompB and CompC.
    const struct {
        const char* What;
        std::vector<TPluginScanResult> Results;
        std::vector<std::string> Names;
    } Cases[] = {
        {"two effects", {Scanned(0, u"/a/CompA.so", true, 0, u"Compressor"), Scanned(0, u"/b/CompB.so", true, 0, u"Compressor")},
         {"CompA", "CompB"}},
        {"in any case", {Scanned(7, u"/a/CompA.vst3", true, 0, u"compressor"), Scanned(7, u"/b/CompB.vst3", true, 0, u"COMPRESSOR")},
         {"CompA", "CompB"}},
        {"effect and instrument", {Scanned(0, u"/a/CompA.so", true, 0, u"Compressor"), Scanned(4, u"/b/CompB.so", true, 0, u"Compressor")},
         {"Compressor", "Compressor"}},
        {"VST and VST3", {Scanned(0, u"/a/CompA.so", true, 0, u"Compressor"), Scanned(7, u"/b/CompB.vst3", true, 0, u"Compressor")},
         {"Compressor", "Compressor"}},
        {"64-bit only and 32-bit", {Scanned(0, u"/a/CompA.so", true, 0, u"Compressor"), Scanned(0, u"/b/CompB.so", false, 0, u"Compressor")},
         {"Compressor", "Compressor"}},
        {"natives keep theirs", {Scanned(2, u"/a/Alpha.so", true, 0, u"Alpha"), Scanned(2, u"/b/Beta.so", true, 0, u"Alpha")},
         {"Alpha", "Alpha"}},
        {"third of a name", {Scanned(0, u"/a/CompA.so", true, 0, u"Compressor"), Scanned(0, u"/b/CompB.so", true, 0, u"Compressor"),
          Scanned(0, u"/c/CompC.so", true, 0, u"Compressor")}, {"CompA", "CompB", "CompC"}},
    };
    for (const auto& C : Cases) {
        std::vector<TPluginScanResult> Results = C.Results;
        // Works in place and keeps the order, so the names can be compared position by position
        // with the table.
        MakeDisplayNamesUnique(Results);
        std::vector<std::string> Names;
        for (const TPluginScanResult& R : Results)
            Names.push_back(Utf16ToUtf8(R.Name));
        EXPECT_EQ(Names, C.Names) << C.What;
    }

    // An empty name comes from the 32-bit file of the class, else the 64-bit one.
    TPluginScanResult Nameless = Scanned(0, u"/a/Wide_x64.so", true);
    // Adds the 32-bit file in slot 1 beside the 64-bit one in slot 2. The last argument is false,
    // so a filled slot would be overwritten.
    Nameless.WritePluginFilename(u"/a/Wide.so", 0, false, false);
    // Init had already named the result "Wide_x64"; the name must be emptied for the file to be
    // asked.
    Nameless.Name.clear();
    TPluginScanResult Only64 = Scanned(7, u"/a/Tall.vst3", true);
    Only64.Name.clear();
    std::vector<TPluginScanResult> Results = {Nameless, Only64};
    MakeDisplayNamesUnique(Results);
    // Slot 1 is filled, so its "Wide" wins over slot 2. The VST3 result below has nothing in its
    // 32-bit slot 3 and falls back to slot 4.
    EXPECT_EQ(Results[0].Name, u"Wide");
    EXPECT_EQ(Results[1].Name, u"Tall");
}
