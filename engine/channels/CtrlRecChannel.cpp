/*
 * Stores controller events in time order, edits them at a write cursor and thins them afterwards.
 * Single writes end in AddEventAtTime, which appends, reuses a slot on the same tick or inserts.
 * Lines and splines first have InsertEventsFromTo prepare the range, then go through the fill
 * methods, which call AddEventAtTime for each tick. InterpolateEvents ends with Clean, which
 * compacts the array in place and moves ReadPos along with the events that survive. In float mode
 * the same 32-bit Value field holds the bits of a float.
 */
#include "engine/channels/CtrlRecChannel.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/Rounding.h"

namespace {

constexpr double FixedOne = 1048576.0; // 2^20: float values carried as integers

// What thinning keeps of each id: its last event written.
struct TKeptID {
    // Pos is the index of that event in the compacted array, so a later value for the same tick
    // can still be patched in.
    int32_t ID, Time, Value, Pos;
};

// Most channels automate a handful of ids: a linear search beats hashing every event. Past
// ManyIDs the index takes over.
class TKeptIDs {
public:
    // The entry of Fresh's id, added as Fresh when the id is new.
    [[gnu::noinline]] size_t Find(const TKeptID& Fresh, bool& New)
    {
        // Returns an index and not a reference, because the vector may move its entries when it
        // grows.
        New = false;
        if (FIndex.empty()) {
            for (size_t K = 0; K < FKept.size(); ++K)
                if (FKept[K].ID == Fresh.ID)
                    return K;
        } else if (const auto It = FIndex.find(Fresh.ID); It != FIndex.end()) {
            return It->second;
        }
        New = true;
        FKept.push_back(Fresh);
        // The 17th id finds the index empty and enters all 17 entries at once; after that only the
        // newest entry is added. The index must never miss an entry, since once it is filled the
        // linear search is no longer used.
        if (FKept.size() > ManyIDs)
            for (size_t M = FIndex.empty() ? 0 : FKept.size() - 1; M < FKept.size(); ++M)
                FIndex.emplace(FKept[M].ID, M);
        return FKept.size() - 1;
    }
    TKeptID& operator[](size_t K) { return FKept[K]; }

private:
    static constexpr size_t ManyIDs = 16;
    std::vector<TKeptID> FKept;
    std::unordered_map<int32_t, size_t> FIndex;
};

} // namespace

void TCtrlRecChannel::InitEvent(void* Event) const { *static_cast<TRecEvent*>(Event) = TRecEvent{0, 0, 0}; }

int32_t TCtrlRecChannel::InsertTimedEvent(const void* Event)
{
    // The value is the third 32-bit field, at byte 8. Copying it with memcpy needs no alignment of
    // the incoming record.
    int32_t Value;
    std::memcpy(&Value, static_cast<const uint8_t*>(Event) + 8, 4);
    return AddEventAtTime(RecordTime(Event), RecordID(Event), Value);
}

int32_t TCtrlRecChannel::AddEventAtTime(int32_t SetTime, int32_t SetID, int32_t SetValue)
{
    // Recording mostly moves forward in time, so a write past the last event skips the search.
    // WritePos is left at the end, one past the position returned.
    if (IsAfterLast(SetTime)) {
        GrowCount(1);
        WritePos = Count();
        Event(WritePos - 1) = {SetTime, SetID, SetValue};
        return WritePos - 1;
    }
    MovePosToTime(WritePos, SetTime);
    for (; WritePos < Count() && Event(WritePos).Time == SetTime; ++WritePos) {
        TRecEvent& E = Event(WritePos);
        // A slot marked DeletedEventID on this tick is taken over without moving any event.
        // WritePos stays on the slot written, whereas the insertion below steps past it.
        if (E.ID == SetID || E.ID == DeletedEventID) {
            E.ID = SetID;
            E.Value = SetValue;
            return WritePos;
        }
    }
    InsertEvents(WritePos, 1);
    Event(WritePos) = {SetTime, SetID, SetValue};
    return WritePos++;
}

