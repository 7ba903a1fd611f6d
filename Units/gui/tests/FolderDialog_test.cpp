// The folder picker over a scripted browser on the headless desktop: what it sets up in the open
// browser, how the selection drives OK and the status text, where it places the browser, its
// root, and the chosen folder it hands back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Units/base/FileFolderTools.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/FolderDialog.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "platform/vcl/Application.h"
#include "platform/win/ShellBrowse.h"
#include "platform/win/WindowTree.h"

namespace {

// Browse installs a scripted browser, Execute on a dialog then calls it, and the fields below keep
// what it saw for the checks that follow.
class FolderDialogTest : public ::testing::Test {
protected:
    // The form has no border, so its client area starts at the window's own corner, (400, 200),
    // which the placement test counts on. The application owns the form.
    FolderDialogTest()
    {
        App = std::make_unique<TApplication>(nullptr);
        Form = new TCustomWPForm(App.get());
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBounds(400, 200, 600, 400);
        Form->Show();
    }
    // The installed browser holds a pointer to the fixture and must not outlive it.
    ~FolderDialogTest() override { SetFolderBrowser(nullptr); }
    // The browser answers by Script; what it saw is kept.
    void Browse(std::function<std::unique_ptr<TShellItem>(TBrowseSession&)> Script)
    {
        // The picture of the session is taken before Script runs, so it shows what the dialog set
        // up and not what the script selects later. A null result from Script means the user
        // cancelled.
        SetFolderBrowser([this, Script](TBrowseSession& S) {
            Caption = S.Caption();
            Status = S.StatusText;
            Selection = S.Selection;
            Ok = S.OkEnabled;
            // The marker keeps a browser without a root apart from one whose root has an empty
            // path.
            Root = S.Info.Root ? S.Info.Root->Path : u"(whole)";
            GetWindowRect(S.Window(), Place);
            return Script(S);
        });
    }
    // An empty Path makes a virtual item, one that has a name but no folder on disk.
    static std::unique_ptr<TShellItem> Item(const std::u16string& Path, const std::u16string& Name = u"")
    {
        return std::make_unique<TShellItem>(TShellItem{Path, Name});
    }

    // Declared before the application, so the services are there first and go last.
    TGuiServicesScope Services;
    std::unique_ptr<TApplication> App;
    TCustomWPForm* Form = nullptr;
    std::u16string Caption, Status, Selection, Root;
    bool Ok = false;
    TRect Place{};
};

} // namespace

// With no directory set there is nothing to select, and OnShow stays silent although the browser
// did open. Handle is null again once Execute has returned.
TEST_F(FolderDialogTest, WithoutADirectoryTheBrowserKeepsItsOwnCaptionAndNoOnShow)
{
    TFolderDialog D(nullptr);
    bool Shown = false;
    D.OnShow = [&](TObject&) { Shown = true; };
    Browse([](TBrowseSession&) { return Item(u"/home/user/Music", u"Music"); });
    EXPECT_TRUE(D.Execute());
    EXPECT_EQ(Caption, u"");
    EXPECT_FALSE(Shown);
    EXPECT_EQ(Selection, u"");
    EXPECT_EQ(D.Directory(), u"/home/user/Music");
    EXPECT_EQ(D.DisplayName(), u"Music");
    EXPECT_EQ(D.Handle(), nullptr);
}

TEST_F(FolderDialogTest, TheSelectionDrivesOkAndTheStatusText)
{
    TFolderDialog D(nullptr);
    D.SetTitle(u"Choose the data folder");
    D.SetDirectory(u"/data/samples");
    bool Shown = false;
    std::vector<std::u16string> Changes;
    D.OnShow = [&](TObject&) { Shown = true; };
    // SelectionPath is read inside the event because it is empty again after Execute.
    D.OnChange = [&](TObject&) { Changes.push_back(D.SelectionPath()); };
    // The starting values are the opposite of what is expected, so the checks fail if the script
    // never runs.
    bool OkOnVirtual = true, OkBack = false;
    std::u16string StatusOnVirtual = u"?", StatusBack;
    Browse([&](TBrowseSession& S) {
        // Selecting a virtual item turns OK off and empties the status text without raising
        // OnChange. That is why Changes ends with two entries: the starting directory and the
        // later real folder.
        S.Select(TShellItem{u"", u"Control Panel"});
        OkOnVirtual = S.OkEnabled;
        StatusOnVirtual = S.StatusText;
        S.Select(TShellItem{u"/data/loops", u"loops"});
        OkBack = S.OkEnabled;
        StatusBack = S.StatusText;
        return nullptr; // cancelled
    });
    EXPECT_FALSE(D.Execute());
    EXPECT_TRUE(Shown);
    EXPECT_EQ(Caption, u"Choose the data folder");
    EXPECT_EQ(Selection, u"/data/samples");
    EXPECT_EQ(Status, u"/data/samples");
    EXPECT_FALSE(OkOnVirtual);
    EXPECT_EQ(StatusOnVirtual, u"");
    EXPECT_TRUE(OkBack);
    EXPECT_EQ(StatusBack, u"/data/loops");
    EXPECT_EQ(Changes, (std::vector<std::u16string>{u"/data/samples", u"/data/loops"}));
    // Cancelling also drops the directory that was set before the call, so a caller that wants to
    // keep it needs its own copy.
    EXPECT_EQ(D.Directory(), u""); // cancelled
    EXPECT_EQ(D.SelectionPath(), u"");
}

