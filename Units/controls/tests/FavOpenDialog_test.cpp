// The favourite-folder dialogs: the list's rules, its registry form, the save dialog's file
// types, and the row on a scripted chooser over a temporary folder tree.
#include "Units/controls/FavOpenDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/ScriptedFileChooser.h"
#include "platform/vcl/Registry.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace {

// Shared by the registry tests, each of which creates its TTempVelvonaHome before it touches the
// key.
const std::u16string FavKey = u"\\Software\\Quorvane\\Velvona 12\\Favorite dirs";

// Keeps the order given, because position in the list is what the tests compare.
TStringList FavListOf(const std::vector<std::u16string>& Items)
{
    TStringList L;
    for (const std::u16string& S : Items)
        L.Add(S);
    return L;
}

std::vector<std::u16string> FavItems(const TStringList& L)
{
    std::vector<std::u16string> R;
    for (int32_t I = 0; I < L.Count(); ++I)
        R.push_back(L.Strings(I));
    return R;
}

// These folders are not created on disk. That is enough for setting, storing and reading a list,
// but not for adding through the row, which leaves out a missing folder.
std::u16string FavFolder(int32_t I) { return u"/home/u/f" + Utf8ToUtf16(std::to_string(I)); }

// To is exclusive: FavFolders(10, 13) gives f10, f11 and f12.
std::vector<std::u16string> FavFolders(int32_t From, int32_t To)
{
    std::vector<std::u16string> R;
    for (int32_t I = From; I < To; ++I)
        R.push_back(FavFolder(I));
    return R;
}

// Adds through a shown dialog's row, as the user would: the chooser shows Path, add is clicked.
void AddThroughRow(TFavOpenDialog& Dialog, const std::u16string& Path)
{
    // Nothing hands the chooser to the dialog; it has to exist while Execute runs, which then
    // calls Script. The script returns false, so the dialog closes as cancelled, yet the added
    // favourite stays in the list.
    TScriptedFileChooser Chooser;
    Chooser.Script = [&](TScriptedFileChooser& C) {
        C.Browse(Path);
        C.ClickAdd();
        return false;
    };
    Dialog.Execute(nullptr);
}

} // namespace

TEST(FavOpenDialogList, SettingTheListTrimsAndCollapsesItsEntries)
{
    struct TCase {
        const char* What;
        std::vector<std::u16string> Given;
        int32_t MaxCount;
        std::vector<std::u16string> Kept;
    };
    std::vector<std::u16string> TwentyWithDuplicate = FavFolders(0, 20);
    // Entry 3 now repeats f1. The expected list is f0 to f15 without f3, 15 entries: the list is
    // cut to sixteen first and collapsed afterwards. Collapsing first would let f16 move up and
    // give sixteen.
    TwentyWithDuplicate[3] = FavFolder(1);
    std::vector<std::u16string> FirstSixteenCollapsed = FavFolders(0, 16);
    FirstSixteenCollapsed.erase(FirstSixteenCollapsed.begin() + 3);
    const TCase Cases[] = {
        {"trailing slash goes", {u"/home/u/Music/"}, 16, {u"/home/u/Music"}},
        {"the root keeps its slash", {u"/"}, 16, {u"/"}},
        {"only one slash goes", {u"/a//"}, 16, {u"/a/"}},
        {"case tells folders apart", {u"/a/Music", u"/a/music"}, 16, {u"/a/Music", u"/a/music"}},
        {"twenty keep the first sixteen", FavFolders(0, 20), 16, FavFolders(0, 16)},
        {"duplicates collapse to their first", TwentyWithDuplicate, 16, FirstSixteenCollapsed},
        {"empty entries are dropped", {u"", u"/a"}, 16, {u"/a"}},
        {"MaxCount 0 is held at 1", {u"/a", u"/b"}, 0, {u"/a"}},
    };
    for (const TCase& Case : Cases) {
        TFavOpenDialog Dialog(nullptr);
        // Set before the list, because the list is trimmed to the limit when it is assigned.
        Dialog.SetMaxCount(Case.MaxCount);
        Dialog.SetFavorites(FavListOf(Case.Given));
        EXPECT_EQ(FavItems(Dialog.Favorites()), Case.Kept) << Case.What;
    }
}

