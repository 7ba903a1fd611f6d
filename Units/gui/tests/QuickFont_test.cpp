/*
 * Tests the font object and its link to the glyph cache: the limits of its setters, what makes it
 * fetch a new glyph set, how a name becomes a preset or a file, and what it hands to the cache
 * when text is measured. Where the arguments of a cache call matter, a TRecordingFontScope takes
 * the cache's place and logs them; where real metrics or presets matter, a TFontUnitScope brings
 * up the unit. A setter just marks the font dirty, and the next CachedFont call swaps the glyph
 * set. The last test loads the cache library from a folder holding the wrong one, then loads the
 * right one again and frees it.
 */
#include "Units/gui/QuickFont.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "Units/base/MessageBoxHook.h"
#include "Units/base/Rounding.h"
#include "Units/gui/IconGlyphCodes.h"
#include "Units/gui/QuickFontFolders.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/RecordingCachedFont.h"
#include "testing/TempFolder.h"

namespace {

// Every comparison with NaN is unequal, even with itself, so it gets past range checks and "has it
// changed" checks that were written for ordinary numbers.
constexpr float QFNaN = std::numeric_limits<float>::quiet_NaN();

struct TQFChangeCounter {
    int32_t Count = 0;
    // The handler holds a pointer to this counter, so the counter must stay in place for as long
    // as the font can report a change. A handler set earlier is replaced.
    void Watch(TQuickFont& Font)
    {
        Font.OnChange = [this](TQuickFont&) { ++Count; };
    }
};

} // namespace

TEST(QuickFont, HeightSizeAndWeightAspectAreKeptInRange)
{
    // A Height or Size of -1 means that the setter is not called. Heights lose their sign and are
    // held between 1 and 1000, with NaN ending at 1. A size is in points, 96 pixels to 72 points:
    // 12 gives 12 x 96 / 72 = 16, and -1500 gives 2000, which is held at 1000. A negative or NaN
    // weight aspect becomes 0.
    const struct {
        float Height, Size, WeightAspect;
        float WantHeight, WantWeightAspect;
    } Cases[] = {
        {0, -1, 0.5f, 1, 0.5f},     {-20, -1, -0.5f, 20, 0},  {5000, -1, QFNaN, 1000, 0},
        {-1, 12, 2, 16, 2},         {-1, -1500, 0, 1000, 0},   {QFNaN, -1, 0, 1, 0},
    };
    for (const auto& C : Cases) {
        TQuickFont F;
        // NaN differs from -1 too, so the NaN row does reach SetHeight.
        if (C.Height != -1)
            F.SetHeight(C.Height);
        if (C.Size != -1)
            F.SetSize(C.Size);
        F.SetWeightAspect(C.WeightAspect);
        EXPECT_EQ(F.Height(), C.WantHeight) << C.Height << " " << C.Size;
        EXPECT_EQ(F.WeightAspect(), C.WantWeightAspect) << C.WeightAspect;
    }
    TQuickFont F;
    // Stored as a height of 12 and worked back to 9, hence the float comparison.
    F.SetSize(9);
    EXPECT_FLOAT_EQ(F.Size(), 9);
}

TEST(QuickFont, SettersCompareFirstAndColourNeedsNoNewGlyphs)
{
    // Declared before the font, so the font is destroyed while the recording cache still exists.
    TRecordingFontScope Cache;
    TQuickFont F;
    TQFChangeCounter Changes;
    Changes.Watch(F);
    // The first fetch clears the dirty mark, which the checks below start from, and counts as the
    // first of the two acquisitions expected later.
    ASSERT_NE(F.CachedFont(), nullptr);
    EXPECT_FALSE(F.Dirty());

    F.SetHeight(16); // the default already
    F.SetAspect(1);
    F.SetFilter(QFF_Default);
    F.SetFileName(F.FileName());
    EXPECT_EQ(Changes.Count, 0);
    EXPECT_FALSE(F.Dirty());

    F.SetAspect(QFNaN);
    F.SetAspect(QFNaN); // NaN never equals, not even itself
    EXPECT_EQ(Changes.Count, 2);
    EXPECT_TRUE(F.Dirty());
    // Two changes cost one new glyph set, because the fetch happens here and not in the setters.
    F.CachedFont();
    EXPECT_EQ(TRecordingFontScope::Acquired.size(), 2u);
    EXPECT_EQ(Cache.Font.Releases, 1); // the old glyph set goes back when the new one comes

    // The second call with the same colour is silent, so the count goes from 2 to 3. The colour is
    // applied when drawing, so the glyph set stays valid.
    F.SetColor(0x123456);
    F.SetColor(0x123456);
    EXPECT_EQ(Changes.Count, 3);
    EXPECT_FALSE(F.Dirty());
    // The colour has red in its low byte and the draw colour has it in the third, so 12 34 56
    // turns into 56 34 12 under a full alpha of FF.
    EXPECT_EQ(F.GetDrawColor(), 0xFF563412u);
}

