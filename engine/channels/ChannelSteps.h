#pragma once
// A channel's part of a pattern: its steps (step lines, and steps as notes of length 0) and its
// piano-roll notes, the conversion of old step lines into notes, scores loaded into a channel,
// and the per-channel summary of the current pattern's notes from which each rack row chooses
// between step buttons and a miniature of the notes. GUI thread; the audio thread's view of the
// notes is guarded by the notes lock and the mixer lock.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/channels/SongPatterns.h"
#include "engine/channels/StepLinks.h"

class TChannelRack;
class TPublicChannel;
class TQuickRegIniFile;

// Step edits by the channel's step grid go through this.
class TChannelSteps : public TPatternChannels {
public:
    // Attaches itself to Patterns for the steps and the piano roll it asks for.
    TChannelSteps(TChannelRack& Rack, TSongPatterns& Patterns, TStepLinks& Links);
    ~TChannelSteps() override;
    TChannelSteps(const TChannelSteps&) = delete;
    TChannelSteps& operator=(const TChannelSteps&) = delete;

    // The main window's option "MuteRemovedSteps" from the settings.
    void ReadSettings(TQuickRegIniFile& Settings);

    // Step lines: a written parameter marks the project changed.
    void SetFX(TPublicChannel& C, int32_t PatNum, int32_t Pos, int32_t FXNum, uint8_t Value);
    // Sets (Value 1) or clears (0) step Pos of the current pattern through the channel's notes.
    void PRSetBit(TPublicChannel& C, int32_t Pos, uint8_t Value);

    // The source pattern's step line into notes of the destination; Flags 0 replaces the
    // channel's notes there. The step line is freed.
    void SendToPR(TPublicChannel& C, int32_t PatNum) { SendToPR_Int(C, PatNum, PatNum, 0); }
    void SendToPR_Int(TPublicChannel& C, int32_t SourcePatNum, int32_t DestPatNum, int32_t Flags);
    // SendToPR of each channel in turn (distinct channels), the pattern's notes walked once for
    // all of them.
    void SendToPR(const std::vector<TPublicChannel*>& Chans, int32_t PatNum);

    // The piano roll on the channel's notes.
    bool SwitchPR(TPublicChannel& C);
    TEditorWindow* ForceOpenPR(TPublicChannel& C);
    bool IsPROpen(TPublicChannel& C);

    // Reads a score file into the channel's notes of the current pattern, replacing them.
    bool LoadScore(TPublicChannel& C, const std::u16string& FileName);
    // Notes (renumbered to the channel) merge into the current pattern.
    void SetScore(TPublicChannel& C, TNoteRecChannel& Notes, bool Overwrite);

    bool IsPatEmpty_PR(TPublicChannel& C, int32_t PatNum);
    // Every channel's note summary and step view of PatNum.
    void ScanPatternNotes(int32_t PatNum);
    void UpdateChannelPatternViews();
    void UpdatePRView(TPublicChannel& C);
    void AfterStepEdit(TPublicChannel& C);
    void RefreshStepGrids();
    void RefreshAfterPatternChange();

    // Hint texts: the bar:step:tick of a step of the current pattern ("" outside it), and a
    // step parameter's value.
    std::u16string StepPosText(int32_t Pos);
    std::u16string GetStepParamText(int32_t Row, int32_t Value);
    // The value's text and Text in the hint bar.
    void ShowStepParamHint(int32_t Row, int32_t Value, const std::u16string& Text);

    // TPatternChannels.
    int32_t FirstStepTime(int32_t PatNum) const override;
    void ForceOpenPR(int32_t ChanNum) override;

    bool MuteRemovedSteps = false;

private:
    void MarkProjectChanged();
    void SendLinesToPR(const std::vector<TPublicChannel*>& Chans, int32_t SourcePatNum, int32_t DestPatNum,
                       int32_t Flags);
    // The notes of the channel's step line, in step order.
    void AddLineNotes(const TPublicChannel& C, const TStepLine& Line, const TPatInfo& Source,
                      std::vector<TNoteEvent>& Added) const;

    TChannelRack& FRack;
    TSongPatterns& FPatterns;
    TStepLinks& FLinks;
};
