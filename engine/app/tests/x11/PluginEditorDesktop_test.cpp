// A slot's editor window as the program makes it, docked in a main window's work area on the
// desktop: shown there as composed, its snapshot what the server shows of the editor; detached,
// a real top-level window where it stood, and docked back there (both places kept for a person
// to look at when VN_SCREENSHOTS names a folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/ControlsStartup.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/x11/ScreenPicture.h"
#include "Units/host/engine/PluginForm.h"
#include "Units/host/tests/plugins/EditorPlug.h"
#include "engine/app/MainForms.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/tests/PluginSlotRig.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WindowTree.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

// Form maker the test hands to SetAppFormMaker. Nothing here deletes the two objects: Owner owns
// the form and the form owns its panel, so both go when the form is destroyed.
TCustomForm* MakeDesktopMain(TComponent* Owner)
{
    auto* Main = new TForm(Owner);
    Main->SetBounds(420, 60, 1200, 900);
    auto* Work = new TVectorPanel(Main);
    Work->SetName(u"WorkPanel");
    Work->SetParent(Main);
    Work->SetBounds(10, 40, 1180, 850);
    return Main;
}

// A docked form's Left and Top are relative to its parent, a detached one's are already screen
// coordinates. Mapping only the docked case gives one value that can be compared before and after
// detaching.
TPoint ScreenPlaceOf(TPluginForm& F)
{
    const TPoint At{F.Left(), F.Top()};
    return F.Parent() ? F.Parent()->ClientToScreen(At) : At;
}

// Where xwininfo has the window's upper-left corner; (-1, -1) when it says nothing of it.
TPoint ServerPlace(unsigned long Id)
{
    // Both labels have to be found before either number is read, so a failed or cut-off xwininfo
    // run leaves (-1, -1) rather than half a position.
    const std::string Info = x11test::RunOnWindow("xwininfo -id", Id);
    TPoint P{-1, -1};
    const size_t X = Info.find("Absolute upper-left X:"), Y = Info.find("Absolute upper-left Y:");
    if (X != std::string::npos && Y != std::string::npos) {
        std::sscanf(Info.c_str() + X, "Absolute upper-left X: %d", &P.X);
        std::sscanf(Info.c_str() + Y, "Absolute upper-left Y: %d", &P.Y);
    }
    return P;
}

// Reads three bytes a pixel, blue first, so the picture must be 24-bit. Rows are stepped by
// Stride, not by three times the width, since rows may be padded. Bytes 10, 20, 30 in hex become
// 0x00302010.
std::vector<uint32_t> PixelsOf(const TDIB& Picture)
{
    std::vector<uint32_t> P;
    for (int32_t Y = 0; Y < Picture.Height(); ++Y) {
        const uint8_t* Row = Picture.Image().Surface().Bits + Y * Picture.Stride();
        for (int32_t X = 0; X < Picture.Width(); ++X)
            P.push_back(uint32_t(Row[3 * X + 2]) << 16 | uint32_t(Row[3 * X + 1]) << 8 | Row[3 * X]);
    }
    return P;
}

TRect BoundsOnScreen(TPluginForm& F)
{
    const TPoint At = ScreenPlaceOf(F);
    return {At.X, At.Y, At.X + F.Width(), At.Y + F.Height()};
}

} // namespace