TEST(QuickFont, NamesFindPresetsAndFilesInTheFolders)
{
    const TFontUnitScope Unit;
    const vntest::TTempFolder Folder2;
    // The content is no font; the lookup needs the file to exist and nothing more. The temporary
    // stream closes at the end of the statement, so the file is there before the first lookup.
    std::ofstream(Folder2.Path("OnlyHere.ttf")) << "x";
    std::ofstream(Folder2.Path("Named.otf")) << "x";
    // Changes the live folder list, so the lookups below search the user folder first and this one
    // second.
    FontFolders()[1] = Folder2.Slashed();
    const std::string Folder1 = Unit.UserFolder();

    // A bare name gets .ttf added and is searched in the folders; if it is found nowhere, it is
    // placed in the first one. A full path whose file is missing is searched by its last part, so
    // /elsewhere/OnlyHere.ttf ends up in the second folder. If that fails too, the path stays as
    // given.
    const struct {
        std::string Name, WantFileName;
    } Files[] = {
        {"OnlyHere", Folder2.Slashed() + "OnlyHere.ttf"},
        {"Named.otf", Folder2.Slashed() + "Named.otf"},
        {"Missing", Folder1 + "Missing.ttf"},
        {"/elsewhere/OnlyHere.ttf", Folder2.Slashed() + "OnlyHere.ttf"},
        {"/elsewhere/Gone.ttf", "/elsewhere/Gone.ttf"},
    };
    for (const auto& C : Files) {
        TQuickFont F;
        F.SetName(C.Name);
        EXPECT_EQ(F.FileName(), C.WantFileName) << C.Name;
        // The name stays as asked for, even where the file was found in another folder.
        EXPECT_EQ(F.Name(), C.Name);
    }

    TQuickFont F;
    // Set before the name, to show that taking on a preset leaves the colour alone.
    F.SetColor(0x00FF00);
    F.SetName("p_normal");
    EXPECT_EQ(F.Name(), "P_Normal");
    EXPECT_EQ(F.Color(), 0x00FF00);
    EXPECT_EQ(F.Height(), 11);
    EXPECT_FLOAT_EQ(F.Weight(), -0.075f);
    // A form writes a preset font's name and colour only.
    for (const char* Stored : {"Name", "Color", "OnChange"})
        EXPECT_TRUE(F.IsStored(Stored)) << Stored;
    for (const char* Skipped : {"Height", "Size", "Aspect", "Weight", "Filter", "XSpacing", "YOffset"})
        EXPECT_FALSE(F.IsStored(Skipped)) << Skipped;
    // Leaving the preset makes the height the font's own again, so it is stored. Size is just the
    // height in points and stays out, or a form would write the same value twice.
    F.SetName("OnlyHere");
    EXPECT_TRUE(F.IsStored("Height"));
    EXPECT_FALSE(F.IsStored("Size"));
}