TEST(FavOpenDialogList, AssociatedDialogsShareTheListWithoutLoopingBack)
{
    TFavOpenDialog Open(nullptr);
    TFavSaveDialog Save(nullptr);
    Open.SetAssociated(&Open);
    EXPECT_EQ(Open.Associated(), nullptr) << "a dialog is not its own associate";
    Open.SetAssociated(&Save);
    // The two now point at each other, so a list passed on without a stop would go round for ever,
    // or come back to Open cut to Save's two entries.
    Save.SetAssociated(&Open);
    Save.SetMaxCount(2);
    Open.SetFavorites(FavListOf({u"/a", u"/b", u"/c"}));
    EXPECT_EQ(FavItems(Open.Favorites()), (std::vector<std::u16string>{u"/a", u"/b", u"/c"}));
    EXPECT_EQ(FavItems(Save.Favorites()), (std::vector<std::u16string>{u"/a", u"/b"}))
        << "the associate trims to its own size and does not hand its trim back";
    {
        // Replaces Save as the associate and is destroyed at the end of the block, while Open
        // still refers to it.
        TFavOpenDialog Gone(nullptr);
        Open.SetAssociated(&Gone);
    }
    EXPECT_EQ(Open.Associated(), nullptr) << "a freed associate is forgotten";
    // Passes a list on once more after the associate is gone; a pointer left behind would lead
    // this call into a destroyed dialog.
    Open.SetFavorites(FavListOf({u"/d"}));
}

TEST(FavOpenDialogList, AddingMovesToTheTopAndASeventeenthDropsTheLast)
{
    vntest::TTempFolder Temp;
    TControlKit Kit;
    std::vector<std::u16string> Made;
    // The folders are really created, since adding a missing one does nothing.
    for (int32_t I = 0; I < 17; ++I) {
        Made.push_back(Temp.Path16("d" + std::to_string(I)));
        std::filesystem::create_directories(Utf16ToUtf8(Made.back()));
    }
    TFavOpenDialog Dialog(nullptr);
    // Every add goes to the top, so adding from d15 down to d0 leaves them in rising order. The
    // slash at the end is there to be trimmed, as the comparison with the plain paths shows.
    for (int32_t I = 15; I >= 0; --I)
        AddThroughRow(Dialog, Made[size_t(I)] + u"/");
    EXPECT_EQ(FavItems(Dialog.Favorites()), std::vector<std::u16string>(Made.begin(), Made.begin() + 16));
    // The list becomes d16, d0 to d14, and d15 falls off the end.
    AddThroughRow(Dialog, Made[16]);
    ASSERT_EQ(Dialog.Favorites().Count(), 16);
    EXPECT_EQ(Dialog.Favorites().Strings(0), Made[16]);
    EXPECT_EQ(Dialog.Favorites().Strings(15), Made[14]) << "the last one dropped";
    // A favourite comes again by going there: it moves to the top, never listed twice.
    TScriptedFileChooser Chooser;
    Chooser.Script = [&](TScriptedFileChooser& C) {
        C.Browse(Made[5]);
        EXPECT_FALSE(C.Row().AddEnabled) << "the shown folder is a favourite";
        // Made[5] is at index 6, because d16 on top has pushed the others down by one.
        C.Pick(6);
        return false;
    };
    Dialog.Execute(nullptr);
    EXPECT_EQ(Dialog.Favorites().Strings(0), Made[5]);
    EXPECT_EQ(Dialog.Favorites().Count(), 16);
}

