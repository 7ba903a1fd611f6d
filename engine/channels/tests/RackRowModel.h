#pragma once
// The model half of channel rack rows, for the headless fixture and the desktop tests alike: two
// channels over a song whose current pattern is one bar long, the skin's step images drawn, and
// the rack's side of the rows recorded.
#include <string>
#include <vector>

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
    void Preview(TPublicChannel& C, int32_t Ticks) override
    {
        Calls.push_back("Preview " + std::to_string(C.ChanIndex) + " " + std::to_string(Ticks));
    }
    void RearrangeChannels() override { Calls.push_back("RearrangeChannels"); }
    void MoveRow(TPublicChannel& C, bool Down) override
    {
        Calls.push_back("MoveRow " + std::to_string(C.ChanIndex) + (Down ? " down" : " up"));
    }
    void HideOtherSelectedEditors(TPublicChannel& C) override { Calls.push_back("HideOthers " + std::to_string(C.ChanIndex)); }
    void SetPlaylistPaintItem(TPublicChannel& C) override { Calls.push_back("PaintItem " + std::to_string(C.ChanIndex)); }
    std::vector<std::string> Calls;
    bool TakePanning = false;
};

struct TRackRowModel {
    TRackRowModel()
    {
        F.Patterns.Pattern(F.SongRig.Song.CurPatNum).PatLength = 384;
        F.Steps.ScanPatternNotes(F.SongRig.Song.CurPatNum);
        BuildStepButtonImages();
    }

    TStepsFixture F;
    TFakeSkinImageWindows Skin;
    vntest::TScopedOverride<TSkinImageWindows*> SkinScope{SkinImageWindows, &Skin};
    TRecordingRowHooks Hooks;
    // What the rack keeps for its rows, outliving the rows on the form.
    TSSGridLayout Layout;
    TSSGridRack Rack{F.Steps, F.StepLinks, Layout, Hooks};
    std::vector<TChannelSelectBtn*> SelectButtons;
};
