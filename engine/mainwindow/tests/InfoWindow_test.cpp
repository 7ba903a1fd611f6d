// The project information window in the started program: shown when an opened project asks for
// it, sized to its texts, closed by a click, a key or losing focus, except while the program
// is still starting, and by the next project.
#include <gtest/gtest.h>

#include <functional>

#include "Units/controls/CommonQuickControls_Container.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/QuickMemo.h"
#include "engine/app/EngineObjects.h"
#include "engine/files/InfoForm.h"
#include "engine/files/StateModel.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mainwindow/ProjectFileDialogs.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Messages.h"

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// Stands in for the user: each save is confirmed under the preset name, and each open is answered
// as cancelled.
struct TSaveAs final : TProjectFileDialogs {
    std::u16string Name;
    bool ExecuteOpen(TProjectFileDialog&) override { return false; }
    bool ExecuteSave(TProjectFileDialog& D) override
    {
        D.FileName = Name;
        return true;
    }
};

struct TInfoRig {
    TStartEnvironment Env;
    TMainWindowStart Start;
    // While this flag is set, the window stays open when it loses focus, so the rig clears it to
    // get the behaviour of a running program.
    TInfoRig() { Start.Main().FirstTimeStuffPending = false; }
    // A failed ASSERT in SaveAndOpen returns before that method's own reset, with its local dialog
    // still installed. This clears the pointer before Start is torn down.
    ~TInfoRig() { InstallProjectFileDialogs(nullptr); }
    static TStateSettingsLinks& Settings() { return EngineObjects->Model().Settings; }
    static TProjectInfoTexts Texts()
    {
        return {u"Night Drive", u"Synthwave", u"Ada", u"", u"Two pads and a bass.", u"https://example.org/night"};
    }
    TInfoForm& Show(const TProjectInfoTexts& T)
    {
        // The lambda reads the flag each time it is called, so a test can change the flag and the
        // window sees the new value. It holds the rig's address, so the rig has to outlive the
        // window.
        TInfoForm& F = ShowInfoForm(&Start.Main(), T, [this] { return Start.Main().FirstTimeStuffPending; });
        Application->ProcessMessages();
        return F;
    }
    // A project that asks for its information window, saved and opened again.
    void SaveAndOpen(const TProjectInfoTexts& T, bool ShowInfo)
    {
        Settings().Info = T;
        Settings().ShowInfo = ShowInfo;
        TSaveAs Dialog;
        Dialog.Name = Env.Temp.Path16(ShowInfo ? "Shown.vnp" : "Quiet.vnp");
        InstallProjectFileDialogs(&Dialog);
        ASSERT_TRUE(Start.Main().ProjectCommands->SaveAsMenuClick());
        InstallProjectFileDialogs(nullptr);
        // The texts in memory are emptied between saving and opening, so whatever the window shows
        // afterwards must have come from the file.
        Settings().Info = {};
        Start.Main().ProjectCommands->OpenProject(Dialog.Name);
        Application->ProcessMessages();
    }
};

} // namespace

TEST(InfoWindow, AnOpenedProjectThatAsksForItShowsItsTexts)
{
    TInfoRig Rig;
    // The quiet project carries the same texts as the next one, so the window's absence is down to
    // ShowInfo and not to empty texts.
    Rig.SaveAndOpen(TInfoRig::Texts(), false);
    EXPECT_EQ(InfoForm, nullptr);

    Rig.SaveAndOpen(TInfoRig::Texts(), true);
    ASSERT_NE(InfoForm, nullptr);
    EXPECT_TRUE(InfoForm->Visible());
    EXPECT_EQ(InfoForm->FormStyle(), TFormStyle::fsStayOnTop);
    EXPECT_EQ(InfoForm->TitleLabel->Caption(), u"Ada - Night Drive");
    EXPECT_EQ(InfoForm->GenreLabel->Caption(), u"Synthwave");
    EXPECT_EQ(InfoForm->InfoMemo->Text(), u"Two pads and a bass.");
    EXPECT_EQ(InfoForm->URLLabel->Caption(), u"https://example.org/night");
    EXPECT_TRUE(InfoForm->BottomContainer->Visible());

    // The next project closes it before it is read.
    Rig.Start.Main().ProjectCommands->NewProject({});
    Application->ProcessMessages();
    EXPECT_EQ(InfoForm, nullptr);
}

