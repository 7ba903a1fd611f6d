/*
 * Keeps a channel's notes as an array in time order and does the editing on it: insertion,
 * recording ends, selection, groups, merging and copying. Several edits only mark notes by setting
 * DeletedEventID, and a clean afterwards removes them, so positions hold still during the loop.
 * Selection lives in the notes' flags, with SelCount as a count of them. Copies go through a
 * buffer of the largest record size, which lets the playlist channel reuse the code with its own
 * records by overriding InitEvent and CreateTemp.
 */
#include "engine/channels/NoteRecChannel.h"

#include <algorithm>
#include <bitset>

#include "Units/base/AllTools_Arith.h"

namespace {

// Flag bits of MergeWith: the first renumbers the source's groups to ones unused here, the second
// also takes notes that began before the source range and cuts those that outlast it.
constexpr int32_t MergeFreshGroups = 1;
constexpr int32_t MergeWholeSource = 2;

bool Overlap(const TNoteEvent& A, const TNoteEvent& B)
{
    // Notes that merely touch do not overlap: one ending at 48 and one starting at 48 are apart.
    return A.Time < B.GetEndTime() && B.Time < A.GetEndTime();
}

// Leaves Time and ID alone; the callers set them.
void SetNoteDefaults(TNoteEvent& E)
{
    E.Length = 0;
    E.NoteNum = 0;
    E.GroupNum = 0;
    E.PitchOfs = DefaultPitchOfs;
    E.Reserved = 0;
    E.Release = DefaultRelease;
    E.SpecialFlags = 0;
    E.Levels.SetWord(DefaultNoteLevels);
}

void SetNoteFields(TNoteEvent& E, int32_t SetLength, int32_t SetNoteNum, int32_t SetPitch, uint32_t SetLevels)
{
    E.Length = SetLength;
    E.NoteNum = int16_t(SetNoteNum);
    E.SetPitch(SetPitch);
    E.Levels.SetWord(SetLevels);
}

} // namespace

void InitPLEventClipBounds(TPLEvent& E)
{
    // The ID decides which pair of bounds is set, so it must be in the event before this call.
    if (E.ID <= 0x0FFFFFFF) {
        E.SetSampleStart(-1.0f);
        E.SetSampleEnd(-1.0f);
    } else {
        E.ClipStart = E.ClipEnd = -1;
    }
}

// Takes the two IDs in either order, both included. Each may change a note in place but must not
// insert or delete any.
template <class F> void TNoteRecChannel::ForEachNoteInRange(int32_t StartID, int32_t EndID, F Each)
{
    const int32_t Lo = std::min(StartID, EndID), Hi = std::max(StartID, EndID);
    for (int32_t I = 0; I < Count(); ++I)
        if (Lo <= Note(I).ID && Note(I).ID <= Hi)
            Each(Note(I));
}

void TNoteRecChannel::InitEvent(void* Event) const { SetNoteDefaults(*static_cast<TNoteEvent*>(Event)); }

int32_t TNoteRecChannel::GetEventsLength() const
{
    int64_t Length = 0;
    // The last note to start need not be the last to end, so all are looked at; an empty channel
    // gives 0.
    for (int32_t I = 0; I < Count(); ++I)
        Length = std::max(Length, Note(I).GetEndTime());
    return int32_t(std::min<int64_t>(Length, INT32_MAX));
}

// Returns the position of the new note and leaves WritePos just behind it, so a run of rising
// times needs little searching. Event must hold a full record of EventSize bytes.
int32_t TNoteRecChannel::InsertTimedEvent(const void* Event)
{
    if (IsAfterLast(RecordTime(Event))) {
        GrowCount(1);
        WritePos = Count() - 1;
    } else {
        MovePosToTime(WritePos, RecordTime(Event));
        InsertEvents(WritePos, 1);
    }
    std::memcpy(GetEventAtPos(WritePos), Event, size_t(EventSize()));
    return WritePos++;
}

// Does not look at the time: the caller must know that the note belongs at the end.
int32_t TNoteRecChannel::AppendEvent(const void* Event)
{
    AddEvents(1);
    std::memcpy(GetEventAtPos(Count() - 1), Event, size_t(EventSize()));
    return Count() - 1;
}

