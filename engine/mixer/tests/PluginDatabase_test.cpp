// Thumbnails of plugin editors and plugin database entries: the size rule, the entry's three
// files, and the choice of folders from the browser tree.
#include "PresetRig.h"
#include "Units/base/AllTools_Text.h"
#include "Units/gui/DIBmp.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/PluginDatabase.h"
#include "engine/mixer/PluginThumbnails.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A blank 24-bit picture in place of an editor's snapshot; just its size and PPI matter to the
// thumbnail.
std::unique_ptr<TDIB> PDBSnapshot(int32_t W, int32_t H, int32_t PPI)
{
    auto P = std::make_unique<TDIB>(W, H, 24, true);
    P->PPI = PPI;
    return P;
}

TEST(PluginThumbnails, SizeRule)
{
    struct TCase {
        int32_t W, H, PPI, ThumbW, ThumbH;
    };
    // The width follows the picture's ratio, rounded: 800 * 128 / 600 = 170.7 gives 171. In the
    // wide case the height of 38 is settled first, and 2000 * 38 / 300 = 253.3 gives 253.
    const TCase Cases[] = {
        {800, 600, 96, 171, 128},   // the height limit
        {2000, 300, 96, 253, 38},   // the width limit, the width then recomputed
        {800, 600, 192, 133, 100},  // a third of an inch high
        {400, 100, 96, 200, 50},    // never more than half the height
        {800, 600, 72, 171, 128},   // below 96 counts as 96
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.W) + "x" + std::to_string(C.H));
        const TThumbnailSize S = ThumbnailSize(C.W, C.H, C.PPI);
        EXPECT_EQ(S.Width, C.ThumbW);
        EXPECT_EQ(S.Height, C.ThumbH);
    }
}

TEST(PluginThumbnails, SnapshotsBecome192PPIPictures)
{
    TPresetRig R;
    TPluginRack& Slot = R.AddSlot(1, 0, u"Keep");
    for (auto [W, H, ThumbW, ThumbH] : {std::array{800, 600, 171, 128}, std::array{2000, 300, 253, 38}}) {
        const auto Thumb = Slot.MakeThumbnail(PDBSnapshot(W, H, 96));
        ASSERT_TRUE(Thumb);
        EXPECT_EQ(Thumb->Width(), ThumbW);
        EXPECT_EQ(Thumb->Height(), ThumbH);
        EXPECT_EQ(Thumb->PPI, 192);
    }
    // Without a snapshot there is no thumbnail, and the null pointer must be accepted.
    EXPECT_FALSE(Slot.MakeThumbnail(nullptr));

    // The cached thumbnail goes with a new UID.
    ForceDirs(R.File("System/Config/Thumbnails"));
    // The cache file is named after the UID, so a slot with the UID Keep finds this picture.
    Slot.MakeThumbnail(PDBSnapshot(800, 600, 96))->SaveToFile(R.File("System/Config/Thumbnails/Keep.png"));
    EXPECT_TRUE(Slot.GetThumbnail());
    // GetThumbnail keeps what it loaded in the slot, which is why a change of UID has to drop it:
    // no file exists for Other, and the old picture would still show.
    EXPECT_TRUE(Slot.FThumbnail);
    Slot.SetUID(u"Other");
    EXPECT_FALSE(Slot.FThumbnail);
    EXPECT_FALSE(Slot.GetThumbnail());
    Slot.SetUID(u"Keep");
    EXPECT_TRUE(Slot.GetThumbnail());  // read back from the thumbnail cache
}

TEST(PluginDatabase, EntryNames)
{
    // A wrapper's prefix is dropped just at the start of the name; in the third name it stands
    // further in and stays.
    EXPECT_EQ(PluginDatabaseEntryName(u"Brivo Wrapper - Space Echo"), u"Space Echo");
    EXPECT_EQ(PluginDatabaseEntryName(u"SynthMaker - Pad"), u"Pad");
    EXPECT_EQ(PluginDatabaseEntryName(u"Keep Brivo Wrapper - X"), u"Keep Brivo Wrapper - X");
}

TEST(PluginDatabase, AnEntryIsStatePictureAndDescription)
{
    TPresetRig R;
    TPluginRack& Slot = R.AddSlot(1, 0, u"Keep");
    R.Keeper(Slot).State = {3, 1, 4};
    R.WriteFile("db/Keep.nfo", "old");
    // The old description is write-protected, so saving has to get past that to replace its text.
    std::filesystem::permissions(R.Temp.Folder + "/db/Keep.nfo", std::filesystem::perms::owner_read);
    const auto Thumb = Slot.MakeThumbnail(PDBSnapshot(800, 600, 96));
    ASSERT_TRUE(Slot.SavePresetWithThumbnail(R.File("db/Keep.bst"), Thumb.get()));
    // The description names the picture without a folder, so it refers to a file beside it.
    EXPECT_EQ(R.ReadFile("db/Keep.nfo"), "Bitmap=Keep.png\r\n");
    EXPECT_TRUE(IsStateFileOfFormat(R.File("db/Keep.bst"), sfPlugin));
    // The checks above have already run; without the tool just the picture's own check is skipped.
    if (std::system("command -v pngcheck >/dev/null") != 0)
        GTEST_SKIP() << "pngcheck is not installed";
    EXPECT_EQ(std::system(("pngcheck -q '" + R.Temp.Folder + "/db/Keep.png' >/dev/null").c_str()), 0);
}

// A tree node with its flags off unless given, since the flags decide which folders are chosen: a
// shown folder counts when it is open or focused.
TBrowserFolder PDBNode(const std::u16string& Path, const std::u16string& Name, bool Visible = false, bool Expanded = false,
                    bool Focused = false)
{
    TBrowserFolder F;
    F.Path = Path;
    F.Name = Name;
    F.Visible = Visible;
    F.Expanded = Expanded;
    F.Focused = Focused;
    return F;
}

