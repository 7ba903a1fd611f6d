/*
 * Stands in for the program behind the MIDI message path: questions are answered from fields a
 * test sets, and commands are written as text lines to one list, so a test can check both what was
 * called and in what order. The object also serves as the target of the project's links, so values
 * that arrive through a link land in the same list. Tempo nudges, activity states and debug lines
 * go to lists of their own. Construction installs it globally and destruction uninstalls it, so it
 * must outlive the processing under test.
 */
#pragma once
// The message path's program side as a log of calls, with a rack of a given size and the
// project's MIDI links; installed while it lives.
#include <string>
#include <vector>

#include "engine/midi/MIDIProcessLinks.h"
#include "engine/midi/RemoteControlList.h"

class TMIDIProcessRecordingLinks : public TMIDIProcessLinks, public TRemoteControlTargets {
public:
    TMIDIProcessRecordingLinks() { InstallMIDIProcessLinks(this); }
    ~TMIDIProcessRecordingLinks() override
    {
        // Uninstalls whatever is installed, not just this object, so two of these should not
        // overlap. The two hooks are global as well; clearing them keeps one test's hook from
        // running in the next.
        InstallMIDIProcessLinks(nullptr);
        LinkDialogHook = nullptr;
        GenericMappingHook = nullptr;
    }

    bool IsAppReady() override { return AppReady; }
    int32_t ChannelCount() override { return Channels; }
    // The index is not checked. MIDIChan must lie within ChanMap, 0 to 15 by default, and a
    // negative value would turn into a huge index.
    int32_t MIDIChanMap(int32_t MIDIChan) override { return ChanMap[size_t(MIDIChan)]; }
    void NoteOnChannel(int32_t Index, int32_t Note, int32_t Velocity, int32_t MIDIChan) override
    {
        // Arguments are written in parameter order, so channel 2, note 60, velocity 100 on MIDI
        // channel 0 reads "NoteOn 2 60 100 0".
        Log("NoteOn " + std::to_string(Index) + " " + std::to_string(Note) + " " + std::to_string(Velocity) + " " +
            std::to_string(MIDIChan));
    }
    void PlayTypedNote(int32_t Note, int32_t Velocity, int32_t MIDIChan) override
    {
        Log("Typed " + std::to_string(Note) + " " + std::to_string(Velocity) + " " + std::to_string(MIDIChan));
    }
    bool OfferMIDIToFocusedPlugin(uint32_t) override { return PluginTakesNotes; }
    void SelectOnlyChannel(int32_t Index) override { Log("Select " + std::to_string(Index)); }
    bool HoldOption() override { return Hold; }
    void SetHoldPedal(int32_t Value, int32_t MIDIChan) override
    {
        Log("Hold " + std::to_string(Value) + " " + std::to_string(MIDIChan));
    }
    bool TapTempoFocused() override { return TapFocused; }
    void SetTempoNudge(double Factor) override { Nudges.push_back(Factor); }
    void ExecuteGlobalCommand(int32_t Command, int32_t Value, TPMEFlags Flags, int32_t Source) override
    {
        Log("Command " + std::to_string(Command) + " " + std::to_string(Value) + " " + std::to_string(Flags) + " " +
            std::to_string(Source));
    }
    void SetTransportPlaying(int32_t Value) override { Log("Playing " + std::to_string(Value)); }
    void MoveSongPosByBars(int32_t Bars) override { Log("Bars " + std::to_string(Bars)); }
    void ClickRecordButton() override { Log("RecordButton"); }
    bool EndMultiLink() override { return MultiLinkEnding; }
    TRemoteControlList* MIDILinks() override { return &Links; }
    // Returning this object sends link results to ProcessControllerValue below.
    TRemoteControlTargets* LinkTargets() override { return this; }
    bool AutomationRecording() override { return Recording; }
    void ProcessControllerValue(int32_t Target, int32_t Value, int32_t Flags, int32_t Smoothing, int32_t Mode,
                                float Res, TFormulaEval*) override
    {
        Log("Control " + std::to_string(Target) + " " + std::to_string(Value) + " " + std::to_string(Flags) + " " +
            std::to_string(Smoothing) + " " + std::to_string(Mode));
        // Res stays out of the logged line, which holds integers only. Just the value from the
        // latest call survives.
        LastRes = Res;
    }
    void ShowMIDIActivity(int32_t State) override { Activity.push_back(State); }
    bool MIDIDebugLog() override { return DebugLogOn; }
    void AppendDebugLogLine(const std::string& Text) override { DebugLog.push_back(Text); }

    void Log(const std::string& Line) { Calls.push_back(Line); }

    // Shared by the methods that call Log, so it keeps their order relative to each other.
    std::vector<std::string> Calls;
    std::vector<double> Nudges;
    std::vector<int32_t> Activity;
    std::vector<std::string> DebugLog;
    TRemoteControlList Links;
    // Changing this does not resize ChanMap, which is indexed by MIDI channel and not by rack
    // channel.
    int32_t Channels = 16;
    std::vector<int32_t> ChanMap = std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    bool AppReady = true, PluginTakesNotes = false, Hold = false, TapFocused = false, Recording = false,
         DebugLogOn = false, MultiLinkEnding = false;
    float LastRes = 0;
};