void TNoteRecChannel::Clean()
{
    // CleanRemoves reaches further than the deleted mark. Edits that must spare notes still being
    // recorded call TRecChannel::Clean instead.
    RemoveWhere([](const void* P) { return CleanRemoves(*static_cast<const TNoteEvent*>(P)); });
}

void TNoteRecChannel::DeleteNotesFromTo(int32_t StartID, int32_t EndID, int32_t StartTime, int32_t EndTime)
{
    const int32_t FirstID = std::min(StartID, EndID), LastID = std::max(StartID, EndID);
    DeleteNotesWhere([=](const TNoteEvent& E) {
        // Both times are included. The IDs may come in either order, but a StartTime after EndTime
        // deletes nothing.
        return StartTime <= E.Time && E.Time <= EndTime && FirstID <= E.ID && E.ID <= LastID;
    });
}

void TNoteRecChannel::FillNote(void* Rec, int32_t SetTime, int32_t SetID, int32_t SetLength, int32_t SetNoteNum,
                               int32_t SetPitch, uint32_t SetLevels) const
{
    TNoteEvent& E = *static_cast<TNoteEvent*>(Rec);
    // Set before InitEvent, because the playlist channel picks its clip bounds by the ID.
    E.Time = SetTime;
    E.ID = SetID;
    InitEvent(Rec);
    SetNoteFields(E, SetLength, SetNoteNum, SetPitch, SetLevels);
}

int32_t TNoteRecChannel::AddNoteEvent(int32_t SetTime, int32_t SetID, int32_t SetLength, int32_t SetNoteNum,
                                      int32_t SetPitch, uint32_t SetLevels)
{
    // Sized for the largest record and zeroed, so that fields not filled in are copied as zero.
    alignas(8) uint8_t Rec[MaxEventSize] = {};
    FillNote(Rec, SetTime, SetID, SetLength, SetNoteNum, SetPitch, SetLevels);
    return InsertTimedEvent(Rec);
}

int32_t TNoteRecChannel::AppendNoteEvent(int32_t SetTime, int32_t SetID, int32_t SetLength, int32_t SetNoteNum,
                                         int32_t SetPitch, uint32_t SetLevels)
{
    alignas(8) uint8_t Rec[MaxEventSize] = {};
    FillNote(Rec, SetTime, SetID, SetLength, SetNoteNum, SetPitch, SetLevels);
    // A note at the time of the last one goes behind it; AddNoteEvent would put it ahead.
    return Count() > 0 && Note(Count() - 1).Time > SetTime ? InsertTimedEvent(Rec) : AppendEvent(Rec);
}

TNoteEvent TNoteRecChannel::MakeNote(int32_t SetTime, int32_t SetID, int32_t SetLength, int32_t SetNoteNum,
                                     int32_t SetPitch, uint32_t SetLevels)
{
    TNoteEvent E{};
    E.Time = SetTime;
    E.ID = SetID;
    SetNoteDefaults(E);
    SetNoteFields(E, SetLength, SetNoteNum, SetPitch, SetLevels);
    return E;
}

