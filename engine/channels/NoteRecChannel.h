#pragma once
// Notes (and, through TPLRecChannel, playlist items): inserted ahead of notes of the same time,
// selected, grouped, trimmed and merged by the editors and the recording code.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/channels/RecChannel.h"

// The note number that matches any note.
inline constexpr int32_t AnyNote = 0x7FFFFFFF;

class TNoteRecChannel : public TBrivoRecChannel {
public:
    TNoteRecChannel() : TBrivoRecChannel(sizeof(TNoteEvent)) {}

    // The first 24 bytes of any record of this channel, playlist items included.
    TNoteEvent& Note(int32_t Index) const { return *static_cast<TNoteEvent*>(GetEventAtPos(Index)); }

    int32_t GetEventsLength() const override;
    int32_t InsertTimedEvent(const void* Event) override;
    // Note defaults for everything but Time and ID (the playlist's clip bounds depend on the ID).
    void InitEvent(void* Event) const override;
    // Also removes notes still held by a recording and notes at negative times.
    void Clean() override;
    // DeleteEventsFromTo and its Clean in one pass.
    void DeleteNotesFromTo(int32_t StartID, int32_t EndID, int32_t StartTime, int32_t EndTime);
    // The notes Drop(Note) picks and those Clean removes, in one pass.
    template <class F> void DeleteNotesWhere(F Drop);
    // Flag 1: source groups get fresh group numbers of this channel.
    void MergeWith(const TRecChannel* Source, int32_t Flags) override;
    // Flag 2 also: the walk starts at the source's first note and cuts notes to end by SourceEndTime.
    void MergeWith(int32_t StartTime, const TRecChannel* Source, int32_t SourceStartTime, int32_t SourceEndTime,
                   int32_t Flags) override;

    int32_t AddNoteEvent(int32_t SetTime, int32_t SetID, int32_t SetLength, int32_t SetNoteNum, int32_t SetPitch,
                         uint32_t SetLevels);
    // A log's note goes behind the notes of its time, where closing it finds it at once; only a
    // time earlier than the last note's is inserted in order.
    int32_t AppendNoteEvent(int32_t SetTime, int32_t SetID, int32_t SetLength, int32_t SetNoteNum, int32_t SetPitch,
                            uint32_t SetLevels);
    // The note AddNoteEvent adds to a channel of notes.
    static TNoteEvent MakeNote(int32_t SetTime, int32_t SetID, int32_t SetLength, int32_t SetNoteNum, int32_t SetPitch,
                               uint32_t SetLevels);
    // Puts the notes where InsertTimedEvent would put them one after the other, moving the later
    // notes once. For channels of notes, not playlist items.
    void InsertTimedNotes(const std::vector<TNoteEvent>& Notes);
    int32_t MoveNoteEvent(int32_t Position, int32_t SetTime) { return MoveEvents(Position, SetTime, 1); }
    void DeleteNoteEvent(int32_t Position, bool CheckGroup);
    // Closes the last held note of SetChan with that ID and note (any note for 0x7FFFFFFF).
    void EndNoteEvent(int32_t SetTime, int32_t SetID, int32_t SetChan, int32_t SetNoteNum, uint8_t SetRelVelocity,
                      int32_t SetMinLength);
    int32_t AppendEvent(const void* Event);
    int32_t IntersectEvent(const TNoteEvent& Event, int32_t StartID, int32_t EndID) const;
    void LevelLineFromTo(int32_t X1, int32_t X2, int32_t XGap, int32_t EventID, int32_t LevelIndex, int32_t X1Value,
                         int32_t X2Value, uint8_t SelFlags);
    // Marks notes that start before SetTime; with Truncate only those that also end by then, the
    // others start at SetTime. The caller cleans.
    void TrimBefore(int32_t SetTime, bool Truncate);

    void SelAll(int32_t StartID, int32_t EndID);
    void DeselAll();
    void ClearNF_Special();
    void InvertSel(int32_t StartID, int32_t EndID);
    void SelByColor(int32_t StartID, int32_t EndID, uint8_t SetColor);
    void SelByEdge(int32_t StartID, int32_t EndID, int32_t SetTime, int32_t SetNoteNum);
    void SelByGroup(uint16_t SetGroupNum);
    void CountSelected();
    int32_t GetSelectionFlags();

    uint16_t FindUniqueGroupNum() const;
    int32_t RemapGroupNums(int32_t Start);

    void CopySelected(int32_t StartID, int32_t EndID, TNoteRecChannel* RecChan, bool Cut);
    virtual std::unique_ptr<TNoteRecChannel> CreateTemp() const;
    // The duplicates lie unselected in new groups at the places of the originals.
    void CloneSelected(int32_t StartID, int32_t EndID);
    int32_t OverlappingItems(const TNoteRecChannel* SourceRecChannel) const;
    int32_t ScanSelectedEvents(TEventFilterProc FilterProc, bool AllowAll);
    int32_t FilterSelectedEvents(TEventFilterProc FilterProc, bool AllowAll);

    static int32_t GetNoteNum(const TNoteEvent& Event) { return Event.NoteNum; }
    static void SetNoteNum(TNoteEvent& Event, int32_t SetNoteNum) { Event.NoteNum = int16_t(SetNoteNum); }

    int32_t SelCount = 0;

protected:
    using TBrivoRecChannel::TBrivoRecChannel;

private:
    // A record of this channel with the note's fields, the rest at the defaults.
    void FillNote(void* Rec, int32_t SetTime, int32_t SetID, int32_t SetLength, int32_t SetNoteNum, int32_t SetPitch,
                  uint32_t SetLevels) const;
    template <class F> void ForEachNoteInRange(int32_t StartID, int32_t EndID, F Each);
    // Inserts a merged note, giving its source group a fresh number of this channel when asked.
    void InsertMerged(TNoteEvent& Rec, bool FreshGroups, std::unordered_map<uint16_t, uint16_t>& GroupMap);
};

// Deleted notes, notes still held by a recording and notes at negative times.
inline bool CleanRemoves(const TNoteEvent& E)
{
    return E.ID == DeletedEventID || E.Length > HeldNoteLength - 1 || E.Time < 0;
}

template <class F> void TNoteRecChannel::DeleteNotesWhere(F Drop)
{
    RemoveWhere([&Drop](const void* P) {
        const TNoteEvent& E = *static_cast<const TNoteEvent*>(P);
        return Drop(E) || CleanRemoves(E);
    });
}

class TPLRecChannel : public TNoteRecChannel {
public:
    TPLRecChannel() : TNoteRecChannel(sizeof(TPLEvent)) {}

    TPLEvent& PLEvent(int32_t Index) const { return *static_cast<TPLEvent*>(GetEventAtPos(Index)); }

    void InitEvent(void* Event) const override;
    std::unique_ptr<TNoteRecChannel> CreateTemp() const override;
};
