#pragma once
// What a channel's steps and notes call of parts built elsewhere: the piano roll, the step grid
// controls, the editors and the song-position slider, the project browser, the main window's
// hint texts and the score reader. Those parts install their own; the recording default notes
// what was asked and answers from its fields.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/channels/NoteRecChannel.h"

class TEditorWindow; // an open piano roll or event editor

class TStepLinks {
public:
    virtual ~TStepLinks() = default;

    // Piano roll, by the event ID of the notes it edits.
    virtual void SwitchPianoRoll(int32_t EventID) = 0;
    virtual TEditorWindow* ForceOpenPianoRoll(int32_t EventID) = 0;
    virtual bool IsEditorShowing(int32_t EventID) = 0;
    // While it shows a channel's notes: the piano roll's grid colour (pixel colour) and its time
    // selection in ticks (false: none).
    virtual uint32_t PianoRollGridColor() = 0;
    virtual bool PianoRollTimeSelection(int32_t& From, int32_t& To) = 0;

    // Step grid controls.
    virtual void RepaintStepGrid(int32_t ChanNum) = 0;
    virtual void ShowStepGridView(int32_t ChanNum, int32_t Mode) = 0; // the mode's picture and play line
    virtual void UpdateStepGridScale() = 0;                           // the position scale above the grids

    // Editors, transport and browser after the current pattern changed.
    virtual void EditorsFollowCurrentPattern() = 0;
    virtual void RefreshSongPosSlider() = 0;
    virtual void RefreshProjectBrowserPatterns() = 0;

    // The main window's hint bar and its texts.
    virtual void ShowHintMsg(const std::u16string& Text) = 0;
    virtual std::u16string FormatSongPosBST(int32_t Ticks, int32_t TicksPerBar, bool Raw) = 0;
    virtual std::u16string HintValue(int32_t Value, int32_t Max) = 0;     // a percentage
    virtual std::u16string HintValuePan(int32_t Value, int32_t Max) = 0;  // left, right or centre
    virtual std::u16string HintValueTime(int32_t Value) = 0;              // steps:ticks
    virtual std::u16string CentsToStr(int32_t Cents) = 0;

    // A score file into Notes; false when it could not be read (the reader has reported why).
    virtual bool ReadScore(const std::u16string& FileName, TNoteRecChannel& Notes) = 0;
};

class TRecordingStepLinks : public TStepLinks {
public:
    void SwitchPianoRoll(int32_t EventID) override { Calls.push_back("SwitchPianoRoll " + std::to_string(EventID)); }
    TEditorWindow* ForceOpenPianoRoll(int32_t EventID) override
    {
        Calls.push_back("ForceOpenPianoRoll " + std::to_string(EventID));
        return Window;
    }
    bool IsEditorShowing(int32_t EventID) override { return EventID == ShownEventID; }
    uint32_t PianoRollGridColor() override
    {
        Calls.push_back("PianoRollGridColor");
        return GridColor;
    }
    bool PianoRollTimeSelection(int32_t& From, int32_t& To) override
    {
        Calls.push_back("PianoRollTimeSelection");
        From = Selection[0], To = Selection[1];
        return From < To;
    }
    void RepaintStepGrid(int32_t ChanNum) override { Calls.push_back("RepaintStepGrid " + std::to_string(ChanNum)); }
    void ShowStepGridView(int32_t ChanNum, int32_t Mode) override
    {
        Calls.push_back("ShowStepGridView " + std::to_string(ChanNum) + " " + std::to_string(Mode));
    }
    void UpdateStepGridScale() override { Calls.push_back("UpdateStepGridScale"); }
    void EditorsFollowCurrentPattern() override { Calls.push_back("EditorsFollowCurrentPattern"); }
    void RefreshSongPosSlider() override { Calls.push_back("RefreshSongPosSlider"); }
    void RefreshProjectBrowserPatterns() override { Calls.push_back("RefreshProjectBrowserPatterns"); }
    void ShowHintMsg(const std::u16string& Text) override { Hints.push_back(Text); }
    std::u16string FormatSongPosBST(int32_t Ticks, int32_t TicksPerBar, bool Raw) override
    {
        return Text("pos", Ticks, TicksPerBar, Raw);
    }
    std::u16string HintValue(int32_t Value, int32_t Max) override { return Text("percent", Value, Max); }
    std::u16string HintValuePan(int32_t Value, int32_t Max) override { return Text("pan", Value, Max); }
    std::u16string HintValueTime(int32_t Value) override { return Text("time", Value); }
    std::u16string CentsToStr(int32_t Cents) override { return Text("cents", Cents); }
    bool ReadScore(const std::u16string& FileName, TNoteRecChannel& Notes) override
    {
        Calls.push_back("ReadScore " + std::string(FileName.begin(), FileName.end()));
        if (ScoreNotes)
            Notes.ReadFrom(ScoreNotes);
        return ScoreNotes != nullptr;
    }

    TEditorWindow* Window = nullptr;
    int32_t ShownEventID = -1;              // the editor shows these notes
    uint32_t GridColor = 0xFF5A8CC8;        // the piano roll's grid
    int32_t Selection[2] = {0, 0};          // its time selection; empty: none
    const TNoteRecChannel* ScoreNotes = nullptr; // what a score file reads as; nullptr: it fails
    std::vector<std::string> Calls;
    std::vector<std::u16string> Hints;

private:
    // "kind a b ..." so that a test sees which text was asked for, with which values.
    template <class... A> static std::u16string Text(const char* Kind, A... Values)
    {
        std::string S = Kind;
        ((S += " " + std::to_string(int32_t(Values))), ...);
        return std::u16string(S.begin(), S.end());
    }
};