// Gives the order that inserting the notes one by one would give, but moves each run of old notes
// once. The records must be exactly TNoteEvent, since they are moved by that size.
void TNoteRecChannel::InsertTimedNotes(const std::vector<TNoteEvent>& Notes)
{
    // Each note goes ahead of the notes of its time, so the one inserted last of a time comes
    // first: in time order and latest first they merge with the channel's notes, which keep
    // their order behind the new ones of the same time.
    const int32_t Old = Count(), K = int32_t(Notes.size());
    if (K == 0)
        return;
    std::vector<int32_t> Order(Notes.size()), OldBefore(Notes.size());
    for (int32_t I = 0; I < K; ++I) {
        // Filled backwards so that the stable sort leaves the later of two notes of equal time in
        // front. OldBefore is taken while the channel is still unchanged.
        Order[size_t(I)] = K - 1 - I;
        OldBefore[size_t(I)] = FirstEventAtOrAfter(Notes[size_t(I)].Time);
    }
    std::stable_sort(Order.begin(), Order.end(),
                     [&Notes](int32_t A, int32_t B) { return Notes[size_t(A)].Time < Notes[size_t(B)].Time; });
    // Where note I lands when inserted after the ones before it.
    const auto InsertedAt = [&](int32_t I) {
        int32_t Pos = OldBefore[size_t(I)];
        for (int32_t J = 0; J < I; ++J)
            Pos += Notes[size_t(J)].Time < Notes[size_t(I)].Time;
        return Pos;
    };
    // The read position moves as it would with each insertion (from 0 no insertion moves it);
    // the write position ends after the last note inserted.
    for (int32_t I = 0; ReadPos > 0 && I < K; ++I) {
        const int32_t Pos = InsertedAt(I);
        if (Pos != Old + I && Pos < ReadPos)
            ++ReadPos;
    }
    const int32_t LastPos = InsertedAt(K - 1);
    // From the last new note: the channel's notes not earlier than it move behind it, each run
    // in one move.
    GrowCount(K);
    int32_t Unplaced = Old;
    for (int32_t New = K - 1; New >= 0; --New) {
        // With the same example the new notes in order are 5, 20, 20. The last has Split 1: two
        // old notes move from 1 to 4 and it goes to 3; the next goes to 2. Then the old note at 0
        // moves to 1 and the first takes 0.
        const int32_t Split = OldBefore[size_t(Order[size_t(New)])];
        std::memmove(GetEventAtPos(Split + New + 1), GetEventAtPos(Split), size_t(Unplaced - Split) * sizeof(TNoteEvent));
        Note(Split + New) = Notes[size_t(Order[size_t(New)])];
        Unplaced = Split;
    }
    WritePos = LastPos + 1;
}

void TNoteRecChannel::DeleteNoteEvent(int32_t Position, bool CheckGroup)
{
    if (Position < 0 || Position >= Count())
        return;
    const uint16_t Group = Note(Position).GroupNum;
    // Group 0 means ungrouped, so such a note goes alone even when CheckGroup is set.
    if (!CheckGroup || Group == 0) {
        DeleteEvents(Position, 1);
        return;
    }
    // The group is removed across the whole channel, whatever the IDs of its notes.
    for (int32_t I = 0; I < Count(); ++I)
        if (Note(I).GroupNum == Group)
            Note(I).ID = DeletedEventID;
    // Only the marked notes go: notes still held by a recording stay.
    TRecChannel::Clean();
}

void TNoteRecChannel::EndNoteEvent(int32_t SetTime, int32_t SetID, int32_t SetChan, int32_t SetNoteNum,
                                   uint8_t SetRelVelocity, int32_t SetMinLength)
{
    // A note being recorded carries its input channel in its length, so a key released on one
    // channel does not end the same key held on another.
    const int32_t Held = WrapAddTime(HeldNoteLength, SetChan);
    // From the end, so the match furthest back in the array waits. One call ends one note, and no
    // match changes nothing.
    for (int32_t I = Count() - 1; I >= 0; --I) {
        TNoteEvent& E = Note(I);
        if (E.Length == Held && E.ID == SetID && (SetNoteNum == AnyNote || E.NoteNum == SetNoteNum)) {
            // A note begun at 100 and released at 103 with a minimum of 6 gets length 6.
            E.Length = int32_t(Clamp64(std::max<int64_t>(int64_t(SetTime) - E.Time, SetMinLength), INT32_MIN,
                                       INT32_MAX));
            E.Release = SetRelVelocity;
            return;
        }
    }
}

// Returns the first match or -1. StartID must not be above EndID here, as the two are not put in
// order.
int32_t TNoteRecChannel::IntersectEvent(const TNoteEvent& Event, int32_t StartID, int32_t EndID) const
{
    for (int32_t I = 0; I < Count(); ++I) {
        const TNoteEvent& E = Note(I);
        if (StartID <= E.ID && E.ID <= EndID && E.NoteNum == Event.NoteNum && Overlap(E, Event))
            return I;
    }
    return -1;
}