TEST(PluginEditorDesktop, ADetachedEditorIsATopLevelWindowWhereItStoodAndItsSnapShotIsWhatShows)
{
    VN_REQUIRE_X11("xwininfo", "xwd");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    InitQuickControls();
    {
        // The rig lives in this inner block so that it is destroyed before DoneQuickControls runs.
        TEngineRig Rig;
        // Application is global to the process and may already exist from an earlier test.
        if (!Application)
            CreateEngineApplication();
        SetAppFormMaker(TAppForm::MainForm, MakeDesktopMain);
        TCustomForm* Main = CreateAppForm(TAppForm::MainForm);
        Main->Show();
        gdkdesk::TGdkBackend& Desktop = *X11->Backend;
        // Showing the form only asks for a window; the server has it some time later, so the test
        // pumps messages until it does.
        ASSERT_TRUE(x11test::PumpUntil([&] { return Desktop.Settle() && Desktop.XWindowOf(Main->Handle()); }));

        TPluginRack& Slot = *Rig.E.Mixer().Track(1).PluginsT[0];
        ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Editor/Editor.dll", PlugClass_NativeEffect)), 0);
        TEditorPlugSetup Setup;
        Setup.Width = 320, Setup.Height = 240;
        // Sent before ShowEditor, so the plugin knows its 320 by 240 size by the time its editor
        // opens. Setup is passed by address and must stay alive during the call.
        Slot.BrivoPlug->Dispatcher(EditorPlugSetupID, 0, reinterpret_cast<intptr_t>(&Setup));
        Slot.ShowEditor(1);
        auto* F = dynamic_cast<TPluginForm*>(Slot.EditorForm.get());
        ASSERT_NE(F, nullptr);
        F->MoveClientTo(160, 120);
        ASSERT_TRUE(x11test::PumpUntil([&] { return Desktop.Settle(); }));
        // Taken once the move has settled; both the detached and the redocked place are checked
        // against it.
        const TPoint Docked = ScreenPlaceOf(*F);
        EXPECT_LE(ScreenDifferenceOnceSettled(*X11, BoundsOnScreen(*F)), 1);
        KeepScreenPicture(BoundsOnScreen(*F), "PluginEditorDocked.png");

        // The snapshot is the editor as the server shows it.
        std::unique_ptr<TDIB> Shot = Slot.MakeSnapShot();
        ASSERT_NE(Shot, nullptr);
        TRect Editor;
        ASSERT_TRUE(GetWindowRect(Slot.BrivoPlug->EditorHandle, Editor));
        // 256 is above the largest difference of an 8-bit channel, 255, so the check after the
        // loop fails unless a comparison was really made. The snapshot stays fixed while the
        // screen is read again until it has caught up.
        int32_t Worst = 256;
        x11test::PumpUntil([&] {
            Worst = WorstChannelDifference(x11test::Screenshot(Editor), PixelsOf(*Shot));
            return Worst <= 1;
        });
        EXPECT_LE(Worst, 1);

        Slot.DetachEditor(true);
        // This id is kept for the check after docking, when the form no longer has this window on
        // the desktop.
        const unsigned long Id = x11test::AwaitXWindow(F->Handle());
        ASSERT_NE(Id, 0u);
        EXPECT_EQ(F->Parent(), nullptr);
        // Polled, because the window may reach its final place some time after it first appears.
        EXPECT_TRUE(x11test::PumpUntil([&] { return Desktop.Settle() && ServerPlace(Id) == Docked; }))
            << ServerPlace(Id).X << ", " << ServerPlace(Id).Y << " for " << Docked.X << ", " << Docked.Y;
        EXPECT_NE(x11test::RunOnWindow("xwininfo -id", Id).find("IsViewable"), std::string::npos);
        EXPECT_LE(ScreenDifferenceOnceSettled(*X11, BoundsOnScreen(*F)), 1) << "the detached editor as composed";
        KeepScreenPicture(BoundsOnScreen(*F), "PluginEditorDetached.png");

        Slot.DetachEditor(false);
        EXPECT_EQ(F->Parent(), MainWorkPanel());
        // Holds whether the old window was only unmapped or is gone altogether: in both cases
        // xwininfo no longer reports it as viewable.
        EXPECT_TRUE(x11test::PumpUntil([&] {
            return Desktop.Settle() && x11test::RunOnWindow("xwininfo -id", Id).find("IsViewable") == std::string::npos;
        })) << "no window of its own on the desktop";
        EXPECT_EQ(ScreenPlaceOf(*F), Docked);

        // The forms go while the rig is still alive, and the maker is then cleared so that later
        // tests in this process don't build this main form.
        DestroyAppForms();
        SetAppFormMaker(TAppForm::MainForm, nullptr);
    }
    DoneQuickControls();
}
