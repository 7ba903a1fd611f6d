/*
 * Requests for engine objects pass straight through to the wrapped links, while MIDI, menu, dialog
 * and window calls are answered here from public fields or fixed rules, and most are logged. A
 * test sets the fields, drives the host, then compares the records. The MIDI calls write into
 * fixed arrays and allocate nothing; the other logs are vectors that grow without a lock, so one
 * thread at a time may use them.
 */
#pragma once
// The host object's links for tests: the engine's objects as the graph gives them, and the
// neighbours that are not built yet recorded into fixed storage (the audio thread calls them),
// with the open-audio-file dialog answering as the test scripts it.
#include "Units/host/BrivoHost.h"
#include "Units/host/engine/BrivoHostLinks.h"

#include <array>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

struct TRecordedMIDI {
    int32_t At;  // the tick, or the block offset
    uint32_t Msg;
    bool operator==(const TRecordedMIDI&) const = default;
};

// Holds the first 64 entries and silently drops later ones, so a test expecting more than that
// would see a short list. Entries are never removed.
class TMIDIRecord {
public:
    void Add(int32_t At, uint32_t Msg) noexcept
    {
        // The load and the later store are separate steps, so one thread at a time may add; two at
        // once would pick the same slot.
        const int32_t N = FCount.load();
        if (N < int32_t(FItems.size())) {
            FItems[size_t(N)] = {At, Msg};
            // Raised only after the slot is filled, so a reader on another thread that sees the
            // new count also sees a finished entry.
            FCount.store(N + 1);
        }
    }
    // Copies just the filled part, so the result stays fixed while more entries arrive.
    std::vector<TRecordedMIDI> Items() const { return {FItems.begin(), FItems.begin() + FCount.load()}; }

private:
    std::array<TRecordedMIDI, 64> FItems{};
    std::atomic<int32_t> FCount{0};
};

class TRecordingHostLinks : public TBrivoHostLinks {
public:
    // The wrapped links are held by reference and must outlive this object.
    explicit TRecordingHostLinks(TBrivoHostLinks& Engine) : Engine(Engine) {}

    TMixResources& Mix() override { return Engine.Mix(); }
    TPluginHosting& Hosting() override { return Engine.Hosting(); }
    TSongState& Song() override { return Engine.Song(); }
    TMixRoutine& Routine() override { return Engine.Routine(); }
    TAudioOutput& Output() override { return Engine.Output(); }
    TOfflineRender& Render() override { return Engine.Render(); }
    TSampleWork& SampleWork() override { return Engine.SampleWork(); }
    TVoiceEngine& Voices() override { return Engine.Voices(); }
    TChannelRack& Rack() override { return Engine.Rack(); }
    TSongPatterns& Patterns() override { return Engine.Patterns(); }
    TChannelSteps& Steps() override { return Engine.Steps(); }

    bool QueueMIDIOut(int32_t Tick, uint32_t Msg) noexcept override
    {
        // Without a queue the message is refused and leaves no record.
        if (!HasQueue)
            return false;
        Queued.Add(Tick, Msg);
        return true;
    }
    int32_t HostMIDIPort() noexcept override { return Port; }
    void HostMIDIOut(int32_t Msg, int32_t Offset) noexcept override { ToHost.Add(Offset, uint32_t(Msg)); }
    // The value goes in At and the event ID in Msg: ControllerChanged(5, 100) is recorded as {100,
    // 5}.
    void ControllerChanged(int32_t EventID, int32_t Value) noexcept override { Controllers.Add(Value, uint32_t(EventID)); }
    bool OpenAudioFileDialog(std::u16string& FileName) override
    {
        // Logged before the name is overwritten, so it keeps what the caller passed in; on a
        // cancel FileName stays as it was.
        DialogStarts.push_back(FileName);
        if (Chosen.empty())
            return false;
        FileName = Chosen;
        return true;
    }

    void ParamMenuAction(int32_t EventID, int32_t Entry) override { MenuActions.push_back({EventID, Entry}); }
    int32_t ParamMenuState(int32_t EventID, int32_t Entry) override
    {
        MenuStates.push_back({EventID, Entry});
        // Entry 8 alone answers 2, which gives a test one entry that differs from the rest.
        return Entry == 8 ? 2 : 0;
    }
    // Items count from letter A, so item 2 gives "Item C".
    std::u16string ParamMenuCaption(int32_t, int32_t Item) override { return u"Item " + std::u16string(1, char16_t(u'A' + Item)); }
    bool SongSelection(int32_t& Start, int32_t& End) override
    {
        Start = Selection.first;
        End = Selection.second;
        // The bounds are written even when the answer is false; the default {0, 0} counts as no
        // selection because 0 < 0 fails.
        return Start < End;
    }
    bool NoteEditorSelection(TPublicChannel&, int32_t& Start, int32_t& End) override
    {
        Start = NoteSelection.first;
        End = NoteSelection.second;
        // Answers true even with no selection, so the caller has to tell that from the end of -1.
        return true;
    }
    int32_t AnimOverflowCount() override { return Engine.AnimOverflowCount(); }
    void RunApplicationIdle() override { Engine.RunApplicationIdle(); }
    std::u16string ProjectInfoText(int32_t Which) override { return u"Info " + std::u16string(1, char16_t(u'0' + Which)); }

    // The window and browser hooks, each logged as one line.
    void ShowPluginDatabaseInBrowser(int32_t Flags) override { Log(u"database " + Num(Flags)); }
    void SendSysEx(int32_t Port, const uint8_t* Bytes, int32_t Length) override
    {
        // Bytes are logged in decimal: F0 7E on port 1 becomes "sysex 1: 240 126".
        std::u16string Line = u"sysex " + Num(Port) + u":";
        for (int32_t I = 0; I < Length; ++I)
            Line += u" " + Num(Bytes[I]);
        Log(Line);
    }
    void RenderProjectAs(const std::u16string& Name) override { Log(u"render " + Name); }
    void OpenPluginPicker(int32_t Mode, intptr_t Arg, int32_t Target) override
    {
        Log(u"picker " + Num(Mode) + u" " + Num(int32_t(Arg)) + u" " + Num(Target));
    }
    // All hooks share this one list, so it also shows the order in which they were called.
    void Log(const std::u16string& Line) { Hooks.push_back(Line); }
    static std::u16string Num(int32_t V)
    {
        const std::string S = std::to_string(V);
        // Digits and the minus sign are ASCII, so widening each char gives valid UTF-16.
        return std::u16string(S.begin(), S.end());
    }

    TBrivoHostLinks& Engine;
    std::vector<std::u16string> Hooks;
    std::vector<std::pair<int32_t, int32_t>> MenuActions, MenuStates;
    std::pair<int32_t, int32_t> Selection{0, 0};
    std::pair<int32_t, int32_t> NoteSelection{0, -1};  // an editor's selection; end -1: none
    bool HasQueue = false;
    int32_t Port = -1;
    std::u16string Chosen;  // empty: the dialog is cancelled
    std::vector<std::u16string> DialogStarts;
    TMIDIRecord Queued, ToHost, Controllers;
};

// Where the devices' MIDI out would go.
class TRecordingMIDIOut : public TBrivoMIDIOut {
public:
    // The call carries no time, so At is always 0 and only the order tells messages apart.
    void MIDIOut(uint32_t Msg) noexcept override { Sent.Add(0, Msg); }
    TMIDIRecord Sent;
};
