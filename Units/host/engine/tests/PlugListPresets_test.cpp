// The plugin picker's tiles from the plugin database: one tile per title, in title order, with
// its picture, tip and preview from the description beside it.
#include "Units/host/engine/PlugListPresets.h"

#include <gtest/gtest.h>

#include "Units/host/engine/tests/PlugListFixture.h"

namespace {

// Reads picker tiles from a small database on disk and checks how files and folders become titles,
// categories, tips and pictures. Each test builds its own database in a temporary folder,
// sometimes damages or extends it, and then reads it through ReadPresetTiles or ReadCategoryTiles.
// Titles and Find reduce the result to what is compared.
std::vector<std::u16string> Titles(const TPlugItems& Items)
{
    std::vector<std::u16string> T;
    for (const auto& I : Items)
        T.push_back(I->Title);
    return T;
}

const TPlugItem& Find(const TPlugItems& Items, const std::u16string& Title)
{
    for (const auto& I : Items)
        if (I->Title == Title)
            return *I;
    // There is no tile to return a reference to, so the exception ends the test.
    throw std::runtime_error("no tile");
}

} // namespace

TEST(PlugListPresets, APresetInTwoFoldersIsOneTileUnderBoth)
{
    TPlugListFixture F;
    const TPlugItems Items = ReadPresetTiles({F.Generators, itGeneratorPreset});
    // The three folders hold fifteen files, but "Shared Pad" occurs twice and is merged into one
    // tile.
    ASSERT_EQ(Items.size(), 14u);
    const TPlugItem& Shared = Find(Items, u"Shared Pad");
    EXPECT_EQ(Shared.Category, u"Bass\rKeys");
    EXPECT_EQ(Find(Items, u"Deep").Category, u"Bass");
    // Case is ignored in the order: "ab Sub" precedes "Abc Piano" because a space sorts before
    // "c", while a plain comparison of characters would put the capital first.
    EXPECT_EQ(Titles(Items).front(), u"ab Sub");
    EXPECT_EQ(Titles(Items)[1], u"Abc Piano");
    EXPECT_EQ(Titles(Items).back(), u"Warm");
}

TEST(PlugListPresets, EachTileCarriesItsDescription)
{
    TPlugListFixture F;
    const TPlugItems Items = ReadPresetTiles({F.Generators, itGeneratorPreset});
    const TPlugItem& Deep = Find(Items, u"Deep");
    EXPECT_EQ(Deep.ItemType, itGeneratorPreset);
    EXPECT_EQ(Deep.FileName, F.Generators + u"Bass/Deep.bst");
    EXPECT_EQ(Deep.Tip, u"tip of Deep");
    // The sound is named relative to the preset's folder, and the path is given although no such
    // file exists here.
    EXPECT_EQ(Deep.PreviewPath, F.Generators + u"Bass/Deep.wav");
    ASSERT_TRUE(Deep.Bitmap);
    // The picture grows by its shadow on each side.
    EXPECT_GT(Deep.TileWidth(), 46);
    EXPECT_GT(Deep.TileHeight(), 30);
}

TEST(PlugListPresets, PresetsWithoutAPictureOrWithABrokenOneHaveNone)
{
    TPlugListFixture F;
    // The description is intact, so the tip survives the unreadable picture.
    std::ofstream(F.Root.Path("Generators/Bass/Abyss.png"), std::ios::binary) << "not a picture";
    // Deep's picture is still on disk, but the description is what names it, so without one the
    // tile has neither picture nor tip.
    std::filesystem::remove(F.Root.Path("Generators/Bass/Deep.nfo"));
    const TPlugItems Items = ReadPresetTiles({F.Generators, itGeneratorPreset});
    EXPECT_FALSE(Find(Items, u"Abyss").Bitmap);
    EXPECT_EQ(Find(Items, u"Abyss").Tip, u"tip of Abyss");
    EXPECT_FALSE(Find(Items, u"Deep").Bitmap);
    EXPECT_EQ(Find(Items, u"Deep").Tip, u"");
}

TEST(PlugListPresets, VoicePresetsAreLeftOutUnlessAskedFor)
{
    TPlugListFixture F;
    // Leaving out voices drops the presets directly in the Voice folder; Robot, one folder deeper,
    // stays.
    EXPECT_EQ(Titles(ReadPresetTiles({F.Effects, itEffectPreset, true})),
              (std::vector<std::u16string>{u"Robot", u"Squash"}));
    const TPlugItems All = ReadPresetTiles({F.Effects, itEffectPreset, false});
    EXPECT_EQ(Titles(All), (std::vector<std::u16string>{u"Robot", u"Squash", u"Talker"}));
    // Nested folders join with " - " into one category line.
    EXPECT_EQ(Find(All, u"Robot").Category, u"Voice - Robots");
}

TEST(PlugListPresets, FirstLevelFoldersAreCategoriesByName)
{
    TPlugListFixture F;
    // Folders starting with a dot are skipped, and Inner is no category since it lies on the
    // second level. Arp counts although it holds no preset.
    std::filesystem::create_directories(F.Root.Path("Generators/.hidden"));
    std::filesystem::create_directories(F.Root.Path("Generators/Arp/Inner"));
    const TPlugItems Cats = ReadCategoryTiles(F.Generators, itGeneratorCategory);
    EXPECT_EQ(Titles(Cats), (std::vector<std::u16string>{u"Arp", u"Bass", u"Keys", u"Pads"}));
    EXPECT_EQ(Cats[1]->ItemType, itGeneratorCategory);
    EXPECT_EQ(Cats[1]->FileName, F.Generators + u"Bass/");
    // A missing folder gives an empty list.
    EXPECT_TRUE(ReadCategoryTiles(F.Root.Path16("None/"), itEffectCategory).empty());
}
