#pragma once
// The project's undo history: a ring of steps of fixed capacity. Step i (0 = newest) is the ring
// entry UndoNewest - i, wrapped; UndoPos counts the newest steps that are undone. Every edit
// saves a step first; knob tweaks and channel-settings tweaks of one control merge into one
// step while the control keeps moving within half a second. GUI thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/channels/UndoItem.h"

class TMillisecondClock;

constexpr int32_t DefaultUndoCapacity = 20;
// What the settings window offers.
constexpr int32_t MinUndoCapacity = 1, MaxUndoCapacity = 999;
constexpr uint32_t UndoMergeMS = 500;

class TUndoHistory {
public:
    // Lives as long as the song of Patterns: it registers its steps with the song's event scan
    // and becomes the song's history.
    TUndoHistory(TSongPatterns& Patterns, TChannelRack& Rack, TUndoLinks& Links, TMillisecondClock& Clock);
    ~TUndoHistory();
    TUndoHistory(const TUndoHistory&) = delete;
    TUndoHistory& operator=(const TUndoHistory&) = delete;

    // The new step, or nullptr when the capacity is 0 and nothing is saved: callers check.
    TUndoItem* SaveProjectUndo(const std::u16string& Name, uint32_t Flags);
    TUndoItem* NewUndoItem();
    // Step Index back from the newest; nullptr outside 0..UndoCount - 1.
    TUndoItem* GetUndoItem(int32_t Index) const;
    TUndoItem* SaveAutoClipUndo(const std::u16string& Name, int32_t ChanNum);
    // Adds the file to the newest step, when there is one.
    void AddAudioRecToUndo(const std::u16string& FileName);

    // Called by SetEventValue on a tweak; nothing while UndoKnobTweaks is off.
    void SaveKnobTweakUndo(int32_t KnobID);
    void SaveChannelSettingsUndo(const std::u16string& Name, TChannel& Channel);
    // A tweak of the channel's control with that hint text.
    void SaveTweakUndo(const std::u16string& ControlHint, TChannel& Channel);

    void UndoToggle();
    void GoToUndoPos(int32_t Pos);
    std::u16string GetUndoPosText() const;
    // The edit menu's two items; empty when there is nothing to offer.
    void GetUndoRedoNames(std::u16string& UndoText, std::u16string& RedoText) const;

    void ClearUndoHistory();
    void SetUndoCapacity(int32_t N);
    void FreeUndoHistory();
    int32_t Capacity() const { return int32_t(FRing.size()); }
    // The event scan's visit: every step's events, marker times and saved IDs, then its check.
    void FilterSteps(TEventFilterProc FilterProc);

    int32_t UndoNewest = 0;
    int32_t UndoCount = 0;
    int32_t UndoPos = 0;
    // Options: knob tweaks are undoable; the browser follows the history; the undo button's
    // hint pops up beside it.
    bool UndoKnobTweaks = true;
    bool FollowHistoryInBrowser = false;
    bool PopupUndoHint = false;

private:
    // The ring entries from UndoNewest down to entry 0, the first for which Match holds.
    template <class F> TUndoItem* FindRecent(F Match) const;
    std::u16string StepText(const TUndoItem& Step) const;

    TUndoContext FContext;
    TMillisecondClock& FClock;
    std::vector<std::unique_ptr<TUndoItem>> FRing;
};