TEST(FavOpenDialogRegistry, RoundTripsAndKeepsStaleValuesIgnored)
{
    vntest::TTempVelvonaHome Home;
    TFavOpenDialog Dialog(nullptr);
    Dialog.SetFavorites(FavListOf(FavFolders(0, 6)));
    Dialog.FavToRegistry(HKEY_CURRENT_USER, FavKey);
    // The second, shorter list overwrites the values "0" to "2" and sets "Count" to 3, while "3"
    // to "5" remain from the first. A reader must therefore go by "Count" and not by which values
    // exist.
    Dialog.SetFavorites(FavListOf(FavFolders(10, 13)));
    Dialog.FavToRegistry(HKEY_CURRENT_USER, FavKey);
    {
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKeyReadOnly(FavKey));
        EXPECT_EQ(Reg.ReadInteger(u"Count"), 3);
        EXPECT_EQ(Reg.ReadString(u"2"), FavFolder(12));
        EXPECT_EQ(Reg.ReadString(u"5"), FavFolder(5)) << "a longer list's values stay";
    }
    TFavOpenDialog Read(nullptr);
    Read.FavFromRegistry(HKEY_CURRENT_USER, FavKey);
    EXPECT_EQ(FavItems(Read.Favorites()), FavFolders(10, 13)) << "the stale \"5\" is ignored";
}

TEST(FavOpenDialogRegistry, ALongStoredListStaysWholeUntilTheNextAdd)
{
    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Temp;
    TControlKit Kit;
    {
        // Written by hand, because SetFavorites would cut the list to sixteen before it could be
        // stored. Reading doesn't cut it, so all twenty entries arrive.
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey(FavKey, true));
        Reg.WriteInteger(u"Count", 20);
        for (int32_t I = 0; I < 20; ++I)
            Reg.WriteString(Utf8ToUtf16(std::to_string(I)), FavFolder(I));
    }
    TFavOpenDialog Dialog(nullptr);
    Dialog.FavFromRegistry(HKEY_CURRENT_USER, FavKey);
    EXPECT_EQ(Dialog.Favorites().Count(), 20);
    // The new folder takes the top and f0 moves to index 1; only now is the list of 21 cut to
    // sixteen.
    AddThroughRow(Dialog, Temp.Path16(""));
    EXPECT_EQ(Dialog.Favorites().Count(), 16);
    EXPECT_EQ(Dialog.Favorites().Strings(1), FavFolder(0));
}

TEST(FavOpenDialogRegistry, UntrustedCountsAndMissingKeysReadSafely)
{
    vntest::TTempVelvonaHome Home;
    const std::u16string NoCount = FavKey + u" without count";
    {
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey(FavKey, true));
        // The largest 32-bit count, with only three values behind it. Reading has to stop at the
        // missing "3" and must neither reserve room for the count nor loop up to it.
        Reg.WriteInteger(u"Count", 2147483647);
        for (int32_t I = 0; I < 3; ++I)
            Reg.WriteString(Utf8ToUtf16(std::to_string(I)), FavFolder(I));
        ASSERT_TRUE(Reg.OpenKey(NoCount, true));
        Reg.WriteString(u"0", u"/x");
    }
    // One dialog serves all three reads, so the later two also show that a failed read leaves the
    // earlier list as it was instead of emptying it.
    TFavOpenDialog Dialog(nullptr);
    Dialog.FavFromRegistry(HKEY_CURRENT_USER, FavKey);
    EXPECT_EQ(FavItems(Dialog.Favorites()), FavFolders(0, 3)) << "reads up to the first missing value, at once";
    Dialog.FavFromRegistry(HKEY_CURRENT_USER, NoCount);
    EXPECT_EQ(FavItems(Dialog.Favorites()), FavFolders(0, 3)) << "no \"Count\": the list stays";
    Dialog.FavFromRegistry(HKEY_CURRENT_USER, FavKey + u" missing");
    EXPECT_EQ(FavItems(Dialog.Favorites()), FavFolders(0, 3)) << "no key: the list stays";
}