void TCtrlRecChannel::Clean()
{
    if (!CanClean) {
        TRecChannel::Clean();
        return;
    }
    // One pass keeps the events in place. The two ids met last are held in locals: most events
    // repeat one of them (a knob, or two knobs moved together).
    TKeptIDs Kept;
    // Marks a local that has no entry in Kept yet, so the write-back below skips it. Both locals
    // start with DeletedEventID, which no event reaching the comparison can have.
    constexpr size_t NoEntry = SIZE_MAX;
    TKeptID Cur{DeletedEventID, 0, 0, 0}, Alt = Cur;
    size_t CurEntry = NoEntry, AltEntry = NoEntry;
    // Locals: stores through the events could alias the channel's fields.
    const int32_t N = Count(), OldReadPos = ReadPos, ReadFrom = std::clamp(OldReadPos, 0, N);
    TRecEvent* const Events = N > 0 ? &Event(0) : nullptr;
    int32_t Written = 0, KeptBeforeRead = 0;
    for (int32_t I = 0; I < N; ++I) {
        if (I == ReadFrom)
            KeptBeforeRead = Written;
        // A copy is needed because the compacted events are written into the same array. Written
        // never exceeds I, so no unread event is overwritten. For one id, the events (tick 0, 10),
        // (0, 20), (4, 20), (8, 30) end as (0, 20), (8, 30).
        const TRecEvent E = Events[I];
        if (E.ID == DeletedEventID)
            continue;
        const int32_t Time = std::max(E.Time, 0);
        if (E.ID != Cur.ID) {
            // After the swap Cur is the id met before the last one. If that matches too, two
            // alternating ids never reach the search in Kept.
            std::swap(Cur, Alt);
            std::swap(CurEntry, AltEntry);
            if (E.ID != Cur.ID) {
                // The local copy is newer than its entry, so it is written back before Cur is
                // reused. Without this, the id would later be compared with an outdated time,
                // value and position.
                if (CurEntry != NoEntry)
                    Kept[CurEntry] = Cur;
                bool New;
                CurEntry = Kept.Find({E.ID, Time, E.Value, Written}, New);
                Cur = Kept[CurEntry];
                if (New) {
                    Events[Written++] = {Time, E.ID, E.Value};
                    continue;
                }
            }
        }
        if (Time <= Cur.Time) {
            // The last value written at a tick survives, at the place of the first.
            Events[Cur.Pos].Value = Cur.Value = E.Value;
        } else if (E.Value != Cur.Value) {
            // Only a changed value on a later tick makes a new event; an equal one is dropped, as
            // the id already holds that value.
            Cur = {E.ID, Time, E.Value, Written};
            Events[Written++] = {Time, E.ID, E.Value};
        }
    }
    // The loop never reaches I == N, so a read position at or past the end gets its count here.
    if (ReadFrom == N)
        KeptBeforeRead = Written;
    if (Written < N)
        DeleteEvents(Written, N - Written);
    // Moves the read position back by the number of events dropped before it. With ReadPos 6 and
    // four survivors among the first six events, it becomes 6 - (6 - 4) = 4, the same next event
    // as before.
    ReadPos = std::min(OldReadPos - (ReadFrom - KeptBeforeRead), Count());
}

void TCtrlRecChannel::FillLine(int32_t From, int32_t X1, int32_t X2, int32_t EventID, int32_t X1Value,
                               int32_t X2Value)
{
    // A span of at least 1 avoids a division by zero when both ends share a tick. From 0 to 100
    // over ticks 0..4, tick 1 gets 0 + 1 * 100 / 4 = 25.
    const int64_t Span = std::max<int64_t>(int64_t(X2) - X1, 1);
    // A 64-bit counter lets the loop end even when X2 is the largest 32-bit tick.
    for (int64_t T = From; T <= X2; ++T)
        AddEventAtTime(int32_t(T), EventID,
                       int32_t(X1Value + MulDiv64(T - X1, int64_t(X2Value) - X1Value, Span)));
}

void TCtrlRecChannel::FillFloatLine(int32_t From, int32_t X1, int32_t X2, int32_t EventID, float X1Value,
                                    float X2Value)
{
    const double Span = std::max<int64_t>(int64_t(X2) - X1, 1);
    const double Step = (double(X2Value) - X1Value) / Span;
    for (int64_t T = From; T <= X2; ++T) {
        float V = float(X1Value + Step * double(T - X1));
        // Rounding may carry the sum slightly past the end value, so it is held there in the
        // direction of the slope.
        if ((Step >= 0 && V > X2Value) || (Step < 0 && V < X2Value))
            V = X2Value;
        AddEventAtTime(int32_t(T), EventID, std::bit_cast<int32_t>(V));
    }
}

void TCtrlRecChannel::LineFromTo(int32_t X1, int32_t X2, int32_t EventID, int32_t X1Value, int32_t X2Value,
                                 bool Float)
{
    if (X1 >= X2) {
        std::swap(X1, X2);
        std::swap(X1Value, X2Value);
    }
    if (X2 < 0)
        return;
    // Only ticks from 0 are written, but the slope still runs from the real X1. A line from tick
    // -4, value 0, to tick 4, value 80, therefore starts at tick 0 with 40.
    const int32_t From = std::max(X1, 0);
    InsertEventsFromTo(EventID, From, X2);
    if (Float)
        FillFloatLine(From, X1, X2, EventID, float(X1Value / FixedOne), float(X2Value / FixedOne));
    else
        FillLine(From, X1, X2, EventID, X1Value, X2Value);
}

