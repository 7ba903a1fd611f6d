/*
 * Constructing a TDesktopStart prepares a temporary home and environment, starts a hosted instance
 * and brings the main window to the front. Its destructor destroys that instance and then clears
 * the form makers. A failed start leaves Instance null and no window set up, so a test checks
 * Instance before it calls Main().
 */
#pragma once
// The main window's desktop tests' start: hosted, on a home of its own, with null audio.
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/mainwindow/MainForm.h"
#include "platform/win/Focus.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

#include <gtest/gtest.h>

struct TDesktopHost final : TEngineHostRecord {
    void HostNotify(int32_t, int32_t, int32_t) override {}
    void HostMIDIOut(int32_t, int32_t) override {}
};

// A hosted start with the main window shown at 0,0 (1280 x 720) and made active.
class TDesktopStart {
public:
    TDesktopStart()
    {
        InstallMainWindow();
        Host.Flags = hfHosted | hfNoSplash | hfNoStartSound;
        EXPECT_EQ(StartBrivoInstance(&Host, &Instance), 0);
        if (!Instance)
            return;
        Main().SetBounds(0, 0, 1280, 720);
        Instance->ShowMainWindow(1);
        Main().AbortFX_Show();
        SetForegroundWindow(Main().Handle());
        SetFocus(Main().Handle());
    }
    ~TDesktopStart()
    {
        if (Instance)
            Instance->DestroyObject();
        SetAppFormMaker(TAppForm::MainForm, nullptr);
        SetAppFormMaker(TAppForm::HintBar, nullptr);
        SetAppFormMaker(TAppForm::StepSeq, nullptr);
    }
    TTamborelMainForm& Main() { return *dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm)); }

    // Declaration order matters: these members are built before the constructor's body, so the
    // environment is set when the instance starts, and TempDir reads Temp's path. They go in
    // reverse after the destructor's body, once the instance is destroyed.
    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Temp;
    vntest::TScopedEnv TempDir{"TMPDIR", Temp.Folder.c_str()};
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
    TDesktopHost Host;
    TBrivoComInstance* Instance = nullptr;
};