void TNoteRecChannel::LevelLineFromTo(int32_t X1, int32_t X2, int32_t XGap, int32_t EventID, int32_t LevelIndex,
                                      int32_t X1Value, int32_t X2Value, uint8_t SelFlags)
{
    // The values are swapped with their ends, so a line drawn right to left gives the same slope.
    if (X1 >= X2) {
        std::swap(X1, X2);
        std::swap(X1Value, X2Value);
    }
    // At least 1, so that a line without width does not divide by zero.
    const int64_t Span = std::max<int64_t>(int64_t(X2) - X1, 1);
    const int64_t From = int64_t(X1) - XGap, Until = int64_t(X2) + XGap;
    for (int32_t I = FirstEventAtOrAfter(int32_t(Clamp64(From, INT32_MIN, INT32_MAX))); I < Count(); ++I) {
        TNoteEvent& E = Note(I);
        if (E.Time > Until)
            break;
        // The low four ID bits are ignored, so EventID must have them clear and covers 16 IDs.
        // SelFlags fits the result of GetSelectionFlags: selected notes when there are some, else
        // the unselected ones.
        if (E.Time < From || (E.ID & ~0xF) != EventID || (E.SpecialFlags & NF_Selected) != SelFlags)
            continue;
        const int64_t D = std::max<int64_t>(0, int64_t(E.Time) - X1);
        // From 100 to 200 with values 20 and 120, a note at 150 gets 70. Notes within XGap outside
        // the line take the value of the nearer end.
        E.SetLevel(LevelIndex, uint8_t(X1Value + MulDiv64(std::min(Span, D), int64_t(X2Value) - X1Value, Span)));
    }
}

// Only marks or shortens notes; the caller has to clean. Marked notes keep their old times, so
// until then they can stand behind notes already moved to SetTime.
void TNoteRecChannel::TrimBefore(int32_t SetTime, bool Truncate)
{
    for (int32_t I = 0; I < Count(); ++I) {
        TNoteEvent& E = Note(I);
        if (E.Time >= SetTime)
            continue;
        const int64_t End = int64_t(E.Time) + E.Length;
        if (!Truncate) {
            E.ID = DeletedEventID;
        } else if (End <= SetTime) {
            E.ID = DeletedEventID;
            E.Length = 0;
        } else {
            // With SetTime 100, a note at 90 of length 30 becomes one at 100 of length 20; its end
            // stays where it was.
            E.Length = int32_t(End - SetTime);
            E.Time = SetTime;
        }
    }
}

void TNoteRecChannel::SelAll(int32_t StartID, int32_t EndID)
{
    // Adds to the selection; notes outside the range keep their flags.
    ForEachNoteInRange(StartID, EndID, [](TNoteEvent& E) { E.SpecialFlags |= NF_Selected; });
    CountSelected();
}

void TNoteRecChannel::DeselAll()
{
    for (int32_t I = 0; I < Count(); ++I)
        Note(I).SpecialFlags &= uint8_t(~(NF_Selected | NF_Special));
    SelCount = 0;
}

void TNoteRecChannel::ClearNF_Special()
{
    for (int32_t I = 0; I < Count(); ++I)
        Note(I).SpecialFlags &= uint8_t(~NF_Special);
}

void TNoteRecChannel::InvertSel(int32_t StartID, int32_t EndID)
{
    ForEachNoteInRange(StartID, EndID, [](TNoteEvent& E) { E.SpecialFlags ^= NF_Selected; });
}

void TNoteRecChannel::SelByColor(int32_t StartID, int32_t EndID, uint8_t SetColor)
{
    ForEachNoteInRange(StartID, EndID, [&](TNoteEvent& E) {
        if (E.Color() == SetColor)
            E.SpecialFlags |= NF_Selected;
    });
    CountSelected();
}

void TNoteRecChannel::SelByEdge(int32_t StartID, int32_t EndID, int32_t SetTime, int32_t SetNoteNum)
{
    ForEachNoteInRange(StartID, EndID, [&](TNoteEvent& E) {
        // Takes notes that start or end exactly at SetTime; AnyNote leaves the key open.
        if ((SetNoteNum == AnyNote || E.NoteNum == SetNoteNum) && (E.Time == SetTime || E.GetEndTime() == SetTime))
            E.SpecialFlags |= NF_Selected;
    });
    CountSelected();
}

// Works across all IDs. Group 0 would select the notes without a group.
void TNoteRecChannel::SelByGroup(uint16_t SetGroupNum)
{
    for (int32_t I = 0; I < Count(); ++I)
        if (Note(I).GroupNum == SetGroupNum)
            Note(I).SpecialFlags |= NF_Selected;
    CountSelected();
}

void TNoteRecChannel::CountSelected()
{
    SelCount = 0;
    for (int32_t I = 0; I < Count(); ++I)
        SelCount += Note(I).IsSelected();
}