TEST(InfoWindow, NoAuthorNoDashAndNoLinkNoBottomStrip)
{
    TInfoRig Rig;
    TProjectInfoTexts T = TInfoRig::Texts();
    // Only the number is kept, because the window is shown again before the heights are compared.
    const int32_t WithLink = Rig.Show(T).Height();
    T.Author.clear();
    T.URL.clear();
    TInfoForm& F = Rig.Show(T);
    EXPECT_EQ(F.TitleLabel->Caption(), u"Night Drive");
    EXPECT_FALSE(F.BottomContainer->Visible());
    // Hiding the strip has to shorten the window by exactly the strip's height, with no gap left.
    // The strip still reports its height while hidden.
    EXPECT_EQ(F.Height(), WithLink - F.BottomContainer->Height());
}

TEST(InfoWindow, SizedToItsTextWithinThreeQuartersOfTheScreen)
{
    TInfoRig Rig;
    // Multiplying first matters in integer arithmetic, since 3 / 4 alone would be 0. A screen of
    // 1920 by 1080 gives limits of 1440 and 810.
    const int32_t LW = Screen->Width() * 3 / 4, LH = Screen->Height() * 3 / 4;
    TProjectInfoTexts T = TInfoRig::Texts();
    TInfoForm& Short = Rig.Show(T);
    // Short texts don't shrink the memo below 360 by 128. The long text further down has to exceed
    // that width, which shows that the memo really grows.
    EXPECT_GE(Short.InfoMemo->Width(), 360);
    EXPECT_GE(Short.InfoMemo->Height(), 128);
    EXPECT_LT(Short.Width(), LW);

    T.Comments.clear();
    for (int32_t I = 0; I < 400; ++I)
        T.Comments += u"A long line of notes about the song that goes on and on. ";
    TInfoForm& Long = Rig.Show(T);
    EXPECT_LE(Long.InfoMemo->Width(), LW);
    EXPECT_LE(Long.InfoMemo->Height(), LH);
    EXPECT_GT(Long.InfoMemo->Width(), 360);

    // A title too wide for any window must give way to the genre label beside it, and the ellipsis
    // option marks the part that is cut.
    T.Title = std::u16string(300, u'W');
    TInfoForm& Wide = Rig.Show(T);
    EXPECT_LE(Wide.TitleLabel->Left() + Wide.TitleLabel->Width(), Wide.GenreLabel->Left());
    EXPECT_TRUE(Wide.TitleLabel->Options() & loEndEllipsis);
}

TEST(InfoWindow, ClosedByAClickAKeyOrLosingFocusButNotWhileStarting)
{
    TInfoRig Rig;
    const std::function<void(TInfoForm&)> Ways[] = {
        [](TInfoForm& F) {
            // The point is turned into screen coordinates before it is fed, and the move comes
            // before the button so that the click lands on the memo.
            const TPoint P = F.InfoMemo->ClientToScreen({20, 20});
            FeedMouseMove(P);
            FeedMouseButton(VK_LBUTTON, true);
            FeedMouseButton(VK_LBUTTON, false);
        },
        [](TInfoForm& F) {
            SetFocus(F.Handle());
            FeedText(u"x");
        },
        [&Rig](TInfoForm& F) {
            // The window has to be active first, or switching to the main window would take
            // nothing away from it.
            SetActiveWindow(F.Handle());
            SetActiveWindow(Rig.Start.Main().Handle());
        },
    };
    for (const auto& Way : Ways) {
        // Each way closes the window, so it is shown afresh for the next one.
        Way(Rig.Show(TInfoRig::Texts()));
        Application->ProcessMessages();
        EXPECT_EQ(InfoForm, nullptr);
    }

    // The same switch of focus that closed the window above now has to leave it open. The flag is
    // the only difference.
    Rig.Start.Main().FirstTimeStuffPending = true;
    TInfoForm& F = Rig.Show(TInfoRig::Texts());
    SetActiveWindow(F.Handle());
    SetActiveWindow(Rig.Start.Main().Handle());
    Application->ProcessMessages();
    EXPECT_EQ(InfoForm, &F);
    Rig.Start.Main().FirstTimeStuffPending = false;
}
