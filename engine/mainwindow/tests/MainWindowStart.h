#pragma once
// A hosted start on a fresh machine with the real main window, for the window's tests.
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/VisualUpdates.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mixer/AudioOutput.h"
#include "platform/win/WindowBackend.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

#include <gtest/gtest.h>

namespace main_form_test {

// One display of this size for the fixture's life.
class TScopedScreen {
public:
    TScopedScreen(int32_t Width, int32_t Height) : Saved(HeadlessBackend()->Monitors())
    {
        HeadlessBackend()->SetMonitors({{{0, 0, Width, Height}, {0, 0, Width, Height - 40}, 96, 96}});
    }
    ~TScopedScreen() { HeadlessBackend()->SetMonitors(Saved); }

private:
    std::vector<TMonitorDesc> Saved;
};

struct TTestHost final : TEngineHostRecord {
    void HostNotify(int32_t, int32_t, int32_t) override {}
    void HostMIDIOut(int32_t, int32_t) override {}
};

// A hosted start on a fresh machine with the real main window, shown unless told not to.
class TMainWindowStart {
public:
    explicit TMainWindowStart(uint32_t Flags = 0, bool Show = true)
    {
        InstallMainWindow();
        // The splash and the start sound have tests of their own.
        Host.Flags = hfHosted | hfNoSplash | hfNoStartSound | Flags;
        EXPECT_EQ(StartBrivoInstance(&Host, &Instance), 0);
        if (Instance && Show)
            Instance->ShowMainWindow(1);
    }
    ~TMainWindowStart()
    {
        if (Instance)
            Instance->DestroyObject();
        SetAppFormMaker(TAppForm::MainForm, nullptr);
        SetAppFormMaker(TAppForm::HintBar, nullptr);
        SetAppFormMaker(TAppForm::StepSeq, nullptr);
        SetAppFormMaker(TAppForm::FX, nullptr);
        TakePresentedMsgBoxes();
    }
    TTamborelMainForm& Main() { return *dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm)); }
    TRecordingGUIPosts& Posts() { return EngineObjects->VisualUpdates().Texts; }
    TAudioOutput& Output() { return EngineObjects->Output(); }

    TTestHost Host;
    TBrivoComInstance* Instance = nullptr;
};

struct TStartEnvironment {
    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Temp;
    vntest::TScopedEnv TempDir{"TMPDIR", Temp.Folder.c_str()};
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
};

} // namespace main_form_test
