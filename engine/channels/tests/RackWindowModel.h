#pragma once
// What the channel rack window stands on in its tests and benchmarks: channels made as the
// program makes them, with their steps, and the main window's side recorded.
#include <string>
#include <utility>
#include <vector>

#include "engine/channels/ChannelSteps.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "engine/channels/tests/ChanListFixture.h"

class TRecordingRackMain : public TStepSeqMainLinks {
public:
    void StepPatternSelector(int32_t Delta) override { Calls.push_back("StepPattern " + std::to_string(Delta)); }
    void MoveCurrentPattern(bool Up) override { Calls.push_back(Up ? "MovePattern up" : "MovePattern down"); }
    void RotateSelectedNotes(bool Right) override { Calls.push_back(Right ? "Rotate right" : "Rotate left"); }
    void SetnStepsShown(int32_t N) override { Calls.push_back("SetnStepsShown " + std::to_string(N)); }
    void FitChannelRack() override { Calls.push_back("FitChannelRack"); }
    void AutoSaveProject() override { Calls.push_back("AutoSave"); }
    bool DropFiles(TStringList&, TPoint) override
    {
        Calls.push_back("MainDrop");
        return true;
    }
    void SetPLPaintPattern() override { Calls.push_back("PaintPattern"); }
    void ClickEditItem(TRackEditItem Item) override
    {
        static const char* const Names[] = {"Undo", "Copy", "Cut", "Paste"};
        Calls.push_back(std::string("Edit ") + Names[size_t(Item)]);
    }
    bool AutoScrollOn() override { return AutoScroll; }
    bool ShowMixerTracks() override { return MixerTracks; }
    bool SettingsWindowExists() override { return true; }

    std::vector<std::string> Take() { return std::exchange(Calls, {}); }
    std::vector<std::string> Calls;
    bool AutoScroll = false;
    bool MixerTracks = false;
};

// Channels made as the program makes them, with their steps.
struct TRackModel : TChanListFixture {
    TPublicChannel& Add() { return InsertChannel(Rack, InsertAtEnd, false); }
    TRecordingStepLinks StepLinks;
    TChannelSteps Steps{Rack, Patterns, StepLinks};
};