TEST_F(FolderDialogTest, AVirtualItemChosenIsNoFolder)
{
    TFolderDialog D(nullptr);
    Browse([](TBrowseSession&) { return Item(u"", u"Network"); });
    // The browser did return an item, but without a path the dialog reports the same as for a
    // cancel.
    EXPECT_FALSE(D.Execute());
    EXPECT_EQ(D.Directory(), u"");
    EXPECT_EQ(D.DisplayName(), u"");
}

// A root is passed on only when the dialog has a parent and the folder has a path. In the other
// cases the browser shows the whole tree.
TEST_F(FolderDialogTest, TheRootNeedsAParentAndAFolderOfItsOwn)
{
    const struct {
        const char* Name;
        bool WithParent;
        TShellFolder Root;
        std::u16string Expected;
    } Cases[] = {
        {"no parent", false, TShellFolder::sfoPersonal, u"(whole)"},
        {"documents", true, TShellFolder::sfoPersonal, GetShellFolderPath(5)},
        {"virtual", true, TShellFolder::sfoControlPanel, u"(whole)"},
        {"expanded desktop", true, TShellFolder::sfoDesktopExpanded, u"(whole)"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TFolderDialog D(C.WithParent ? Form : nullptr);
        D.RootFolder = C.Root;
        // Cancels at once, since the root was already noted when the browser opened.
        Browse([](TBrowseSession&) { return nullptr; });
        D.Execute();
        EXPECT_EQ(Root, C.Expected);
    }
}

// Over the parent, the left edge is 400 + 300 - 210 = 490 and the top 200 + 100 = 300. Centred on
// the screen, the left is 1500 / 2 = 750 and the top 620 / 3, cut to 206, so the window sits above
// the middle. Default options without a parent leave it where it opened.
TEST_F(FolderDialogTest, PlacedByTheOptions)
{
    const struct {
        const char* Name;
        bool WithParent;
        TFolderDialogOptions Options;
        TPoint Expected;
    } Cases[] = {
        // The browser's window is 420 x 460; the parent at (400, 200), 600 x 400; one 1920 x 1080 display.
        {"over the parent", true, DefaultFolderDialogOptions, {400 + 300 - 210, 200 + 100}},
        {"centre without a parent stays", false, DefaultFolderDialogOptions, {0, 0}},
        {"screen centre", false, bfScreenCenter, {(1920 - 420) / 2, (1080 - 460) / 3}},
        {"parent's client origin", true, 0, {400, 200}},
        {"top-left without parent or centring", false, 0, {0, 0}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TFolderDialog D(C.WithParent ? Form : nullptr);
        D.Options = C.Options;
        D.SetDirectory(u"/data");
        Browse([](TBrowseSession&) { return nullptr; });
        D.Execute();
        EXPECT_EQ(Place.Left, C.Expected.X);
        EXPECT_EQ(Place.Top, C.Expected.Y);
    }
}

TEST_F(FolderDialogTest, ALongNonAsciiPathComesBackWhole)
{
    std::u16string Path = u"/data";
    // Each round adds 17 characters to the first 5, so 18 rounds give 311, well past the 260 of
    // the classic Windows path limit.
    while (Path.size() < 300)
        Path += u"/Папка с семплами";
    TFolderDialog D(nullptr);
    D.SetDirectory(u"/data");
    // The display name is the part after the last slash.
    Browse([&](TBrowseSession&) { return Item(Path, Path.substr(Path.rfind(u'/') + 1)); });
    EXPECT_TRUE(D.Execute());
    EXPECT_EQ(D.Directory(), Path);
    EXPECT_EQ(D.DisplayName(), u"Папка с семплами");
}

// Other is deleted directly, ahead of the application that owns it, and the dialog must drop its
// pointer by itself.
TEST_F(FolderDialogTest, AFreedParentIsForgotten)
{
    auto* Other = new TCustomWPForm(App.get());
    TFolderDialog D(nullptr);
    D.SetParent(Other);
    delete Other;
    EXPECT_EQ(D.Parent(), nullptr);
}
