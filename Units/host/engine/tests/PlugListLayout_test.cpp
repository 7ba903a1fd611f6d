// Where the picker's tiles stand, against an independent computation of the layout's rules
// (tests/data/plug_list_layout_reference.py) over one fixed set of tiles.
#include "Units/host/engine/PlugListLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

// Lays out one fixed set of tiles and compares their centres with those a Python script computes
// from the same sizes, titles and categories. MakeTiles builds the tiles at a display scale,
// LayoutPlugItems places them, Reference hands them to the script as text and reads its answer,
// and ExpectAsReference compares the two in tile order. The remaining tests check single rules
// with plain numbers and need no script.
struct TTileSpec {
    int32_t Type, W, H;
    bool Break;
    const char* Title;
    const char* Category; // lines joined by "|"
};

// The tests address tiles by their index here, so a row added or moved changes the constants below
// and the plain indices in the tests. Sizes are for display scale 1. "Rumble" lies in a subfolder
// of Bass, and "Shared Pad" lies in two categories and carries the break flag.
const TTileSpec TileSet[] = {
    {itGeneratorCategory, 90, 30, false, "Bass", ""},
    {itGeneratorCategory, 80, 30, false, "Keys", ""},
    {itGeneratorCategory, 85, 30, false, "Pads", ""},
    {itAllCategory, 50, 30, false, "All", ""},
    {itGeneratorsMore, 40, 30, false, "...", ""},
    {itEffectCategory, 110, 30, false, "Dynamics", ""},
    {itEffectCategory, 70, 34, false, "Voice", ""},
    {itEffectsMore, 40, 30, false, "...", ""},
    {itGeneratorPreset, 180, 90, false, "Abyss", "Bass"},
    {itGeneratorPreset, 220, 100, false, "Air", "Pads"},
    {itGeneratorPreset, 150, 70, false, "Clav", "Keys"},
    {itGeneratorPreset, 260, 110, false, "Deep", "Bass"},
    {itGeneratorPreset, 200, 80, false, "Glass", "Pads"},
    {itGeneratorPreset, 120, 60, false, "Organ", "Keys"},
    {itGeneratorPreset, 240, 90, false, "Rhodes", "Keys"},
    {itGeneratorPreset, 170, 95, false, "Rumble", "Bass - Sub"},
    {itGeneratorPreset, 210, 85, true, "Shared Pad", "Bass|Keys"},
    {itGeneratorPreset, 190, 75, false, "Strings", "Pads"},
    {itGeneratorPreset, 230, 100, false, "Warm", "Pads"},
    {itGeneratorPreset, 300, 120, false, "Wide", "Pads"},
    {itEffectPreset, 200, 80, false, "Squash", "Dynamics"},
    {itEffectPreset, 160, 70, false, "Talker", "Voice"},
    {itEffectPreset, 180, 90, false, "Robot", "Voice - Robots"},
};
// FirstEffectPreset also serves as a count: the first 20 rows hold all the generator presets and
// the category tiles of both lists.
constexpr int32_t AllTile = 3, BassTile = 0, GeneratorsMoreTile = 4, FirstEffectPreset = 20;

struct TPlaced {
    bool Visible;
    float X, Y;
};

// The tile set at the display's scale: pictures are drawn at it.
TPlugItems MakeTiles(float Scaling, size_t Count = std::size(TileSet))
{
    TPlugItems Items;
    for (size_t i = 0; i < Count; ++i) {
        const TTileSpec& T = TileSet[i];
        auto I = std::make_unique<TPlugItem>();
        I->ItemType = T.Type;
        I->Title = Utf8ToUtf16(T.Title);
        std::u16string Cat = Utf8ToUtf16(T.Category);
        // Tiles separate their category lines with a carriage return, which the table writes as a
        // bar.
        for (char16_t& C : Cat)
            if (C == u'|')
                C = u'\r';
        I->Category = Cat;
        I->ItemBreak = T.Break;
        // Halves round away from zero: a width of 85 at scale 1.5 is 127.5 and becomes 128.
        I->Bitmap = std::make_unique<TDIB>(int32_t(std::lround(T.W * Scaling)), int32_t(std::lround(T.H * Scaling)), 32, true);
        Items.push_back(std::move(I));
    }
    return Items;
}

std::vector<TPlaced> Reference(const TPlugItems& Items, const TPlugListLayoutArea& A, int32_t Current)
{
    vntest::TTempFolder T;
    {
        // The inner block closes the file, so that its text is written out before the script reads
        // it.
        std::ofstream In(T.Path("tiles.txt"));
        for (size_t i = 0; i < Items.size(); ++i) {
            // The line breaks turn back into bars to keep each tile on one line of the file.
            std::u16string Cat = Items[i]->Category;
            for (char16_t& C : Cat)
                if (C == u'\r')
                    C = u'|';
            // Tabs part the fields because titles and categories contain spaces. The sizes are
            // those of the tiles as built, already scaled.
            In << Items[i]->ItemType << '\t' << Items[i]->TileWidth() << '\t' << Items[i]->TileHeight() << '\t'
               << (Items[i]->ItemBreak ? 1 : 0) << '\t' << Utf16ToUtf8(Items[i]->Title) << '\t' << Utf16ToUtf8(Cat)
               << '\n';
        }
    }
    std::ostringstream Cmd;
    Cmd << "python3 " VN_TEST_DATA "/plug_list_layout_reference.py " << A.ClientWidth << ' ' << A.ClientHeight << ' '
        << A.Scaling << ' ' << (A.BothLists ? 1 : 0) << ' ' << Current << " < " << T.Path("tiles.txt");
    std::istringstream Out(vntest::ToolOutput(Cmd.str()));
    std::vector<TPlaced> Placed;
    TPlaced P;
    int32_t Visible;
    // Reading stops at the first line that doesn't parse; a short or empty answer then shows up as
    // a wrong count in ExpectAsReference.
    while (Out >> Visible >> P.X >> P.Y) {
        P.Visible = Visible != 0;
        Placed.push_back(P);
    }
    return Placed;
}

