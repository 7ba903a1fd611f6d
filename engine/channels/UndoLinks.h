#pragma once
// What the undo history calls of parts built elsewhere: event values, the main window (hint bar,
// undo button, record button, window updates), the browser, the editors, the channel list and
// the settings window's hint texts. Those parts install their own; the recording default notes
// what was asked and answers from its fields.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TChannel;

class TUndoLinks {
public:
    virtual ~TUndoLinks() = default;

    // Event values: the current value (read with flag 2) and a write with the given flags.
    virtual int32_t GetEventValue(int32_t ID) = 0;
    virtual void SetEventValue(int32_t ID, int32_t Value, int32_t Flags) = 0;
    virtual std::u16string GetEventIDName(int32_t ID) = 0;
    virtual std::u16string StripHintPrefix(const std::u16string& Hint) = 0;
    virtual bool IsGUIThread() = 0;
    virtual double Now() = 0; // date-time: days since 1899-12-30

    // Main window.
    virtual void BeginLockWindowUpdate() = 0;
    virtual void EndLockWindowUpdate() = 0;
    virtual void ShowHintMsg(const std::u16string& Text) = 0;
    virtual void FlashUndoButton() = 0;
    virtual void PopupUndoHint(const std::u16string& Text) = 0; // beside the undo button
    virtual void SwitchRecordOff() = 0;
    virtual void ReleaseUpdateLock() = 0; // so that a dialog can paint
    virtual void TakeUpdateLock() = 0;

    // Browser.
    virtual void RefreshProjectBrowser() = 0;
    virtual void RefreshProjectBrowserHistory() = 0;
    virtual void ShowBrowserHistory() = 0;

    // Editors and the channel rack.
    virtual void RefreshCurrentPattern() = 0; // what shows the current pattern's content
    virtual void RefreshPlaylist() = 0;
    virtual void CheckPlaylistMarkers() = 0;
    virtual void BeginCurveEditorUpdate() = 0;
    virtual void EndCurveEditorUpdate(int32_t Code) = 0;
    virtual void RefreshChannelControls(TChannel& Channel) = 0;
    // Deletes every channel that plays the file.
    virtual void DeleteChannelsUsingFile(const std::u16string& FileName) = 0;
};

class TRecordingUndoLinks : public TUndoLinks {
public:
    int32_t GetEventValue(int32_t ID) override
    {
        const auto It = Values.find(ID);
        return It == Values.end() ? 0 : It->second;
    }
    void SetEventValue(int32_t ID, int32_t Value, int32_t Flags) override
    {
        Values[ID] = Value;
        Calls.push_back("SetEventValue " + std::to_string(ID) + " " + std::to_string(Value) + " " +
                        std::to_string(Flags));
    }
    std::u16string GetEventIDName(int32_t ID) override
    {
        const std::string S = "event " + std::to_string(ID);
        return std::u16string(S.begin(), S.end());
    }
    std::u16string StripHintPrefix(const std::u16string& Hint) override
    {
        return Hint.size() >= 2 && Hint[0] == u'^' ? Hint.substr(2) : Hint;
    }
    bool IsGUIThread() override { return GUIThread; }
    double Now() override { return DateTime; }
    void BeginLockWindowUpdate() override { Calls.push_back("BeginLockWindowUpdate"); }
    void EndLockWindowUpdate() override { Calls.push_back("EndLockWindowUpdate"); }
    void ShowHintMsg(const std::u16string& Text) override { Hints.push_back(Text); }
    void FlashUndoButton() override { Calls.push_back("FlashUndoButton"); }
    void PopupUndoHint(const std::u16string& Text) override { Popups.push_back(Text); }
    void SwitchRecordOff() override { Calls.push_back("SwitchRecordOff"); }
    void ReleaseUpdateLock() override { Calls.push_back("ReleaseUpdateLock"); }
    void TakeUpdateLock() override { Calls.push_back("TakeUpdateLock"); }
    void RefreshProjectBrowser() override { Calls.push_back("RefreshProjectBrowser"); }
    void RefreshProjectBrowserHistory() override { Calls.push_back("RefreshProjectBrowserHistory"); }
    void ShowBrowserHistory() override { Calls.push_back("ShowBrowserHistory"); }
    void RefreshCurrentPattern() override { Calls.push_back("RefreshCurrentPattern"); }
    void RefreshPlaylist() override { Calls.push_back("RefreshPlaylist"); }
    void CheckPlaylistMarkers() override { Calls.push_back("CheckPlaylistMarkers"); }
    void BeginCurveEditorUpdate() override { Calls.push_back("BeginCurveEditorUpdate"); }
    void EndCurveEditorUpdate(int32_t Code) override { Calls.push_back("EndCurveEditorUpdate " + std::to_string(Code)); }
    void RefreshChannelControls(TChannel&) override { Calls.push_back("RefreshChannelControls"); }
    void DeleteChannelsUsingFile(const std::u16string& FileName) override
    {
        Calls.push_back("DeleteChannelsUsingFile " + std::string(FileName.begin(), FileName.end()));
    }

    bool GUIThread = true;
    double DateTime = 46000.5;
    std::map<int32_t, int32_t> Values; // what GetEventValue answers; SetEventValue writes here
    std::vector<std::string> Calls;
    std::vector<std::u16string> Hints, Popups;
};
