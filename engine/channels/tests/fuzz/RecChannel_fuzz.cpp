// Raw records from a project file read into a controller, note or playlist channel, then an edit
// script from the same input. Every position and the read position must stay inside the array.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/NoteRecChannel.h"

namespace {

// A cursor over the fuzzer's bytes, which it does not own. Reads past the end give zeros, so an
// operation may ask for as many values as it likes without checking what is left.
struct TInput {
    const uint8_t* P;
    size_t Left;
    bool Empty() const { return Left == 0; }
    uint8_t U8() { return Left ? (--Left, *P++) : 0; }
    int32_t I32()
    {
        // The lowest byte comes first: 01 02 00 00 gives 513. The value is gathered unsigned
        // because the fourth byte reaches the sign bit.
        uint32_t V = 0;
        for (int I = 0; I < 4; ++I)
            V |= uint32_t(U8()) << (8 * I);
        return int32_t(V);
    }
    // Small times keep events together so that equal ticks are common.
    int32_t Time() { return (U8() & 0x80) ? I32() : int32_t(U8()) - 16; }
    // 0 to 255, so an end computed as start plus width never lies before the start.
    int32_t Width() { return U8(); }
    // IDs are mostly wanted from 0 to 3 so that events share them; a first byte with its top bit
    // set asks for a full-range ID instead.
    int32_t ID() { return (U8() & 0x80) ? I32() : U8() & 3; }
};

// Takes sums made in 64 bits back to 32 without wrapping: INT32_MAX plus a width of 255 stays
// INT32_MAX.
int32_t Clamp32(int64_t V) { return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); }

// Runs after every operation. A read position equal to Count is valid: it stands just past the
// last record.
void CheckPositions(const TRecChannel& C)
{
    if (C.Count() < 0 || C.Count() > C.Capacity() || C.ReadPos < 0 || C.ReadPos > C.Count())
        std::abort();
}

// Equal times pass; only a step back in time aborts. It is called after the first read and after
// Sort, not after the other edits.
void CheckOrder(const TRecChannel& C)
{
    for (int32_t I = 1; I < C.Count(); ++I)
        if (RecordTime(C.GetEventAtPos(I)) < RecordTime(C.GetEventAtPos(I - 1)))
            std::abort();
}

// Runs one operation that every channel kind shares. Op arrives below 128 and is reduced modulo
// 14, so adding a case changes what existing inputs do.
void RunCommon(TRecChannel& C, TInput& In, uint8_t Op)
{
    const int32_t N = C.Count();
    switch (Op % 14) {
    case 0: {
        // InitEvent runs first, then input bytes replace the whole record, so fields may hold any
        // value. The time is set last so that it comes from Time() and often collides with others.
        // EventSize must not exceed the 32 bytes here.
        alignas(8) uint8_t Rec[32] = {};
        C.InitEvent(Rec);
        for (int32_t I = 0; I < C.EventSize(); ++I)
            Rec[I] = In.U8();
        SetRecordTime(Rec, In.Time());
        C.InsertTimedEvent(Rec);
        break;
    }
    case 1: C.AddEvent(In.Time(), In.ID(), In.I32()); break;
    case 2:
        if (N > 0) {
            // P is a valid index and the count runs from 1 to N - P, so the range ends inside the
            // array: with N = 5 and P = 3 the count is 1 or 2.
            const int32_t P = In.U8() % N;
            C.DeleteEvents(P, 1 + In.U8() % (N - P));
        }
        break;
    case 3:
        if (N > 0) {
            const int32_t P = In.U8() % N;
            C.MoveEvents(P, In.Time(), 1 + In.U8() % (N - P));
        }
        break;
    case 4: {
        const int32_t ID = In.ID(), T = In.Time();
        C.InsertEventsFromTo(ID, T, Clamp32(int64_t(T) + In.Width()));
        break;
    }
    case 5: {
        // Locals fix the order in which the bytes are taken, since the arguments of one call may
        // be evaluated in any order. T2 may come before T1.
        const int32_t ID1 = In.ID(), ID2 = In.ID(), T1 = In.Time(), T2 = In.Time();
        C.DeleteEventsFromTo(ID1, ID2, T1, T2);
        break;
    }
    case 6: C.Clean(); break;
    case 7:
        C.Sort();
        CheckOrder(C);
        break;
    case 8:
        C.SetReadTime(In.Time());
        // Takes events until none is due. The events themselves are not looked at; the read
        // position they leave behind is checked after the operation.
        while (C.TakeReadEvent()) {
        }
        break;
    case 9:
        // Merging a channel with itself can double it, so a few input bytes could otherwise grow
        // it without bound. No merge starts from 4096 records or more.
        if (N < 4096) {
            const int32_t At = In.Time(), S1 = In.Time(), S2 = In.Time();
            if (In.U8() & 1)
                C.MergeWith(&C, In.U8());
            else
                C.MergeWith(At, &C, S1, S2, In.U8());
        }
        break;
    // The limit is a whole number of records, from 0 to 255 of them, multiplied by the record
    // size.
    case 10: C.LimitBufferSize(In.U8() * C.EventSize(), In.U8()); break;
    case 11: {
        const uint8_t K = In.U8();
        if (K % 3 == 0)
            C.OffsetTime(In.Time());
        else if (K % 3 == 1)
            C.StartAtZero();
        else {
            const int32_t ID1 = In.ID(), ID2 = In.ID(), T = In.Time();
            C.OffsetTimeFrom(ID1, ID2, T, In.Time());
        }
        break;
    }
    case 12:
        if (In.U8() & 1)
            C.OffsetChanID(In.I32());
        else
            C.ChangeChanID(In.I32());
        break;
    // Source and destination are the same object, so the copy must cope with reading from itself.
    case 13: C.ReadFrom(&C); break;
    }
}