int32_t TNoteRecChannel::GetSelectionFlags()
{
    // Flags can change without SelCount following, so it is counted afresh.
    CountSelected();
    return SelCount > 0 ? NF_Selected : 0;
}

uint16_t TNoteRecChannel::FindUniqueGroupNum() const
{
    std::bitset<0x10000> Used;
    for (int32_t I = 0; I < Count(); ++I)
        Used.set(Note(I).GroupNum);
    // Starts at 1, as 0 means no group. When 1..0xFFFE are all taken, 0xFFFF is returned even if
    // it is in use.
    for (uint32_t G = 1; G < 0xFFFF; ++G)
        if (!Used.test(G))
            return uint16_t(G);
    return 0xFFFF;
}

// Numbers the groups upwards from Start in order of first appearance and returns the next number
// to use. With Start 5, groups 9, 2, 9 become 5, 6, 5 and the result is 7. Numbers stop at 0xFFFF.
int32_t TNoteRecChannel::RemapGroupNums(int32_t Start)
{
    std::unordered_map<uint16_t, uint16_t> Map;
    for (int32_t I = 0; I < Count(); ++I) {
        TNoteEvent& E = Note(I);
        if (E.GroupNum == 0)
            continue;
        const int64_t Next = int64_t(Start) + int64_t(Map.size());
        const auto It = Map.try_emplace(E.GroupNum, uint16_t(Next >= 0x10000 ? 0xFFFF : Next)).first;
        E.GroupNum = It->second;
    }
    return int32_t(std::min<int64_t>(int64_t(Start) + int64_t(Map.size()), 0xFFFF));
}

void TNoteRecChannel::InsertMerged(TNoteEvent& Rec, bool FreshGroups, std::unordered_map<uint16_t, uint16_t>& GroupMap)
{
    if (FreshGroups && Rec.GroupNum != 0) {
        // GroupMap lives for one merge, so notes that shared a group still share the new one. The
        // record is inserted right after, which makes its number count as used in the next search.
        const auto [It, First] = GroupMap.try_emplace(Rec.GroupNum, 0);
        if (First)
            It->second = FindUniqueGroupNum();
        Rec.GroupNum = It->second;
    }
    InsertTimedEvent(&Rec);
}

void TNoteRecChannel::MergeWith(const TRecChannel* Source, int32_t Flags)
{
    if (!Source)
        return;
    alignas(8) uint8_t Rec[MaxEventSize];
    TNoteEvent& E = *reinterpret_cast<TNoteEvent*>(Rec);
    std::unordered_map<uint16_t, uint16_t> GroupMap;
    ForEachSourceEvent(Source, 0, [&](const void* Src) {
        LoadRecord(Rec, Src, Source);
        InsertMerged(E, Flags & MergeFreshGroups, GroupMap);
        return true;
    });
}

void TNoteRecChannel::MergeWith(int32_t StartTime, const TRecChannel* Source, int32_t SourceStartTime,
                                int32_t SourceEndTime, int32_t Flags)
{
    if (!Source)
        return;
    alignas(8) uint8_t Rec[MaxEventSize];
    TNoteEvent& E = *reinterpret_cast<TNoteEvent*>(Rec);
    std::unordered_map<uint16_t, uint16_t> GroupMap;
    int32_t From = 0;
    // Starts at the range, so a note that began earlier and reaches into it is left out; with
    // MergeWholeSource the scan starts at the first event instead.
    if (!(Flags & MergeWholeSource))
        Source->MovePosToTime(From, SourceStartTime);
    ForEachSourceEvent(Source, From, [&](const void* Src) {
        // The source is in time order, so nothing later can qualify and false ends the scan. A
        // start exactly at SourceEndTime still counts.
        if (RecordTime(Src) > SourceEndTime)
            return false;
        LoadRecord(Rec, Src, Source);
        const int32_t OrigLength = E.Length;
        int64_t Time = E.Time, Length = E.Length;
        // The part before the range is cut off: with a start of 100, a note at 90 of length 30
        // becomes 100 with length 20.
        if (Time < SourceStartTime) {
            Length -= SourceStartTime - Time;
            Time = SourceStartTime;
        }
        if ((Flags & MergeWholeSource) && Time + Length > SourceEndTime)
            Length = SourceEndTime - Time;
        // Drops notes that the cuts left without length, but keeps those in the range that had
        // length 0 from the start.
        if (Length > 0 || (Length == 0 && OrigLength == 0)) {
            // StartTime is an offset added to the source time, not the target of the range's
            // start: a note at 100 with StartTime 200 lands at 300.
            E.Time = WrapAddTime(int32_t(Time), StartTime);
            E.Length = int32_t(Length);
            InsertMerged(E, Flags & MergeFreshGroups, GroupMap);
        }
        return true;
    });
}

