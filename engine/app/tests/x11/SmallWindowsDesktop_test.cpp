// The small windows in real windows: the project information window closed by a click and by
// another window taking the focus, and what the server shows of it, the score export and the
// MIDI import options (kept for a person to look at when VN_SCREENSHOTS names a folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Units/controls/ControlsStartup.h"
#include "Units/controls/QuickMemo.h"
#include "Units/gui/tests/x11/ScreenPicture.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "engine/files/ExportScoreForm.h"
#include "engine/files/InfoForm.h"
#include "engine/files/MIDIFileParser.h"
#include "engine/files/MIDIImportForm.h"
#include "platform/vcl/Application.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

struct TSmallWindows {
    explicit TSmallWindows(x11test::TSession& Session) : Kit(Session) { InitQuickControls(); }
    ~TSmallWindows()
    {
        CloseInfoForm();
        Application->ProcessMessages();
        DoneQuickControls();
    }
    static bool OnServer(TCustomForm& F)
    {
        return x11test::PumpUntil([&] {
            gdkdesk::TGdkBackend& B = *x11test::Session(Failure)->Backend;
            return B.Settle() && B.XWindowOf(F.Handle());
        });
    }
    static void Keep(TCustomForm& F, const std::string& Name)
    {
        if (!std::getenv("VN_SCREENSHOTS"))
            return;
        x11test::PumpUntil([] { return false; }, 300);
        KeepScreenPicture({F.Left(), F.Top(), F.Left() + F.Width(), F.Top() + F.Height()}, Name);
    }
    static std::string At(TControl& C)
    {
        const TPoint P = C.ClientToScreen({C.Width() / 2, C.Height() / 2});
        return std::to_string(P.X) + " " + std::to_string(P.Y);
    }
    // The window goes when another one takes the focus: a focus change of the desktop that comes
    // late may take it before it is on the server, and then it is shown again.
    TInfoForm* ShowInfo()
    {
        const TProjectInfoTexts Texts{u"Night Drive", u"Synthwave", u"Ada", u"",
                                      u"Two pads and a bass, recorded in one take.", u"https://example.org/night"};
        for (int Try = 0; Try < 3; ++Try) {
            ShowInfoForm(&Kit.Host(), Texts, [] { return false; });
            if (x11test::PumpUntil([] {
                    gdkdesk::TGdkBackend& B = *x11test::Session(Failure)->Backend;
                    return !InfoForm || (B.Settle() && B.XWindowOf(InfoForm->Handle()));
                }) &&
                InfoForm)
                return InfoForm;
        }
        return nullptr;
    }

    static inline std::string Failure;
    TFontUnitScope Fonts;
    TDesktopKit Kit;
};

TEST(SmallWindowsDesktop, TheInformationWindowGoesAtAClickOrWhenAnotherWindowIsFocused)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    TSmallWindows W(*X11);
    ASSERT_TRUE(W.Kit.Shown());
    TInfoForm* Clicked = W.ShowInfo();
    ASSERT_NE(Clicked, nullptr);
    TSmallWindows::Keep(*Clicked, "InfoWindow.png");
    ASSERT_TRUE(W.Kit.User("mousemove " + TSmallWindows::At(*Clicked->InfoMemo) + " click 1",
                           [] { return InfoForm == nullptr; }));

    ASSERT_NE(W.ShowInfo(), nullptr);
    ASSERT_TRUE(W.Kit.User("mousemove 380 380 click 1", [] { return InfoForm == nullptr; }))
        << "the host window below, clicked, takes the focus";
}

TEST(SmallWindowsDesktop, TheScoreExportAndMIDIImportWindowsShow)
{
    VN_REQUIRE_X11("xwd");
    TSmallWindows W(*X11);
    {
        TExportScoreForm F(Application);
        F.ShowFields(FieldsFromOptions(LyConversionOptions(), "Lead", "Piano"));
        F.Show();
        ASSERT_TRUE(TSmallWindows::OnServer(F));
        TSmallWindows::Keep(F, "ExportScore.png");
    }
    TMidiStream Stream;
    Stream.FFormat = 1;
    Stream.AddTrack()->FName = "Tempo";
    Stream.AddTrack()->FName = "Bass";
    Stream.AddTrack()->FName = "Lead";
    TMIDIImportForm F(Application);
    F.Fill(Stream, true, true);
    F.Show();
    ASSERT_TRUE(TSmallWindows::OnServer(F));
    TSmallWindows::Keep(F, "MIDIImport.png");
}

} // namespace