TEST(FavSaveDialog, SingleMaskTypesRenameTheTypedName)
{
    TControlKit Kit;
    TFavSaveDialog Dialog(nullptr);
    Dialog.Filter = u"Audio|*.wav;*.mp3|Wave|*.wav";
    // Indexes count from 1. Type 1 has two masks and so gives no single extension, type 2 gives
    // ".wav", and 0 and 3 lie outside the list.
    const std::pair<int32_t, const char16_t*> Filters[] = {{0, u""}, {1, u""}, {2, u".wav"}, {3, u""}};
    for (const auto& [Index, Extension] : Filters)
        EXPECT_EQ(Dialog.GetFilter(Index), Extension) << Index;

    TScriptedFileChooser Chooser;
    std::vector<std::u16string> Names;
    Chooser.Script = [&](TScriptedFileChooser& C) {
        C.Type(u"take1.mp3");
        // Type 1 leaves the typed name alone, as it has no single extension to apply. Type 2 then
        // turns "take1.mp3" into "take1.wav", replacing the old extension instead of appending to
        // it.
        C.ChooseType(1);
        Names.push_back(C.Session->Name);
        C.ChooseType(2);
        Names.push_back(C.Session->Name);
        // The script's result decides what Execute returns; once accepted, the dialog holds the
        // folder joined with the renamed file, and the type last chosen.
        return C.Accept();
    };
    Dialog.InitialDir = u"/tmp";
    ASSERT_TRUE(Dialog.Execute(nullptr));
    EXPECT_EQ(Names, (std::vector<std::u16string>{u"take1.mp3", u"take1.wav"}));
    EXPECT_EQ(Dialog.FileName, u"/tmp/take1.wav");
    EXPECT_EQ(Dialog.FilterIndex, 2);
}

// Members are destroyed in reverse order, so the temporary folder outlasts the kit and the chooser
// that work in it. Dir creates the folder with any missing parents and returns its UTF-16 path,
// ready for a favourites list.
class FavOpenDialogRow : public ::testing::Test {
protected:
    vntest::TTempFolder Temp;
    TControlKit Kit;
    TScriptedFileChooser Chooser;
    std::u16string Dir(const std::string& Name)
    {
        std::filesystem::create_directories(Temp.Path(Name));
        return Temp.Path16(Name);
    }
};

TEST_F(FavOpenDialogRow, AddIsOffForAFavouriteAndForAMissingFolderAddsNothing)
{
    TFavOpenDialog Dialog(nullptr);
    const std::u16string A = Dir("a");
    Dialog.SetFavorites(FavListOf({A}));
    Chooser.Script = [&](TScriptedFileChooser& C) {
        EXPECT_EQ(C.Row().Caption, u"Избранное :");
        EXPECT_EQ(C.Row().AddHint, u"Set as favorite");
        EXPECT_EQ(C.Row().RemoveHint, u"Remove from favorites");
        C.Browse(A);
        EXPECT_FALSE(C.Row().AddEnabled);
        EXPECT_EQ(C.Row().ItemIndex, 0);
        EXPECT_EQ(C.Row().Texts, std::vector<std::u16string>{u"a"}) << "the folder's display name";
        // This folder was never created. Add is offered because the folder is not in the list, but
        // the click changes nothing and the row keeps its one entry.
        C.Browse(Temp.Path16("missing"));
        EXPECT_TRUE(C.Row().AddEnabled);
        EXPECT_EQ(C.Row().ItemIndex, -1);
        C.ClickAdd();
        EXPECT_EQ(C.Row().Texts.size(), 1u);
        return false;
    };
    EXPECT_FALSE(Dialog.Execute(nullptr));
    EXPECT_EQ(FavItems(Dialog.Favorites()), std::vector<std::u16string>{A});
}

TEST_F(FavOpenDialogRow, RemoveDropsTheSelectedFavourite)
{
    TFavOpenDialog Dialog(nullptr);
    const std::u16string A = Dir("a"), B = Dir("b");
    Dialog.SetFavorites(FavListOf({A, B}));
    Chooser.Script = [&](TScriptedFileChooser& C) {
        // Browsing to a favourite selects it in the row, and that selection is what the remove
        // button acts on.
        C.Browse(B);
        EXPECT_EQ(C.Row().ItemIndex, 1);
        C.ClickRemove();
        EXPECT_TRUE(C.Row().AddEnabled) << "the shown folder is no favourite now";
        EXPECT_EQ(C.Row().Texts.size(), 1u);
        return false;
    };
    Dialog.Execute(nullptr);
    EXPECT_EQ(FavItems(Dialog.Favorites()), std::vector<std::u16string>{A});
}