void TCtrlRecChannel::DrawSpline(TBSpline& Spline, int32_t N, int32_t X2, int32_t EventID, bool Float,
                                 int32_t MinVal, int32_t MaxVal, TRecEvent& LastDrawn)
{
    if (Spline.NumberOfPoints() >= 2) {
        for (int32_t K = 0; K <= N; ++K) {
            const TVertex P = Spline.Value(double(K) / N);
            // The curve is sampled by parameter and not by tick, so samples may share a tick or
            // step back. Those not beyond LastDrawn are skipped, and gaps between the others are
            // filled with straight lines.
            const int32_t X = int32_t(Clamp64(Round(P.X), INT32_MIN, X2));
            if (X <= LastDrawn.Time)
                continue;
            if (Float) {
                // A curve through its points can overshoot between them, so the height is limited
                // here and, for integers, to MinVal..MaxVal below.
                const float Y = ClampSingle(P.Y, 0, 1);
                FillFloatLine(LastDrawn.Time, LastDrawn.Time, X, EventID, LastDrawn.FloatValue(), Y);
                LastDrawn = {X, EventID, std::bit_cast<int32_t>(Y)};
            } else {
                const int32_t Y = int32_t(Clamp64(Round(P.Y), MinVal, MaxVal));
                FillLine(LastDrawn.Time, LastDrawn.Time, X, EventID, LastDrawn.Value, Y);
                LastDrawn = {X, EventID, Y};
            }
        }
    }
    // The last point opens the next batch, so the curve goes on from where this one ended.
    const TVertex Last = Spline.Point(Spline.NumberOfPoints());
    Spline.Clear();
    Spline.AddPoint(Last);
}

void TCtrlRecChannel::InterpolateEvents(int32_t X1, int32_t X2, int32_t EventID, int32_t Mode, bool Float,
                                        int32_t MinVal, int32_t MaxVal)
{
    int32_t Start = FirstEventAtOrAfter(X1);
    while (Start < Count() && Event(Start).ID != EventID)
        ++Start;
    if (Start == Count()) {
        Clean();
        return;
    }
    X2 = std::min(X2, Event(Count() - 1).Time);
    // The points are copied out before InsertEventsFromTo changes the array they are read from.
    std::vector<TRecEvent> Points;
    for (int32_t I = Start; I < Count() && Event(I).Time <= X2; ++I)
        if (Event(I).ID == EventID)
            Points.push_back(Event(I));
    InsertEventsFromTo(EventID, X1, X2);

    if (Mode == 0) {
        for (size_t I = 1; I < Points.size(); ++I) {
            const TRecEvent &A = Points[I - 1], &B = Points[I];
            // Points on the same or neighbouring ticks have no tick between them to fill.
            if (int64_t(B.Time) < int64_t(A.Time) + 2)
                continue;
            if (Float)
                FillFloatLine(A.Time, A.Time, B.Time, EventID, A.FloatValue(), B.FloatValue());
            else
                FillLine(A.Time, A.Time, B.Time, EventID, A.Value, B.Value);
        }
    } else if (!Points.empty()) {
        // Samples per batch: a range of 96 ticks gives N = 48. The minimum of 1 keeps K / N
        // defined for very short ranges.
        const int32_t N = std::max<int32_t>(int32_t((int64_t(X2) - X1) / 2), 1);
        TBSpline Spline;
        Spline.SetInterpolated(true);
        TRecEvent LastDrawn = Points.front();
        for (size_t I = 0; I < Points.size(); ++I) {
            const TRecEvent& P = Points[I];
            Spline.AddPoint({float(P.Time), Float ? P.FloatValue() : float(P.Value)});
            // Draws after every 100 points; the call after the loop draws the remainder, if there
            // is one.
            if (I % 100 == 99)
                DrawSpline(Spline, N, X2, EventID, Float, MinVal, MaxVal, LastDrawn);
        }
        if (Points.size() % 100 != 0)
            DrawSpline(Spline, N, X2, EventID, Float, MinVal, MaxVal, LastDrawn);
    }
    Clean();
}

namespace {
// A stored float may be anything: NaN counts as the bottom of the range, the rest is held in it.
double NormalisedFileValue(float V) { return std::isnan(V) ? 0.0 : std::clamp(double(V), 0.0, 1.0); }
}

void TCtrlRecChannel::IntToFloat(int32_t MinVal, int32_t MaxVal, bool Float)
{
    // Widened before subtracting, so extreme limits can't overflow. With limits 0 and 12800, 6400
    // becomes 0.5 and 0.5 becomes 6400 again. An empty range gives 0.0 rather than a division by
    // zero.
    const double Range = double(int64_t(MaxVal) - MinVal);
    for (int32_t I = 0; I < Count(); ++I) {
        TRecEvent& E = Event(I);
        if (Float)
            E.SetFloatValue(Range == 0 ? 0.0f : float(double(int64_t(E.Value) - MinVal) / Range));
        else
            E.Value = int32_t(MinVal + Round(NormalisedFileValue(E.FloatValue()) * Range));
    }
}
