#pragma once
// The channel rack window on a plain form of the headless window core, over channels of a song
// whose current pattern is one bar long.
#include <memory>
#include <string>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/tests/FakeSkinImageWindows.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/channels/tests/RackWindowModel.h"
#include "testing/ScopedOverride.h"

class TStepSeqFormFixture : public ::testing::Test {
protected:
    explicit TStepSeqFormFixture(int32_t Ppi = 96, TKitFonts Fonts = TKitFonts::Recording)
        : Kit(Fonts, uint32_t(Ppi)), Skin(Ppi)
    {
        InitDispMetrics();
        // The step cells the rack gives the skin: a step wide, a row high.
        Skin.Cell = {16 * Ppi / 96, 30 * Ppi / 96};
        F.Patterns.Pattern(F.SongRig.Song.CurPatNum).PatLength = 384;
        F.Steps.ScanPatternNotes(F.SongRig.Song.CurPatNum);
        BuildStepButtonImages();
        F.Rack.FilterGroups.Names = {u"Unsorted"};
    }
    ~TStepSeqFormFixture() override { delete Form; }

    // The window made over Channels channels, shown at the host's size.
    void MakeForm(int32_t Channels = 2)
    {
        while (F.Rack.ChanList.Count() < Channels)
            F.Add();
        F.Rack.RebuildFilteredChanList();
        Form = new TStepSeqForm(&Kit.Host(), &Kit.Host(), {F.Rack, F.Patterns, F.Steps, F.StepLinks, Main});
        Form->SetBounds(0, 0, Kit.HostBounds.Right - Kit.HostBounds.Left, Kit.HostBounds.Bottom - Kit.HostBounds.Top);
        Form->Show();
        Kit.Pump();
        Form->AdjustControlPositions();
        Form->SetnStepsShown(16);
        Form->RearrangeChannels(false);
        Kit.Pump();
        Main.Take();
    }
    TPublicChannel& Chan(int32_t N) { return *F.Rack.ChanList.GetChannel(N); }
    TRackRow& Row(int32_t N) { return *Form->RowOf(Chan(N)); }

    TControlKit Kit;
    TRackModel F;
    TFakeSkinImageWindows Skin;
    vntest::TScopedOverride<TSkinImageWindows*> SkinScope{SkinImageWindows, &Skin};
    TRecordingRackMain Main;
    TStepSeqForm* Form = nullptr;
};