void RunCtrl(TCtrlRecChannel& C, TInput& In, uint8_t Op)
{
    switch (Op % 4) {
    case 0: {
        const int32_t X1 = In.Time(), ID = In.ID(), V1 = In.I32(), V2 = In.I32();
        // The line may run in either direction: from X1 = 100 a width of 20 ends at 120 or at 80.
        const int32_t X2 = Clamp32(int64_t(X1) + (In.U8() & 1 ? 1 : -1) * In.Width());
        C.LineFromTo(X1, X2, ID, V1, V2, In.U8() & 1);
        break;
    }
    case 1: {
        const int32_t X1 = In.Time(), ID = In.ID(), Mode = In.U8() & 1, Min = In.I32(), Max = In.I32();
        // The end never precedes X1, and the two raw limits are put in order, so the smaller is
        // always passed as the minimum.
        C.InterpolateEvents(X1, Clamp32(int64_t(X1) + In.Width()), ID, Mode, In.U8() & 1, std::min(Min, Max),
                            std::max(Min, Max));
        break;
    }
    case 2: {
        // Unlike the limits for InterpolateEvents, these are passed as read, so a reversed or
        // empty range also gets through.
        const int32_t Min = In.I32(), Max = In.I32();
        C.IntToFloat(Min, Max, In.U8() & 1);
        break;
    }
    case 3: C.CanClean = In.U8() & 1; break;
    }
}