// Effects/ with EQ (open), Reverb (focused), Hidden (open but not shown) and Delay (shown only).
TBrowserFolder PDBTree(const std::u16string& Effects)
{
    // Effects comes without a final slash; the nodes' paths get one.
    TBrowserFolder Root = PDBNode(Effects + u"/", u"Effects");
    Root.Children = {PDBNode(Effects + u"/EQ/", u"EQ", true, true, false),
                     PDBNode(Effects + u"/Reverb/", u"Reverb", true, false, true),
                     PDBNode(Effects + u"/Hidden/", u"Hidden", false, true, false),
                     PDBNode(Effects + u"/Delay/", u"Delay", true, false, false)};
    return Root;
}

TEST(PluginDatabase, AddingWritesIntoEachChosenFolder)
{
    TPresetRig R;
    TPluginRack& Slot = R.AddSlot(1, 0, u"Keep");
    // The entry's files and the question take their name from this UID without its wrapper prefix,
    // Space Echo.
    Slot.PluginUID = u"Brivo Wrapper - Space Echo";
    const std::u16string Effects = R.File("Data/Patches/Plugin database/Effects");
    // Writing this file creates the EQ folder, which the entry is then written into.
    R.WriteFile("Data/Patches/Plugin database/Effects/EQ/.keep", "");  // Reverb's folder is missing
    const TBrowserFolder Tree = PDBTree(Effects);
    R.Links.Tree = &Tree;
    R.Links.NeedsDatabaseState = true;
    Slot.AddToPDB(PDBSnapshot(800, 600, 96));

    // The lookups get the folder without the slash that ends the root node's path.
    EXPECT_EQ(R.Links.Located, (std::vector<std::u16string>{Effects, Effects}));
    const auto Boxes = TakeShownMessageBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, u"Confirm");
    // One question covers both folders, in tree order, and names Reverb although its folder is
    // missing on disk. Hidden and Delay are left out.
    EXPECT_EQ(Boxes[0].Message, u"|Space Echo| will be added to these subcategories:\r\rEQ\rReverb");
    const std::string EQ = "Data/Patches/Plugin database/Effects/EQ/Space Echo";
    EXPECT_TRUE(SafeFileExists(R.File(EQ + ".bst")));
    EXPECT_TRUE(SafeFileExists(R.File(EQ + ".png")));
    EXPECT_EQ(R.ReadFile(EQ + ".nfo"), "Bitmap=Space Echo.png\r\n");
    // The browser is read again once for the whole addition, not once per folder.
    EXPECT_EQ(R.Links.Rereads, 1);
}

TEST(PluginDatabase, QuestionsAndRefusals)
{
    // Box is the caption and the message joined by a bar. Located tells whether the lookup finds
    // the tree.
    struct TCase {
        TBrowserFolder Tree;
        bool Located;
        std::u16string Box;
        int32_t Jumps, Rereads;
    };
    const std::u16string Favorite =
        u"Confirm||Keep| will be added to the plugin database, as a favorite.\r\rRemember that you can create your "
        u"own category folders in the plugin database.";
    const std::u16string Choose =
        u"Plugin database|Please first |select| or |open| the plugin database subcategory folder(s) that describe this "
        u"plugin best, then select add to plugin database again.";
    TBrowserFolder Leaf = PDBNode(u"", u"Effects", false, false, true);
    TBrowserFolder Closed = PDBNode(u"", u"Effects");
    // EQ is shown but closed, so Synth is the one folder chosen; with two folders shown the
    // question names it instead of speaking of a favorite.
    TBrowserFolder OneShown = PDBNode(u"", u"Effects");
    OneShown.Children = {PDBNode(u"", u"EQ", true, false, false), PDBNode(u"", u"Synth", true, true, false)};
    // Hidden is open but not shown and doesn't count, which leaves a single folder.
    TBrowserFolder OneOfOne = PDBNode(u"", u"Effects");
    OneOfOne.Children = {PDBNode(u"", u"EQ", true, true, false), PDBNode(u"", u"Hidden", false, true, false)};
    const TCase Cases[] = {
        {Leaf, true, Favorite, 0, 1},
        {OneOfOne, true, Favorite, 0, 1},  // one folder counted
        {OneShown, true, u"Confirm||Keep| will be added to this subcategory:\r\rSynth", 0, 1},
        {Closed, true, Choose, 1, 0},
        {Leaf, false, u"Error|Could not find the plugin database folder.", 0, 0},
    };
    for (const TCase& C : Cases) {
        TPresetRig R;
        TPluginRack& Slot = R.AddSlot(1, 0, u"Keep");
        TBrowserFolder Tree = C.Tree;
        // The paths are filled in here because each case has its own rig and temporary folder.
        // Tree is a copy that must live until AddToPDB returns, as the links hold a pointer to it.
        Tree.Path = R.File("");
        for (TBrowserFolder& F : Tree.Children)
            F.Path = R.File("") + F.Name + u"/";
        if (C.Located)
            R.Links.Tree = &Tree;
        Slot.AddToPDB(PDBSnapshot(800, 600, 96));
        const auto Boxes = TakeShownMessageBoxes();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption + u"|" + Boxes[0].Message, C.Box);
        // In the table a jump goes with the request to choose a folder and a reread with an added
        // entry; a failed lookup gives neither.
        EXPECT_EQ(int32_t(R.Links.Jumps.size()), C.Jumps);
        EXPECT_EQ(R.Links.Rereads, C.Rereads);
    }
}

} // namespace