TEST(QuickFont, ImportPicksPresetsForTheCommonFaces)
{
    const TFontUnitScope Unit;
    // A face that maps to a preset takes the preset's height and not its own: MS Sans Serif at -14
    // becomes P_Normal at 11. The style takes part in the choice, since Arial at -12 becomes a
    // preset when bold but stays Arial, at height 13, when regular.
    const struct {
        const char16_t* Face;
        int32_t Height;
        TFontStyles Style;
        std::string WantName;
        float WantHeight;
    } Cases[] = {
        {u"Tahoma", -11, 0, "P_Normal", 11},
        {u"Tahoma", -9, fsBold, "P_SmallBold", 9},
        {u"Tahoma", 10, 0, "P_Small", 9},
        {u"MS Sans Serif", -14, 0, "P_Normal", 11},
        {u"Arial", -12, fsBold, "P_NormalBold", 11},
        {u"Arial", -12, 0, "Arial", 13},
        {u"Segoe UI", -10, 0, "segoeui", 9},
        {u"Verdana", -14, fsItalic, "Verdana", 14},
    };
    for (const auto& C : Cases) {
        TFont Source;
        Source.Name = C.Face;
        Source.Height = C.Height;
        Source.Style = C.Style;
        Source.Color = 0x102030;
        TQuickFont F(&Source);
        // Passing a source to the constructor does not import it; the name stays empty until
        // Import is called.
        EXPECT_EQ(F.Name(), "");
        F.Import(Source);
        EXPECT_EQ(F.Name(), C.WantName) << Utf16ToUtf8(C.Face) << " " << C.Height;
        EXPECT_EQ(F.Height(), C.WantHeight) << C.WantName;
        EXPECT_EQ(F.Color(), 0x102030);
    }
    TFont Italic;
    Italic.Name = u"Verdana";
    Italic.Style = fsItalic | fsBold;
    TQuickFont F;
    F.Import(Italic);
    EXPECT_FLOAT_EQ(F.Italic(), 0.5f);
    EXPECT_FLOAT_EQ(F.Weight(), 1.0f / 3.0f);
    // Compared with the float weight and not with 1.0 / 3.0, because the double differs from the
    // float in the eighth decimal, more than this comparison allows.
    EXPECT_DOUBLE_EQ(F.FXSpacing, F.Weight());
    EXPECT_FLOAT_EQ(F.Aspect(), 1);

    // A loaded font with a name keeps it and only takes a missing colour.
    TQuickFont Named;
    Named.SetName("P_Large");
    Named.LoadedImport(&Italic);
    EXPECT_EQ(Named.Name(), "P_Large");
    EXPECT_EQ(Named.Color(), int32_t(Italic.Color));
    // Without a name of its own the font takes the whole import, name included.
    TQuickFont Unnamed(&Italic);
    Unnamed.LoadedImport(&Italic);
    EXPECT_EQ(Unnamed.Name(), "Verdana");
    // A null source has to be accepted.
    Unnamed.LoadedImport(nullptr);
}

TEST(QuickFont, IconGlyphCodes)
{
    // Both ends of each range are tested: 0xE400 to 0xE4FF is kind 1, 0xE500 to 0xE5FF is kind 2,
    // and the codes just outside are 0.
    const struct {
        char16_t Code;
        int32_t Kind;
    } Kinds[] = {{u'A', 0}, {0xE3FF, 0}, {0xE400, 1}, {0xE4FF, 1}, {0xE500, 2}, {0xE5FF, 2}, {0xE600, 0}};
    for (const auto& K : Kinds)
        EXPECT_EQ(GetIconGlyphKind(K.Code), K.Kind) << int(K.Code);
    std::u16string s = u"AB\uE401";
    StripIconGlyphs(s);
    EXPECT_EQ(s, u"AB");
    // Stripping removes kind 1 alone, wherever it stands in the text; the kind 2 glyph stays.
    s = u"\uE400x\uE500y\uE4FF";
    StripIconGlyphs(s);
    EXPECT_EQ(s, u"x\uE500y");
}

