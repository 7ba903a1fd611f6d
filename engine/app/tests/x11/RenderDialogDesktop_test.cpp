// The render dialog in a real window: formats ticked and the render started with the user's
// pointer, the gauge moving on the program's own clock, Escape cancelling a render.
#include <gtest/gtest.h>

#include <string>

#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/ControlsStartup.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/tests/x11/RealAnimClock.h"
#include "Units/gui/tests/x11/ScreenPicture.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Application.h"
#include "engine/app/EngineRenderDialogLinks.h"
#include "engine/app/Transport.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/WAVRenderForm.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

// The demo's pattern played for a minute, so that a render lasts long enough to be watched.
void LengthenSong(TSongState& Song)
{
    for (int32_t Bar = 2; Bar < 64; ++Bar)
        demo::AddPatternClip(Song, Bar * 384);
}

struct TDesktopDialog {
    explicit TDesktopDialog(x11test::TSession& Session) : Kit(Session)
    {
        InitQuickControls();
        demo::WriteSamples(Files);
        Engine.BuildDemo(Files);
        LengthenSong(Engine.E.Song());
        Engine.E.Transport().SetSongMode(1, 0);
    }
    ~TDesktopDialog()
    {
        delete WAVRenderForm;
        DoneQuickControls();
    }

    TWAVRenderForm& Open(const std::string& Name)
    {
        TWAVRenderForm& F = *NewWAVRenderForm(Application, Engine.E);
        F.RenderFileName = Files.Path16(Name);
        F.CheckFormatOf(F.RenderFileName);
        F.Show();
        EXPECT_TRUE(x11test::PumpUntil([&] { return X11Backend().Settle() && X11Backend().XWindowOf(F.Handle()); }));
        return F;
    }
    static gdkdesk::TGdkBackend& X11Backend() { return *x11test::Session(Failure)->Backend; }
    // xdotool's click at the control's middle.
    static std::string ClickOn(TControl& C)
    {
        const TPoint P = C.ClientToScreen({C.Width() / 2, C.Height() / 2});
        return "mousemove " + std::to_string(P.X) + " " + std::to_string(P.Y) + " click 1";
    }
    // What the server shows of the dialog, kept as a picture beside the test's output.
    void Keep(TWAVRenderForm& F, const std::string& Name)
    {
        const TPoint O = F.ClientToScreen({0, 0});
        const TRect Area{O.X, O.Y, O.X + F.Width(), O.Y + F.Height()};
        const std::string Path = Pictures.Path(Name);
        SaveScreenPicture(Area, {Path});
        KeepScreenPicture(Area, Name);
        ::testing::Test::RecordProperty(Name, Path);
    }

    static inline std::string Failure;
    TFontUnitScope Fonts;
    TRealAnimClock Clock;
    TDesktopKit Kit;
    vntest::TTempFolder Files, Pictures;
    TEngineRig Engine;
};

TEST(RenderDialogDesktop, FormatsTickedAndStartClickedRenderWithTheGaugeMoving)
{
    VN_REQUIRE_X11("xdotool", "xwd", "sndfile-info");
    TDesktopDialog D(*X11);
    TWAVRenderForm& F = D.Open("Song.wav");
    ASSERT_TRUE(D.Kit.User(TDesktopDialog::ClickOn(*F.MP3Box), [&] { return F.MP3Box->Checked(); }));
    ASSERT_TRUE(D.Kit.User(TDesktopDialog::ClickOn(*F.WAVBox), [&] { return !F.WAVBox->Checked(); }));
    // The caption follows the boxes once the click has been handled.
    ASSERT_TRUE(D.Kit.User(TDesktopDialog::ClickOn(*F.WAVBox), [&] {
        return F.WAVBox->Checked() && F.Caption().find(u"Song.wav/.mp3") != std::u16string::npos;
    }));
    D.Keep(F, "RenderDialogBefore.png");

    ASSERT_TRUE(D.Kit.User(TDesktopDialog::ClickOn(*F.OkBtn), [&] { return D.Engine.E.Rendering(); }));
    int32_t Seen = 0;
    EXPECT_TRUE(x11test::PumpUntil([&] {
        if (WAVRenderForm && F.RenderGauge->Value() > 0 && Seen == 0) {
            Seen = F.RenderGauge->Value();
            D.Keep(F, "RenderDialogRendering.png");
        }
        return !D.Engine.E.Rendering() && !WAVRenderForm;
    }, 120000));
    EXPECT_GT(Seen, 0) << "the gauge moved on the clock";
    const std::string Info = vntest::ToolOutput("sndfile-info '" + D.Files.Path("Song.wav") + "'");
    EXPECT_NE(Info.find("Channels      : 2"), std::string::npos) << Info;
}

TEST(RenderDialogDesktop, EscapeDuringTheRenderCancelsIt)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopDialog D(*X11);
    TWAVRenderForm& F = D.Open("Cut.wav");
    ASSERT_TRUE(D.Kit.User(TDesktopDialog::ClickOn(*F.OkBtn), [&] { return D.Engine.E.Rendering(); }));
    {
        // The render waits at its next block until the key has been handled.
        TPICriticalSectionLock Hold(D.Engine.E.Mix().MixLock);
        // Through the application's loop, which hands the key to the dialog's buttons.
        x11test::RunOnDisplay("xdotool key Escape");
        EXPECT_TRUE(x11test::WaitUntil([&] {
            Application->ProcessMessages();
            return D.Engine.E.Routine().RenderState < 0;
        }));
        EXPECT_EQ(WAVRenderForm, &F) << "open until the render has ended";
    }
    EXPECT_TRUE(x11test::PumpUntil([&] { return !D.Engine.E.Rendering() && !WAVRenderForm; }, 60000));
}

} // namespace
