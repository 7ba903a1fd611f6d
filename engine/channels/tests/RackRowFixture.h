#pragma once
// Channel rack rows on a plain form: two channels over a song whose current pattern is one bar
// long, the skin's step images drawn, and the rack's side of the rows recorded.
#include <string>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/tests/FakeSkinImageWindows.h"
#include "engine/channels/ChannelSelectBtn.h"
#include "engine/channels/RackRowHooks.h"
#include "engine/channels/SSGrid.h"
#include "engine/channels/tests/StepsFixture.h"
#include "testing/ScopedOverride.h"

class TRecordingRowHooks : public TRackRowHooks {
public:
    bool ForwardPanning(TControl&, TMouseButton Button, TShiftState, int32_t, int32_t) override
    {
        Calls.push_back("ForwardPanning " + std::to_string(int(Button)));
        return TakePanning;
    }
    void StopScrolling() override { Calls.push_back("StopScrolling"); }
    void SelectOnly(TPublicChannel& C) override { Calls.push_back("SelectOnly " + std::to_string(C.ChanIndex)); }
    void SelectFilterGroup() override { Calls.push_back("SelectFilterGroup"); }
    void SetPianoRollOpenTime(int32_t Tick) override { Calls.push_back("OpenTime " + std::to_string(Tick)); }
    std::vector<std::string> Calls;
    bool TakePanning = false;
};

class TRackRowFixture : public ::testing::Test {
protected:
    TRackRowFixture()
    {
        F.Patterns.Pattern(F.SongRig.Song.CurPatNum).PatLength = 384;
        F.Steps.ScanPatternNotes(F.SongRig.Song.CurPatNum);
        BuildStepButtonImages();
    }

    TStepsFixture F;
    TFakeSkinImageWindows Skin;
    vntest::TScopedOverride<TSkinImageWindows*> SkinScope{SkinImageWindows, &Skin};
    TRecordingRowHooks Hooks;
    // What the rack keeps for its rows, outliving the rows on the kit's form.
    TSSGridLayout Layout;
    TSSGridRack Rack{F.Steps, F.StepLinks, Layout, Hooks};
    std::vector<TChannelSelectBtn*> SelectButtons;
    TControlKit Kit;
};
