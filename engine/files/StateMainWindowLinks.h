#pragma once
// What the state writer and reader ask of the main window: its tempo source, the project's
// time record, the channel rack's height and filter group names, live and delay-compensation
// switches, and the steps around a load (reset, info window, closing). The default keeps the
// values, so that a project without windows round trips.
#include <cstdint>
#include <string>
#include <vector>

// Days since 1899-12-30.
double NowAsDays();

class TStateMainWindowLinks {
public:
    virtual ~TStateMainWindowLinks() = default;

    virtual bool TempoFollowsHost() { return false; }
    // The main window's tempo control shows a loaded tempo (BPM x 1000); the reader has applied it.
    virtual void ShowMainTempo(int32_t /*Tempo*/) {}
    virtual double Now() { return NowAsDays(); }

    // The creation time and the moment from which working time is counted.
    double ProjectCreated = 0;
    double WorkStart = 0;
    // The working time so far, in days.
    double GetProjectWorkTime() { return Now() - WorkStart; }

    virtual int32_t RackHeight() { return FRackHeight; }
    virtual void SetRackHeight(int32_t Value) { FRackHeight = Value; }
    virtual const std::vector<std::u16string>& FilterGroupNames() { return FFilterGroupNames; }
    virtual void SetChanFilterName(int32_t Index, const std::u16string& Name);
    // The program's names of its first and second built-in filter groups.
    virtual std::u16string BuiltInFilterGroupName(int32_t Index);

    virtual bool AutoPDC() { return FAutoPDC; }
    virtual void SetAutoPDC(bool Value) { FAutoPDC = Value; }
    virtual bool LiveMode() { return FLiveMode; }
    virtual void SetLiveMode(bool Value) { FLiveMode = Value; }

    // Before a project load, after the model was cleared: what the windows keep of the old one.
    virtual void ResetProject();
    // A project load met its first channel: the info window follows the loaded texts.
    virtual void ShowProjectInfo() {}
    virtual void SelectPattern(int32_t /*PatNum*/) {}
    // The mixer window's strip of Track follows its record.
    virtual void UpdateFXTrackPanel(int32_t /*Track*/, int32_t /*Flags*/) {}
    // The user chose to close the program after a damaged load.
    virtual void CloseMainWindow() {}

private:
    int32_t FRackHeight = 0;
    std::vector<std::u16string> FFilterGroupNames;
    bool FAutoPDC = true;
    bool FLiveMode = false;
};