TEST_F(FavOpenDialogRow, AJumpKeepsTheTypedNameAndADeletedFavouriteIsIgnored)
{
    TFavOpenDialog Dialog(nullptr);
    const std::u16string A = Dir("a"), B = Dir("b"), Gone = Dir("gone");
    Dialog.SetFavorites(FavListOf({A, Gone, B}));
    // Created first and then deleted, so the list holds a well-formed path that leads nowhere.
    std::filesystem::remove(Utf16ToUtf8(Gone));
    Dialog.InitialDir = A;
    Chooser.Script = [&](TScriptedFileChooser& C) {
        C.Type(u"song.vnp");
        // Index 1 is the deleted folder, index 2 is B. Only the second pick moves the chooser, and
        // it also brings B to the top, so the row then selects index 0. The deleted folder is not
        // dropped: the list ends as B, A, Gone.
        C.Pick(1);
        EXPECT_EQ(C.Session->Folder, A) << "the chooser stays where it is";
        C.Pick(2);
        EXPECT_EQ(C.Session->Folder, B);
        EXPECT_EQ(C.Session->Name, u"song.vnp");
        EXPECT_EQ(C.Row().ItemIndex, 0);
        EXPECT_FALSE(C.Row().AddEnabled);
        return C.Accept();
    };
    ASSERT_TRUE(Dialog.Execute(nullptr));
    EXPECT_EQ(Dialog.FileName, B + u"/song.vnp");
    EXPECT_EQ(FavItems(Dialog.Favorites()), (std::vector<std::u16string>{B, A, Gone}));
}

TEST_F(FavOpenDialogRow, StartsInTheFirstFavouriteAndHandsTheListOverOnClosing)
{
    TFavOpenDialog Open(nullptr);
    TFavSaveDialog Save(nullptr);
    Open.SetAssociated(&Save);
    Save.SetAssociated(&Open);
    const std::u16string A = Dir("a"), B = Dir("b");
    Open.SetFavorites(FavListOf({A}));
    // Open has no InitialDir here, so its first favourite, A, decides where it starts.
    Open.SetInitDirFrom1st = true;
    std::u16string StartedIn;
    Chooser.Script = [&](TScriptedFileChooser& C) {
        StartedIn = C.Session->Folder;
        C.Browse(B);
        C.ClickAdd();
        return false;
    };
    Open.Execute(nullptr);
    EXPECT_EQ(StartedIn, A);
    // Open was cancelled, yet Save has the new list, with B added on top.
    EXPECT_EQ(FavItems(Save.Favorites()), (std::vector<std::u16string>{B, A}));
    // Save gets the same switch and has B as its first favourite, but still starts in the
    // InitialDir given to it.
    Save.SetInitDirFrom1st = true;
    Save.InitialDir = Temp.Path16("");
    Chooser.Script = [&](TScriptedFileChooser& C) {
        StartedIn = C.Session->Folder;
        EXPECT_EQ(C.Row().Texts.size(), 2u);
        return false;
    };
    Save.Execute(nullptr);
    EXPECT_EQ(StartedIn, Temp.Path16("")) << "the save dialog starts where it is told";
}

TEST_F(FavOpenDialogRow, ALongNonAsciiFolderSurvivesWhole)
{
    std::string Name;
    // Length is measured in UTF-16 units, not UTF-8 bytes. Each part adds 13 units, so 24 parts
    // make 312; counting bytes would stop far too early. The path is long as a whole while each
    // folder name in it stays short.
    while (Utf8ToUtf16(Name).size() < 300)
        Name += "Папка_звуков/";
    // Takes off the last slash, so that the path equals the trimmed form in which the list stores
    // it.
    const std::u16string Deep = Dir(Name.substr(0, Name.size() - 1));
    ASSERT_GT(Deep.size(), 300u);
    TFavOpenDialog Dialog(nullptr);
    Chooser.Script = [&](TScriptedFileChooser& C) {
        C.Browse(Deep);
        C.ClickAdd();
        C.Type(u"k.wav");
        return C.Accept();
    };
    ASSERT_TRUE(Dialog.Execute(nullptr));
    EXPECT_EQ(FavItems(Dialog.Favorites()), std::vector<std::u16string>{Deep});
    EXPECT_EQ(Dialog.FileName, Deep + u"/k.wav");
}
