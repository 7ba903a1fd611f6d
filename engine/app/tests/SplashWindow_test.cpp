/*
 * Checks the start-up splash: which picture it takes, how it moves, when it is wanted and when it
 * goes away. The tests follow it through the global SplashForm, which is set while a splash is
 * open and null after CloseSplash. Skin folders, settings and command line are global as well, so
 * they are replaced for a test and put back after it. The last test goes through a whole engine
 * start and looks at the splash from inside the forms' creation.
 */
#include "engine/app/SplashWindow.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Units/base/CommandLine.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/tests/DragThumbScope.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/SkinFolders.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace splash_window_test {

// Skins of the test's own: the current one without a title picture, the default one with one
// of W x H.
struct TSkinScope {
    // The picture goes only into the folder that DefaultSkinFolder names. Current stays an empty
    // folder, so a splash that appears must have fallen back to the default skin.
    explicit TSkinScope(int32_t W = 60, int32_t H = 30)
    {
        std::filesystem::create_directories(Default.Path("Default"));
        TDIBmp Picture(W, H, 24, true);
        Picture.FillRect(Picture.GetRect(), 0xFF405060, 256);
        Picture.SaveToPNGFile(Default.Path16("Default/Title.png"), 0);
    }
    // The splash shown, once its thread has made its window.
    void Track()
    {
        // Kept apart from SplashForm, which CloseSplash sets to null while the form itself still
        // has to be deleted. Without a splash this is null and the delete does nothing.
        Tracked = SplashForm;
        if (Tracked)
            Tracked->WaitForWindow();
    }
    // Its thread takes the clock's ticks in its own time: the test ends it while the clock and
    // the folders stand (no message was pumped, so it cannot have freed itself).
    ~TSkinScope() { delete Tracked; }
    TDragThumbForm* Tracked = nullptr;
    TDragThumbScope Thumbs;
    // Declared before the overrides, whose paths are built from these folders.
    vntest::TTempFolder Current, Default;
    vntest::TScopedOverride<std::u16string> CurrentSkin{CurrentSkinFolder, Current.Path16("") };
    vntest::TScopedOverride<std::u16string> AltSkin{AltSkinFolder, u""};
    vntest::TScopedOverride<std::u16string> DefaultSkin{DefaultSkinFolder, Default.Path16("Default/")};
};

TEST(SplashWindow, OneSplashAtATimeFromTheDefaultSkinsPictureInTheMiddleOfTheScreen)
{
    TSkinScope Skins(60, 30);
    CloseSplash();
    EXPECT_EQ(SplashForm, nullptr) << "closing without a splash does nothing";
    ShowSplash();
    // Called before the first assertion, so that the form is deleted even if the test stops there.
    Skins.Track();
    ASSERT_NE(SplashForm, nullptr) << "the current skin has no picture: the default one's";
    TDragThumbForm* First = SplashForm;
    // 96 pixels per inch stretch the picture to 128, with the thumbnail's border of 1.
    EXPECT_EQ(First->ThumbDIB.Width(), 80 + 2);
    EXPECT_EQ(First->ThumbDIB.Height(), 40 + 2);
    ShowSplash();
    EXPECT_EQ(SplashForm, First) << "a second one does nothing";
    auto& About = *static_cast<TAboutForm*>(First);
    // Half of 1920 by 1080.
    EXPECT_DOUBLE_EQ(About.StartX, 960);
    EXPECT_DOUBLE_EQ(About.StartY, 540);
    EXPECT_EQ(About.AnimSpeed.load(), 8.0f);

    CloseSplash();
    EXPECT_EQ(SplashForm, nullptr) << "it ends as a refused thumbnail and frees itself";
    EXPECT_TRUE(First->IsDone);
}