// Without a selected note in the ID range, the whole range is taken. RecChan is emptied first, so
// it must be another channel; when null, the call can still cut.
void TNoteRecChannel::CopySelected(int32_t StartID, int32_t EndID, TNoteRecChannel* RecChan, bool Cut)
{
    const auto InRange = [&](const TNoteEvent& E) { return StartID <= E.ID && E.ID <= EndID; };
    bool AnySelected = false;
    for (int32_t I = 0; I < Count() && !AnySelected; ++I)
        AnySelected = InRange(Note(I)) && Note(I).IsSelected();
    if (RecChan)
        RecChan->Clear();
    alignas(8) uint8_t Rec[MaxEventSize];
    for (int32_t I = 0; I < Count(); ++I) {
        TNoteEvent& E = Note(I);
        if (!InRange(E) || (AnySelected && !E.IsSelected()))
            continue;
        if (RecChan) {
            RecChan->LoadRecord(Rec, &E, this);
            RecChan->InsertTimedEvent(Rec);
        }
        // Marked only, so that the loop's positions stay valid; the removal follows after it.
        if (Cut)
            E.ID = DeletedEventID;
    }
    if (Cut)
        TRecChannel::Clean();
}

// Gives a channel of the same record kind, so that copies made through it keep their extra fields.
std::unique_ptr<TNoteRecChannel> TNoteRecChannel::CreateTemp() const { return std::make_unique<TNoteRecChannel>(); }

void TNoteRecChannel::CloneSelected(int32_t StartID, int32_t EndID)
{
    // The copies are gathered apart so that the channel is not scanned while it grows. They come
    // back unselected and in groups of their own, while the originals stay selected.
    const std::unique_ptr<TNoteRecChannel> Temp = CreateTemp();
    CopySelected(StartID, EndID, Temp.get(), false);
    Temp->DeselAll();
    MergeWith(Temp.get(), MergeFreshGroups);
}

int32_t TNoteRecChannel::OverlappingItems(const TNoteRecChannel* SourceRecChannel) const
{
    int32_t N = 0;
    for (int32_t I = 0; I < Count(); ++I)
        N += SourceRecChannel->IntersectEvent(Note(I), Note(I).ID, Note(I).ID) >= 0;
    // 0x7FFFFFFF tells that every note overlaps one of the same ID and key in the source; an empty
    // channel gives 0.
    return N > 0 && N == Count() ? 0x7FFFFFFF : N;
}

int32_t TNoteRecChannel::ScanSelectedEvents(TEventFilterProc FilterProc, bool AllowAll)
{
    CountSelected();
    // Must come before the calls, as FilterProc gets only the event and not its channel.
    SetFilteredRecChannel(this);
    if (SelCount > 0) {
        for (int32_t I = 0; I < Count(); ++I)
            if (Note(I).IsSelected())
                FilterProc(GetEventAtPos(I));
    } else if (AllowAll) {
        ScanEvents(FilterProc);
    }
    // Also 0 when AllowAll ran the filter over the whole channel, so 0 does not mean that nothing
    // was filtered.
    return SelCount;
}

int32_t TNoteRecChannel::FilterSelectedEvents(TEventFilterProc FilterProc, bool AllowAll)
{
    const int32_t N = ScanSelectedEvents(FilterProc, AllowAll);
    // Events marked by a run over the whole channel go too.
    if (N > 0 || AllowAll)
        Clean();
    return N;
}

void TPLRecChannel::InitEvent(void* Event) const
{
    TNoteRecChannel::InitEvent(Event);
    // Reads the event's ID, which the caller must have set already.
    InitPLEventClipBounds(*static_cast<TPLEvent*>(Event));
}

std::unique_ptr<TNoteRecChannel> TPLRecChannel::CreateTemp() const { return std::make_unique<TPLRecChannel>(); }