TEST(QuickFont, MeasuringCallsFollowTheFormatRules)
{
    TRecordingFontScope Cache;
    TQuickFont F;
    // Three different values, so that a mix-up of the spacings on the way to the cache would show.
    F.FXSpacing = 0.5, F.FYSpacing = 1.25, F.FMaxXSpacing = 4;
    Cache.Font.MeasuredW = 40.3, Cache.Font.MeasuredH = 12.5;

    double W, H;
    // The bits in 0x2DFB are dropped when measuring, while 0x4, 0x1000 and 0x20000 lie outside
    // that mask and pass through. The call adds 0x100000 and 0x80000 itself.
    F.GetTextWH(u"Text", W, H, 0x2DFB | 0x4 | 0x1000 | 0x20000, 0);
    ASSERT_EQ(Cache.Font.Calls.size(), 1u);
    // Refers to an entry inside the log, so it is read completely before the next call adds
    // another.
    const TRecordedTextCall& P = Cache.Font.Calls[0];
    EXPECT_EQ(P.Format, 0x100000u | 0x80000 | 0x4 | 0x1000 | 0x20000);
    EXPECT_EQ(Cache.Font.Texts[0], u"Text");
    EXPECT_EQ(P.Left, 0);
    // 2 to the power of 20, wide and high enough that the rectangle does not limit ordinary text.
    EXPECT_EQ(P.Right, 1048576);
    EXPECT_EQ(P.Bottom, 1048576);
    EXPECT_EQ(P.XSpacing, 0.5);
    EXPECT_EQ(P.YSpacing, 1.25);
    EXPECT_EQ(P.MaxXSpacing, 4);
    EXPECT_EQ(P.Buffer, nullptr);
    EXPECT_DOUBLE_EQ(W, 40.3);
    EXPECT_DOUBLE_EQ(H, 12.5);

    // A measure bit of the caller's stays the only one.
    F.GetTextWH(u"x", W, H, 0x200000, GTWH_Right);
    EXPECT_EQ(Cache.Font.Calls.back().Format, 0x200000u | 0x80000);

    int32_t IW, IH;
    // Widths are rounded up, so 40.3 needs 41 and 0.01 needs 1, while 40 stays. Heights go to the
    // nearest whole number with halves to the even one: 12.5 gives 12 and 13.5 gives 14.
    const struct {
        double MW, MH;
        int32_t WantW, WantH;
    } Whole[] = {{40.3, 12.5, 41, 12}, {40, 13.5, 40, 14}, {0.01, 0, 1, 0}};
    for (const auto& C : Whole) {
        Cache.Font.MeasuredW = C.MW, Cache.Font.MeasuredH = C.MH;
        F.GetTextMinWH(u"x", IW, IH, 0x40);
        EXPECT_EQ(IW, C.WantW) << C.MW;
        EXPECT_EQ(IH, C.WantH) << C.MH;
        EXPECT_EQ(Cache.Font.Calls.back().Format, 0x180000u);
    }

    std::vector<TQFCharPos> Pos;
    TRectA<double> R{5, 6, 100, 50};
    // Three characters give four positions, one more than the text has. The cache writes straight
    // into the vector, so it has to be sized before the call. The bit 0x1, dropped when measuring,
    // is kept here.
    F.GetTextCharPos(u"abc", Pos, R, 0x1);
    EXPECT_EQ(Cache.Font.Calls.back().Format, 0x8080001u);
    EXPECT_EQ(Cache.Font.Calls.back().CharPos, Pos.data());
    EXPECT_EQ(Pos.size(), 4u);
    EXPECT_EQ(Cache.Font.Calls.back().Left, 5);
    EXPECT_EQ(R.Right, 100); // no measure bit: the rectangle comes back as the cache left it
}