// Serves both the note and the playlist channel. Op arrives as 128 or more, so the case is not
// simply its low bits: 128 % 11 starts at case 7.
void RunNotes(TNoteRecChannel& C, TInput& In, uint8_t Op)
{
    const int32_t N = C.Count();
    switch (Op % 11) {
    case 0: {
        const int32_t T = In.Time(), ID = In.ID(), Chan = In.U8() & 3, Note = In.I32();
        C.EndNoteEvent(T, ID, Chan, Note, In.U8(), In.I32());
        break;
    }
    case 1: {
        const int32_t X1 = In.Time(), X2 = In.Time(), Gap = In.Width(), ID = In.ID(), Level = In.U8() & 7,
                      V1 = In.I32(), V2 = In.I32();
        C.LevelLineFromTo(X1, X2, Gap, ID, Level, V1, V2, In.U8() & 0x80);
        break;
    }
    case 2: {
        const int32_t T = In.Time();
        C.TrimBefore(T, In.U8() & 1);
        break;
    }
    case 3: {
        const uint8_t K = In.U8();
        const int32_t ID1 = In.ID(), ID2 = In.ID();
        switch (K % 7) {
        case 0: C.SelAll(ID1, ID2); break;
        case 1: C.InvertSel(ID1, ID2); break;
        case 2: C.SelByColor(ID1, ID2, In.U8() & 15); break;
        case 3: {
            const int32_t T = In.Time();
            C.SelByEdge(ID1, ID2, T, In.I32());
            break;
        }
        case 4: C.SelByGroup(uint16_t(In.U8() & 3)); break;
        case 5: C.DeselAll(); break;
        case 6: C.ClearNF_Special(); break;
        }
        break;
    }
    case 4: C.RemapGroupNums(In.I32()); break;
    case 5:
        // Cloning can double the channel when everything is selected, hence the same cap as for
        // merging.
        if (N < 4096) {
            const int32_t ID1 = In.ID();
            C.CloneSelected(ID1, In.ID());
        }
        break;
    case 6: {
        // Temp belongs to this case and is freed at its end, so C must not depend on it after the
        // swap.
        const std::unique_ptr<TNoteRecChannel> Temp = C.CreateTemp();
        const int32_t ID1 = In.ID(), ID2 = In.ID();
        C.CopySelected(ID1, ID2, Temp.get(), In.U8() & 1);
        C.OverlappingItems(Temp.get());
        if (In.U8() & 1)
            C.SwapWith(Temp.get());
        break;
    }
    case 7: {
        const int32_t ID1 = In.ID(), ID2 = In.ID();
        // The filter's ranges are set through free functions, not on the channel. Both are set
        // before each use so that nothing carries over from an earlier input.
        SetEventFilterIDRange(ID1, ID2);
        ResetEventFilterTimeRange();
        C.FilterSelectedEvents(StandardEventFilterA, In.U8() & 1);
        break;
    }
    case 8:
        if (N > 0)
            C.DeleteNoteEvent(In.U8() % N, In.U8() & 1);
        break;
    case 9:
        if (N > 0) {
            // E is a copy, so it stays unchanged whatever IntersectEvent does to the array it came
            // from.
            const TNoteEvent E = C.Note(In.U8() % N);
            const int32_t ID1 = In.ID();
            C.IntersectEvent(E, ID1, In.ID());
        }
        break;
    case 10: {
        const int32_t T = In.Time(), ID = In.ID(), Len = In.I32(), Note = In.I32(), Pitch = In.I32();
        C.AddNoteEvent(T, ID, Len, Note, Pitch, uint32_t(In.I32()));
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TInput In{Data, Size};
    const uint8_t Kind = In.U8() % 3;
    std::unique_ptr<TRecChannel> C;
    if (Kind == 0)
        C = std::make_unique<TCtrlRecChannel>();
    else if (Kind == 1)
        C = std::make_unique<TNoteRecChannel>();
    else
        C = std::make_unique<TPLRecChannel>();

    // Two bytes give a length of up to 65535, capped at what is left. std::min takes In.Left by
    // reference and compares it inside the call, after both length bytes have been consumed, so
    // the cap is already the reduced one.
    const size_t RawSize = std::min<size_t>(In.U8() | size_t(In.U8()) << 8, In.Left);
    C->ReadFrom(In.P, int64_t(RawSize));
    In.P += RawSize;
    In.Left -= RawSize;
    // The raw records may hold times in any order, so reading them has to leave the array sorted.
    CheckOrder(*C);

    // Each round takes at least the operation's byte, so the loop ends. An operation that runs out
    // of bytes half way finishes with zeros.
    while (!In.Empty()) {
        const uint8_t Op = In.U8();
        if (Op < 128)
            RunCommon(*C, In, Op);
        else if (Kind == 0)
            RunCtrl(static_cast<TCtrlRecChannel&>(*C), In, Op);
        else
            RunNotes(static_cast<TNoteRecChannel&>(*C), In, Op);
        CheckPositions(*C);
    }
    return 0;
}
