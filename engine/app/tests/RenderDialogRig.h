#pragma once
// The render dialog on the engine's graph over the demo project, on the controls' kit (the
// application, a virtual animation clock, scripted clicks), its settings in a private store;
// the main window's services it calls recorded.
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/tests/ControlKit.h"
#include "engine/app/EngineRenderDialogLinks.h"
#include "engine/app/Transport.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/WAVRenderForm.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The engine's links, with what only the main window shows written down, and a play range of
// the test's choosing.
class TRecordingDialogLinks : public TEngineRenderDialogLinks {
public:
    TRecordingDialogLinks(TEngineObjects& E, TQuickRegIniFile& Ini) : TEngineRenderDialogLinks(E), E(E), Ini(Ini) {}
    void UpdatePlayRange() override
    {
        TEngineRenderDialogLinks::UpdatePlayRange();
        if (RangeTicks) {
            E.Routine().PlayRangeStart = 0;
            E.Routine().PlayRangeEnd = *RangeTicks;
        }
    }
    int32_t PlaylistSelectionStart() override { return SelectionStart; }
    void TaskbarProgress(int32_t Value, int32_t Max) override { Progress.push_back({Value, Max}); }
    void MinimizeApplication() override
    {
        Calls.push_back("Minimize");
        TEngineRenderDialogLinks::MinimizeApplication();
    }
    void RestoreApplication() override
    {
        Calls.push_back("Restore");
        TEngineRenderDialogLinks::RestoreApplication();
    }
    void StopTransport() override
    {
        Calls.push_back("Stop");
        TEngineRenderDialogLinks::StopTransport();
    }
    TQuickRegIniFile* Settings() override { return &Ini; }

    TEngineObjects& E;
    TQuickRegIniFile& Ini;
    std::optional<int32_t> RangeTicks;
    int32_t SelectionStart = -1;
    std::vector<std::string> Calls;
    std::vector<std::pair<int32_t, int32_t>> Progress;
};

struct TRenderDialogRig {
    TRenderDialogRig()
    {
        demo::WriteSamples(Files);
        Engine.BuildDemo(Files);
        Engine.E.Transport().SetSongMode(1, 0);
    }
    ~TRenderDialogRig()
    {
        if (WAVRenderForm)
            delete WAVRenderForm;
    }

    // As the song-mode openers make it: the file's type ticked.
    TWAVRenderForm& OpenSong(const std::string& Name = "Song.wav")
    {
        TWAVRenderForm& F = *NewWAVRenderForm(Application, Engine.E, &Links);
        F.RenderFileName = Files.Path16(Name);
        F.CheckFormatOf(F.RenderFileName);
        return F;
    }
    // As the mixer's render command makes it.
    TWAVRenderForm& OpenMixer()
    {
        TWAVRenderForm& F = *NewWAVRenderForm(Application, Engine.E, &Links);
        F.MixerRendering = true;
        return F;
    }
    TWAVRenderForm& Shown(TWAVRenderForm& F)
    {
        F.Show();
        SetActiveWindow(F.Handle());
        TControlKit::Pump();
        return F;
    }
    // The control's middle, where a click lands on it.
    static TPoint Middle(TControl& C) { return {C.Width() / 2, C.Height() / 2}; }
    // The user's click on a button.
    void Press(TControl& Button)
    {
        Kit.MouseMove(Button, Middle(Button));
        Kit.Click(Button, Middle(Button));
    }
    // The Escape key, through the application's loop, which hands keys to the dialog's buttons.
    static void Escape()
    {
        FeedKey(VK_ESCAPE, true);
        FeedKey(VK_ESCAPE, false);
        Application->ProcessMessages();
    }
    // The user's click on a check box, its panel opened first.
    void Tick(TVectorCheckBox& Box)
    {
        if (auto* Panel = dynamic_cast<TVectorPanel*>(Box.Parent()); Panel && Panel->Collapsed()) {
            Panel->SetCollapsed(false);
            Kit.Step(1000);
        }
        const bool Was = Box.Checked();
        Press(Box);
        EXPECT_NE(Box.Checked(), Was) << "the click reached " << Utf16ToUtf8(Box.Name());
    }
    // The GUI thread's turns until the render has ended and the dialog has gone, the clock
    // stepping a frame at a time; each step's gauge value is kept.
    std::vector<int32_t> RunToEnd()
    {
        std::vector<int32_t> Values;
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while ((Engine.E.Rendering() || WAVRenderForm) && std::chrono::steady_clock::now() < Deadline) {
            if (WAVRenderForm)
                Values.push_back(WAVRenderForm->RenderGauge->Value());
            Kit.Step(16);
            CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(Engine.E.Rendering());
        EXPECT_EQ(WAVRenderForm, nullptr) << "the dialog closes itself after the render";
        return Values;
    }

    TControlKit Kit;
    // Stands in for the main window, whose caption and minimising the dialog drives.
    TCustomForm& Main = *Application->CreateForm([](TComponent* Owner) { return new TCustomWPForm(Owner); });
    vntest::TTempVelvonaHome Home;
    TQuickRegIniFile Ini{u"Software\\VelvonaRenderTest"};
    vntest::TTempFolder Files;
    TEngineRig Engine;
    TRecordingDialogLinks Links{Engine.E, Ini};
};