void ExpectAsReference(const TPlugItems& Items, const std::vector<TPlaced>& Want)
{
    // The counts must agree before Want is indexed.
    ASSERT_EQ(Want.size(), Items.size());
    for (size_t i = 0; i < Items.size(); ++i) {
        const TPlugItem& I = *Items[i];
        EXPECT_EQ(I.Visible, Want[i].Visible) << Utf16ToUtf8(I.Title);
        // A hidden tile has to agree on being hidden, but its place isn't compared.
        if (!Want[i].Visible)
            continue;
        EXPECT_NEAR(I.OrigCenterX, Want[i].X, 0.01) << Utf16ToUtf8(I.Title);
        EXPECT_NEAR(I.OrigCenterY, Want[i].Y, 0.01) << Utf16ToUtf8(I.Title);
    }
}

} // namespace

TEST(PlugListLayout, TileCentresAtTwoDisplayScalesFollowTheRules)
{
    VN_REQUIRE_TOOLS("python3");
    for (const float Scaling : {1.0f, 1.5f}) {
        SCOPED_TRACE(Scaling);
        const TPlugListLayoutArea A{1920, 1080, Scaling, false, true};
        for (const int32_t Current : {AllTile, BassTile}) {
            // New tiles for each case keep one layout from affecting the next.
            TPlugItems Items = MakeTiles(Scaling);
            LayoutPlugItems(Items, *Items[Current], A);
            ExpectAsReference(Items, Reference(Items, A, Current));
        }
    }
}

TEST(PlugListLayout, AllStandsInTheMiddleAndTheMoreTilesAtTheEdges)
{
    TPlugItems Items = MakeTiles(1);
    LayoutPlugItems(Items, *Items[AllTile], {1920, 1080, 1, false, true});
    EXPECT_FLOAT_EQ(Items[AllTile]->OrigCenterX, 960);
    // A margin of 32 and half of the tile's width of 40 put its centre at 52; on the right, 1920 -
    // 52 gives 1868.
    EXPECT_FLOAT_EQ(Items[GeneratorsMoreTile]->OrigCenterX, 32 + 20);
    EXPECT_FLOAT_EQ(Items[7]->OrigCenterX, 1920 - 32 - 20);
    // Generators alone: their "..." goes to the right edge.
    TPlugItems Generators = MakeTiles(1, FirstEffectPreset);
    // Indices 5 to 7 are the effect categories and their "..." tile. Removing them leaves 17
    // tiles, and the lower indices used below stay valid.
    Generators.erase(Generators.begin() + 5, Generators.begin() + 8);
    LayoutPlugItems(Generators, *Generators[AllTile], {1920, 1080, 1, false, false});
    EXPECT_FLOAT_EQ(Generators[GeneratorsMoreTile]->OrigCenterX, 1920 - 32 - 20);
}

TEST(PlugListLayout, SwitchingTheCategorySendsTheOtherTilesDownAndOut)
{
    TPlugItems Items = MakeTiles(1.5f);
    const TPlugListLayoutArea A{1920, 1080, 1.5f, false, true};
    LayoutPlugItems(Items, *Items[AllTile], A);
    // Kept before the second layout, as the hidden tile's target is measured from this place.
    const float SquashY = Items[FirstEffectPreset]->OrigCenterY;
    // The same tiles are laid out a second time on purpose, as happens when the user changes
    // category.
    LayoutPlugItems(Items, *Items[BassTile], A);
    const TPlugItem& Squash = *Items[FirstEffectPreset];
    EXPECT_FALSE(Squash.Visible);
    // The drop grows with the display scale: 24 * 1.5 = 36.
    EXPECT_FLOAT_EQ(TargetCenterY(Squash, 1.5f), SquashY + 36);
    EXPECT_FALSE(Items[9]->Visible); // a pad
    EXPECT_TRUE(Items[15]->Visible); // "Bass - Sub" begins with "Bass"
    EXPECT_TRUE(Items[16]->Visible); // the preset under both Bass and Keys
    // For a visible tile the target is its laid-out place, with no drop.
    EXPECT_FLOAT_EQ(TargetCenterY(*Items[15], 1.5f), Items[15]->OrigCenterY);
    // The category tiles stay where they were.
    EXPECT_TRUE(Items[5]->Visible);
}
