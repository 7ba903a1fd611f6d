// The scan result record: file slots, stripped names, bitness and the texts of a result.
#include "Units/host/PluginScanResult.h"

#include <gtest/gtest.h>

#include "platform/win/CodePage.h"

namespace {

// Sets the fields directly instead of going through Init, so that a test can pair flags, class and
// slots freely, even in ways a scan would not produce.
TPluginScanResult Result(TPluginScanResultFlags Flags, int32_t PlugClass, std::initializer_list<int32_t> Slots)
{
    TPluginScanResult R;
    R.Flags = Flags;
    R.PlugClass = int8_t(PlugClass);
    // Each listed slot gets a name of its own, such as "/p/file4" for slot 4; the others stay
    // empty.
    for (int32_t Slot : Slots)
        R.FPluginFilenames[Slot] = u"/p/file" + Utf8ToUtf16(std::to_string(Slot));
    return R;
}

} // namespace

TEST(PluginScanResult, InitFillsTheSlotOfClassAndBitness)
{
    TPluginScanResult R;
    // Values left from an earlier use, one of them in a slot that the new file does not take. Init
    // has to wipe them all, or a reused record would mix two plugins.
    R.Magic = 5;
    R.VendorName = u"old";
    R.FPluginFilenames[0] = u"/old.so";
    R.Init(u"/P/Foo.so", true, 0);
    EXPECT_EQ(R.Name, u"Foo");
    EXPECT_EQ(R.PlugClass, 0);
    EXPECT_EQ(R.Flags, srf64Bit);
    // Both counts start at -1 because 0 is a real count: a native generator has 0 inputs.
    EXPECT_EQ(R.NumInputs, -1);
    EXPECT_EQ(R.NumOutputs, -1);
    EXPECT_EQ(R.Magic, 0);
    EXPECT_EQ(R.VendorName, u"");
    // Class 0 and 64 bit lead to slot 2, and 32 bit would lead to slot 1. The remaining slots must
    // be empty, including slot 0, which held the old file.
    for (int32_t Slot = 0; Slot < PluginFileSlotCount; ++Slot) {
        EXPECT_EQ(R.FPluginFilenames[Slot], Slot == 2 ? u"/P/Foo.so" : u"") << Slot;
        EXPECT_EQ(R.FStrippedPluginFilenames[Slot], Slot == 2 ? u"Foo" : u"") << Slot;
    }

    // VST3 files go to slots 3 and 4; classes without files store nothing.
    R.WritePluginFilename(u"/P/Bar_x64.vst3", 8, true, false);
    R.WritePluginFilename(u"/P/Bar.vst3", 7, false, false);
    // Classes 1 and 5 have no slot, so both writes are dropped. Slot 0 in particular must stay
    // empty, as checked below.
    R.WritePluginFilename(u"/P/Dx.dll", 1, false, false);
    R.WritePluginFilename(u"/P/Dxi.dll", 5, true, false);
    // Written as class 8 and read as class 7: effect and generator of one format share their
    // slots, and only the bitness picks between 3 and 4.
    EXPECT_EQ(R.ReadPluginFilename(7, true), u"/P/Bar_x64.vst3");
    EXPECT_EQ(R.ReadStrippedPluginFilename(8, true), u"Bar");
    EXPECT_EQ(R.ReadPluginFilename(8, false), u"/P/Bar.vst3");
    EXPECT_EQ(R.ReadPluginFilename(1, false), u"");
    EXPECT_EQ(R.ReadPluginFilename(0, false), u"");
    EXPECT_EQ(R.FPluginFilenames[0], u"");

    R.WritePluginFilename(u"/Q/Other.so", 4, true, true); // kept: the slot is filled
    // Classes 0 and 4 share slot 2, so the write above met a filled slot, and its last argument
    // told it to keep what was there.
    EXPECT_EQ(R.ReadPluginFilename(0, true), u"/P/Foo.so");
    TPluginScanResult Copy;
    // Copies the slot for class 8 and 64 bit, which is slot 4, together with its stripped name.
    Copy.CopyPluginFilenameFrom(R, 8, true, false);
    EXPECT_EQ(Copy.FPluginFilenames[4], u"/P/Bar_x64.vst3");
    EXPECT_EQ(Copy.FStrippedPluginFilenames[4], u"Bar");

    std::vector<int32_t> Seen;
    // The callback is also called for empty slots, here 0 and 1, so callers have to test the name
    // themselves. Setting Stop ends the walk after the current call: slot 3 is still seen, slot 4
    // is not.
    R.ForEachPluginFilename([&](int32_t Slot, const std::u16string& File, bool& Stop) {
        Seen.push_back(Slot);
        Stop = File == u"/P/Bar.vst3";
    });
    EXPECT_EQ(Seen, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(PluginScanResult, BitSizeSuffixesAreStripped)
{
    // A suffix goes only from the end of the name, before the extension if there is one, together
    // with the separator or brackets around it. Letter case is ignored when matching and kept in
    // what remains.
    const struct { const char16_t* In; const char16_t* Out; } Cases[] = {
        {u"/v/Synth_x64.so", u"/v/Synth.so"},
        {u"/v/Synth (64bit).so", u"/v/Synth.so"},
        {u"/v/Synth 64.so", u"/v/Synth.so"},
        {u"/v/Synth64.so", u"/v/Synth.so"},
        {u"/v/Foo (X64).so", u"/v/Foo.so"},   // six characters off
        {u"/v/Foo(X64).so", u"/v/Foo.so"},    // five
        {u"/v/Foo [x86].so", u"/v/Foo.so"},
        {u"/v/Foo-32bit.so", u"/v/Foo.so"},
        {u"/v/Foo_X32.so", u"/v/Foo.so"},
        {u"/v/Foo32.so", u"/v/Foo.so"},
        {u"/v/MiXeD_x64", u"/v/MiXeD"},        // no extension, letter case kept
        {u"C:\\v\\Comp-64.dll", u"C:\\v\\Comp.dll"},
        {u"/v/x64Synth.so", u"/v/x64Synth.so"}, // a word, but not at the end
        {u"/v/Synth.so", u"/v/Synth.so"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(StripBitSizeSuffix(C.In), C.Out) << Utf16ToUtf8(C.In);
}

TEST(PluginScanResult, BitnessAndKindFollowTheFlags)
{
    // The combined flag outweighs the other two, since such a result covers both sizes. Without
    // the 64-bit flag a result counts as 32-bit only once it is verified; before that the answer
    // is fsMaybe.
    const struct { TPluginScanResultFlags Flags; TFuzzyState Want; } Cases[] = {
        {0, fsMaybe},
        {srf64Bit, fsYes},
        {srfWasVerified, fsNo},
        {srfWasVerified | srf64Bit, fsYes},
        {srfIsCombined | srf64Bit | srfWasVerified, fsMaybe},
    };
    for (const auto& C : Cases) {
        TPluginScanResult R;
        R.Flags = C.Flags;
        EXPECT_EQ(R.Is64Bit(), C.Want) << int(C.Flags);
    }
    // The class alone is not enough: without srfWasVerified the effect question is answered with
    // false. Class 6 appears in neither loop because it has no kind.
    for (int32_t Class : {0, 1, 2, 7}) {
        EXPECT_TRUE(Result(srfWasVerified, Class, {}).IsDefinitelyEffect()) << Class;
        EXPECT_FALSE(Result(srfWasVerified, Class, {}).IsDefinitelyGenerator()) << Class;
        EXPECT_FALSE(Result(0, Class, {}).IsDefinitelyEffect()) << Class;
    }
    for (int32_t Class : {3, 4, 5, 8})
        EXPECT_TRUE(Result(srfWasVerified, Class, {}).IsDefinitelyGenerator()) << Class;
    // Class -1 is no plugin class, so verification does not turn it into an effect.
    EXPECT_FALSE(Result(srfWasVerified, -1, {}).IsDefinitelyEffect());

    // The states are tested in a fixed order: skipped beats error, and error beats verified. A
    // native result, here class 3, is ok even without verification, while an unverified VST falls
    // through to the text passed in.
    EXPECT_EQ(Result(srfError | srfSkipped, 0, {}).StatusToString(u"-"), u"skipped");
    EXPECT_EQ(Result(srfError | srfWasVerified, 0, {}).StatusToString(u"-"), u"error");
    EXPECT_EQ(Result(srfWasVerified, 0, {}).StatusToString(u"-"), u"ok");
    EXPECT_EQ(Result(0, 3, {}).StatusToString(u"-"), u"ok");
    EXPECT_EQ(Result(0, 0, {}).StatusToString(u"-"), u"-");
}

TEST(PluginScanResult, ToStringsNameFormatsTypeAndBits)
{
    // Format comes from the filled slots, so slots 1 and 4 give "VST+VST3", and NoSpace decides
    // about the blanks around the plus. While a combined result is unverified, its type and bits
    // are both "?". A verified 64-bit native plugin reads "32+64" although it has only slot 0.
    const struct {
        TPluginScanResult R;
        bool NoSpace;
        const char16_t *Format, *Type, *Bits;
    } Cases[] = {
        {Result(srfWasVerified | srfIsCombined | srf64Bit, 4, {1, 4}), true, u"VST+VST3", u"Synth", u"32+64"},
        {Result(srfWasVerified | srfIsCombined | srf64Bit, 4, {1, 4}), false, u"VST + VST3", u"Synth", u"32+64"},
        {Result(srfIsCombined | srf64Bit, 4, {1, 4}), true, u"VST+VST3", u"?", u"?"},
        {Result(srfWasVerified, 7, {3}), true, u"VST3", u"Effect", u"32"},
        {Result(srfWasVerified | srf64Bit, 2, {0}), true, u"VN", u"Effect", u"32+64"},
        {Result(srfWasVerified, 3, {0}), true, u"VN", u"Synth", u"32"},
        {Result(0, 3, {0}), true, u"", u"Effect", u"32"}, // an unverified native result names no class
        {Result(srfWasVerified | srf64Bit, 0, {2}), true, u"VST", u"Effect", u"64"},
        {Result(srfWasVerified, 1, {}), true, u"", u"Effect", u""},
    };
    for (const auto& C : Cases) {
        // Filled beforehand, so that a text ToStrings is meant to empty, as for class 1, cannot
        // pass by having been left untouched.
        std::u16string Format = u"x", Type = u"x", Bits = u"x";
        C.R.ToStrings(Format, Type, Bits, C.NoSpace);
        EXPECT_EQ(Format, C.Format);
        EXPECT_EQ(Type, C.Type) << Utf16ToUtf8(C.Format);
        EXPECT_EQ(Bits, C.Bits) << Utf16ToUtf8(C.Format);
    }
}

TEST(PluginScanResult, ClassLabels)
{
    // The long label tells effect from generator for each class that has one; the short label does
    // so only for VST and DirectX. Class 6 and -1 give empty texts rather than an error.
    const struct { int32_t Class; const char16_t *Long, *Short; } Cases[] = {
        {0, u"VST (fx)", u"VST"}, {1, u"DirectX (fx)", u"DX"}, {2, u"VN (fx)", u"VN"},     {3, u"VN (gen)", u"VN"},
        {4, u"VST (gen)", u"VSTi"}, {5, u"DirectX (gen)", u"DXi"}, {6, u"", u""},          {7, u"VST3 (fx)", u"VST3"},
        {8, u"VST3 (gen)", u"VST3"}, {-1, u"", u""},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(PlugClassLongLabel(C.Class), C.Long) << C.Class;
        EXPECT_EQ(PlugClassShortLabel(C.Class), C.Short) << C.Class;
    }
}

TEST(PluginScanResult, PresetPathInTheInstalledDatabase)
{
    TPluginScanResult R;
    R.PlugClass = 8;
    // Mixed separators and letter case still count as the plugin database. The part up to it is
    // rewritten in its fixed spelling, "Mine" is dropped, and only "/prog" and the file name are
    // carried over.
    R.PresetFilename = u"/prog/data\\PATCHES/Plugin Database\\Mine/Foo.bst";
    EXPECT_EQ(R.GetPresetFilenameAs(pfkGenerator), u"/prog/Data/Patches/Plugin database/Installed/Generators/VST3/Foo.bst");
    // The kind comes from the argument and the last folder from the class: 8 gives VST3 and 2
    // gives Brivo. Class 1 has no folder of its own, so its preset lies directly in Effects.
    R.PlugClass = 2;
    EXPECT_EQ(R.GetPresetFilenameAs(pfkEffect), u"/prog/Data/Patches/Plugin database/Installed/Effects/Brivo/Foo.bst");
    R.PlugClass = 1;
    EXPECT_EQ(R.GetPresetFilenameAs(pfkEffect), u"/prog/Data/Patches/Plugin database/Installed/Effects/Foo.bst");
    // Outside the database there is nothing to map, so the path comes back unchanged.
    R.PresetFilename = u"/home/me/Presets/Foo.bst";
    EXPECT_EQ(R.GetPresetFilenameAs(pfkEffect), u"/home/me/Presets/Foo.bst");
}

TEST(PluginScanResult, PreviouslyScannedResultsAreHandedOnOnce)
{
    TPreviouslyScannedFile F;
    F.ScanResults.resize(2);
    F.ScanResults[1].Name = u"B";
    // One result is already there, so the test also sees that results are appended. Two are added
    // once, giving 3; a second hand-over would give 5.
    std::vector<TPluginScanResult> All(1);
    F.AddToScanResults(All);
    F.AddToScanResults(All);
    ASSERT_EQ(All.size(), 3u);
    EXPECT_EQ(All[2].Name, u"B");
    EXPECT_TRUE(F.WasProcessed);
    F.StillExists = true;
    // Clears the results and both marks, so that the record can serve another scan.
    F.Reset();
    EXPECT_TRUE(F.ScanResults.empty());
    EXPECT_FALSE(F.StillExists || F.WasProcessed);
}