TEST(SplashWindow, EachFrameTurnsAndShrinksAboutTheMiddle)
{
    TDragThumbScope Scope;
    TAboutForm Form(nullptr);
    Form.StartX = 100;
    Form.StartY = 50;
    // The zoom is 250 / (sqrt(t) + 500), with t held at 60000: it starts at 0.5, is about 0.4545
    // at 2500 and stays near 0.3356 from 60000 on. At 90000 it would otherwise be 0.3125.
    const struct {
        double t;
        float Zoom;
    } Frames[] = {{0, 0.5f}, {2500, float(250 / (50 + 500.0))}, {60000, float(250 / (std::sqrt(60000.0) + 500))},
                  {90000, float(250 / (std::sqrt(60000.0) + 500))}};
    for (const auto& F : Frames) {
        Form.MotionStep = F.t;
        // The angle adds up from frame to frame, so just the step of this frame is compared.
        // Unlike the zoom, the step uses the time without a limit.
        const float AngleBefore = Form.TargetAngle;
        SplashAnim(Form);
        EXPECT_FLOAT_EQ(Form.TargetZoom, F.Zoom) << F.t;
        EXPECT_EQ(Form.Zoom, Form.TargetZoom);
        EXPECT_FLOAT_EQ(Form.TargetAngle - AngleBefore, float(std::sin(F.t * 0.000285 + M_PI) * 0.04)) << F.t;
        EXPECT_EQ(Form.Angle, Form.TargetAngle);
        EXPECT_EQ(Form.Trans, 255);
        EXPECT_EQ(Form.TargetCenter.X, 100);
        EXPECT_EQ(Form.TargetCenter.Y, 50);
    }
}

TEST(SplashWindow, TheSettingAndTheCommandLineCanAskForNone)
{
    struct TCase {
        std::vector<std::u16string> Params;
        bool SplashBox, Shown;
    };
    for (const TCase& C : {TCase{{}, true, true}, TCase{{u"--no-splash"}, true, false},
                           TCase{{u"/NoSplash"}, true, false}, TCase{{}, false, false}}) {
        SCOPED_TRACE(C.Params.size());
        TSkinScope Skins; // with a registry of its own
        TQuickRegIniFile Settings(u"Software\\Quorvane\\Velvona 12");
        // Declared after Settings, so the global pointer is put back before the object it points
        // to is gone.
        vntest::TScopedOverride<TQuickRegIniFile*> App(AppSettingsFile, &Settings);
        ReplaceProgramCommandLine(ParseCommandLine(C.Params));
        // The setting and the command line must both stand before ShowSplashIfWanted, which
        // decides from them. Either one is enough to suppress the splash.
        Settings.WriteBool(u"General\\MIDIForm", u"SplashBox", C.SplashBox);
        ShowSplashIfWanted();
        Skins.Track();
        EXPECT_EQ(SplashForm != nullptr, C.Shown);
        ReplaceProgramCommandLine(std::nullopt);
    }
}

struct TTestHost final : TEngineHostRecord {
    void HostNotify(int32_t, int32_t, int32_t) override {}
    void HostMIDIOut(int32_t, int32_t) override {}
};

TEST(SplashWindow, TheStartShowsItUntilTheFormsAreMadeAndABoxClosesItFirst)
{
    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Temp;
    vntest::TScopedEnv TempDir{"TMPDIR", Temp.Folder.c_str()};
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
    TDragThumbForm* DuringStart = nullptr;
    // Starts as true, and DuringStart as null, so that the test fails if the function below is not
    // run at all.
    bool OpenAtTheBox = true;
    // Runs inside StartBrivoInstance while the forms are made. It notes the splash before the box
    // and again after it, which shows that the box closed it.
    SetMainFormsInit([&] {
        DuringStart = SplashForm;
        ShowMsgBox(u"Error|Something at start-up", MB_ICONHAND);
        OpenAtTheBox = SplashForm != nullptr;
        EngineObjects->OpenAudioOutput();
    });
    TTestHost Host;
    Host.Flags = hfHosted | hfNoStartSound;
    TBrivoComInstance* Instance = nullptr;
    ASSERT_EQ(StartBrivoInstance(&Host, &Instance), BrivoStarted);
    // The function refers to locals of this test, so it is taken out before they end.
    SetMainFormsInit(nullptr);
    EXPECT_NE(DuringStart, nullptr) << "the build's default skin has its title picture";
    EXPECT_FALSE(OpenAtTheBox);
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(TakePresentedMsgBoxes().size(), size_t(1));
    // Unlike a refused start, this one hands over an instance, and the test has to end it while
    // Host still exists.
    Instance->DestroyObject();
}

} // namespace splash_window_test