TEST(QuickFont, MetricGettersFollowTheCachesMetrics)
{
    const TFontUnitScope Unit;
    for (const char* Name : {"P_Normal", "P_Large", "P_Tiny", "P_DigitWheel"}) {
        TQuickFont F;
        F.SetName(Name);
        F.SetItalic(0.3f);
        F.FYSpacing = 1.5;
        // Asks with the font's own file and properties, so these are the metrics its getters work
        // from. They are copied into M, after which the layer is released to balance the acquire.
        TQuickCachedFont* Layer = FontCacheEntries().AcquireFont(F.FileName().c_str(), F.Properties());
        ASSERT_NE(Layer, nullptr) << Name;
        TQuickFontMetrics M;
        Layer->GetMetrics(M);
        Layer->Release();
        EXPECT_GT(M.Baseline, 0);
        EXPECT_EQ(F.GetFullHeight(), M.Height);
        EXPECT_EQ(F.GetXHeight(), M.XHeight);
        // With a baseline of 12 and an x-height of 6.3 this is 24 - 6 - 1 = 17.
        EXPECT_EQ(F.GetRealHeight(), 2 * M.Baseline - Round(M.XHeight) - 1) << Name;
        EXPECT_EQ(F.GetAdvanceY(), Round(M.AdvanceY * 1.5));
        EXPECT_EQ(F.GetAdvanceY_Unscaled(), M.AdvanceY);
        // The shift is negative for a positive slant: a cap height of 10 gives 10 x 0.309 /
        // -6.283, about -0.49.
        EXPECT_FLOAT_EQ(F.GetItalicShift(), float(M.CapHeight * std::tan(0.3f) / (-2 * M_PI)));
        for (double Scale : {0.5, 1.0, 1.25, 2.0}) {
            // A nice height lies within one pixel of 2.5 x-heights times the scale and differs
            // from the rounded x-height by an odd number. With an x-height of 6, scale 1 gives 15
            // and 15 - 6 = 9 is odd already; at scale 2 the 30 leaves 24, so 29 or 31 is needed.
            // The abs is there because the remainder of a negative odd number is -1 in C++.
            const int32_t Nice = F.GetNiceHeight(Scale) - int32_t(Round(M.XHeight));
            EXPECT_EQ(std::abs(Nice) % 2, 1) << Name << " " << Scale;
            EXPECT_LE(std::abs(Nice - (Round(M.XHeight * 2.5 * Scale) - Round(M.XHeight))), 1);
        }
    }
    TQuickFont Upright;
    EXPECT_EQ(Upright.GetItalicShift(), 0);
}

TEST(QuickFont, AMissingLibraryShowsItsBoxAndBindsNothing)
{
    const vntest::TTempVelvonaHome Home;
    const vntest::TTempFolder Shared;
    // Another library in its place: it loads, but has none of the entries.
    std::filesystem::copy_file("/lib/x86_64-linux-gnu/libz.so.1", Shared.Path("libvnplatform.so"));
    TRegistry R(KEY_ALL_ACCESS);
    R.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(R.OpenKey(u"Software\\Quorvane\\Shared\\Paths", true));
    R.WriteString(u"Shared DLLs", Shared.Path16(""));
    // The folder is worked out here and not at load time, so the call has to follow each change of
    // the registry value.
    InitSharedDLLFolders();
    // Empties the list, so that the count below covers this load alone.
    TakeShownMessageBoxes();

    EXPECT_FALSE(LoadFontCacheLibrary());
    const auto Boxes = TakeShownMessageBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, u"Failed to load Ornelle");
    EXPECT_EQ(Boxes[0].Message, u"Ornelle.DLL not found!");
    // The library file did load, yet a missing entry counts as a failure and leaves the pointers
    // null.
    EXPECT_EQ(FontCacheEntries().AcquireFont, nullptr);
    EXPECT_EQ(FontCacheEntries().AcquireSharedAnimTimer, nullptr);

    // Without a cache nothing is measured, and nothing breaks.
    TQuickFont F;
    // Starts at -1 so that a zero proves the call wrote a result.
    double W = -1, H = -1;
    F.GetTextWH(u"Text", W, H, 0, 0);
    EXPECT_EQ(W, 0);
    EXPECT_EQ(F.GetFullHeight(), 0);

    R.WriteString(u"Shared DLLs", u"");
    InitSharedDLLFolders();
    // A failed load must not stand in the way of a later one. This one succeeds, so it is paired
    // with a free at the end.
    ASSERT_TRUE(LoadFontCacheLibrary());
    EXPECT_NE(FontCacheEntries().AcquireSharedAnimTimer, nullptr);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    FreeFontCacheLibrary();
}
