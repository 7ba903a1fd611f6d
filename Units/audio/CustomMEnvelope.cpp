// Construction, copying and the point editing of multi-point curves.
#include "Units/audio/CustomMEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/vcl/Classes.h"

namespace {
// Absorbs the small errors that build up when float deltas are summed into a time.
constexpr double SameTime = 1.0 / 16777216; // 2^-24
}

TCustomMEnvelope::TCustomMEnvelope() = default;

void TCustomMEnvelope::SetCenterLevel(double Value)
{
    FCenterLevel = Value;
    Update();
}

// Stored levels include the centre, which Point_GetLevel subtracts. With a centre of 0.5 the
// default is 0.5 stored and 0 as read.
float TCustomMEnvelope::GetDefaultLevel() const { return static_cast<float>(1 - FCenterLevel); }

// Leaves one point at time 0 and no special points.
void TCustomMEnvelope::Default()
{
    Flags = 0;
    Enabled = true;
    PointNums = TMEnvPointNums{};
    Points.assign(1, TMEnvPoint{});
    Points[0].Level = GetDefaultLevel();
}

std::unique_ptr<TCustomMEnvelope> TCustomMEnvelope::NewInstance() const
{
    return std::make_unique<TCustomMEnvelope>();
}

// Sets the scale, centre, caps and limits directly, then lets Assign bring over the state that
// goes through the stream.
std::unique_ptr<TCustomMEnvelope> TCustomMEnvelope::Clone() const
{
    std::unique_ptr<TCustomMEnvelope> Copy = NewInstance();
    Copy->FTimeScale = FTimeScale;
    Copy->SetCenterLevel(FCenterLevel);
    Copy->FCaps = FCaps;
    Copy->FClipOutput = FClipOutput;
    Copy->ID = ID;
    Copy->MaxTime = MaxTime;
    Copy->TimeUnit = TimeUnit;
    Copy->Assign(*this);
    return Copy;
}

// Copies through the saved form, so it carries what WriteState stores and SaveRestoreState reads
// back. The stream must be rewound, since writing leaves it at its end.
void TCustomMEnvelope::Assign(const TCustomMEnvelope& Source)
{
    TMemoryStream Stream;
    Source.WriteState(Stream);
    Stream.SetPosition(0);
    SaveRestoreState(Stream, false);
}

void TCustomMEnvelope::SetTimeScale(double Scale, double TempoScale)
{
    const double NewScale = (Flags & ME_TempoBased) ? TempoScale : Scale;
    // The change relative to the previous scale: from 2 to 3 gives 1.5. The old FTimeScale is
    // needed here, so it is replaced afterwards, and it must not be 0.
    TimeScaleMul = NewScale / FTimeScale;
    FTimeScale = NewScale;
}

// Point 0 is the fixed start of the curve and can be neither moved nor deleted.
bool TCustomMEnvelope::Point_CanMove(int32_t Index) const { return Index >= 1 && Index < NumPoints(); }
bool TCustomMEnvelope::Point_CanDelete(int32_t Index) const { return Index >= 1 && Index < NumPoints(); }

// Takes an absolute time and stores it as a distance from the point before. With points at 0, 4
// and 8, adding one at 6 gives it delta 2 and cuts the next delta from 4 to 2, so the last stays
// at 8. Returns the new index.
int32_t TCustomMEnvelope::Point_Add(double Time, float Level, float Tension)
{
    Time = std::clamp(Time, 0.0, MaxTime);
    const int32_t N = NumPoints();
    // Never before point 0, and after a point at the same time.
    int32_t Index = N;
    double PrevTime = N > 0 ? Points[0].Delta : 0;
    for (int32_t I = 1; I < N; ++I) {
        const double T = PrevTime + Points[I].Delta;
        // The strict comparison puts the new point behind those at the same time.
        if (T > Time) {
            Index = I;
            break;
        }
        PrevTime = T;
    }
    if (N == 0)
        PrevTime = 0;
    TMEnvPoint Pt;
    // A time before point 0 gives delta 0, so the new point sits at the time of point 0.
    Pt.Delta = static_cast<float>(std::max(Time - PrevTime, 0.0));
    Pt.Level = Level;
    Pt.Tension = Tension;
    Points.insert(Points.begin() + Index, Pt);
    if (Index + 1 < NumPoints())
        Points[Index + 1].Delta -= Pt.Delta; // later points keep their times
    // Special point numbers at or after the insertion move up by one, before Update sees the
    // points.
    AdjustPoints(Index, 1);
    Update();
    return Index;
}

// Takes a distance from the last point, not a time, and calls neither AdjustPoints nor Update;
// MakeAllLoop gets its update from SetSustain.
void TCustomMEnvelope::Point_Append(float Delta, float Level, float Tension)
{
    TMEnvPoint Pt;
    Pt.Delta = Delta;
    Pt.Level = Level;
    Pt.Tension = Tension;
    Points.push_back(Pt);
}

void TCustomMEnvelope::Point_AddAfter(double Time, float Level, float Tension)
{
    // A time before the current end becomes delta 0, which places the point at the end instead.
    Point_Append(static_cast<float>(std::max(Time - GetLength(), 0.0)), Level, Tension);
}

// Returns the point already at this time, or adds one on the curve. The centre is added back
// because stored levels include it.
int32_t TCustomMEnvelope::Point_AutoAdd(double Time)
{
    const int32_t Existing = GetPointAtTime(Time);
    if (Existing >= 0)
        return Existing;
    return Point_Add(Time, static_cast<float>(GetLevelAtTime(Time) + FCenterLevel), 0);
}

// Delta is the distance from the previous point. Without Slide the later points keep their times:
// for deltas 0, 4, 4, setting point 1 to 6 makes the next delta 2, and asking for 10 is cut to 8.
// With Slide the later points move along. An index out of range is ignored, and a point that
// cannot move takes just the level.
void TCustomMEnvelope::Point_Set(int32_t Index, double Delta, float Level, bool Slide)
{
    const int32_t N = NumPoints();
    if (Index < 0 || Index >= N)
        return;
    Delta = std::max(Delta, 0.0);
    if (Point_CanMove(Index)) {
        TMEnvPoint& Pt = Points[Index];
        if (!Slide) {
            // A point cannot pass its successor, and later points keep their times.
            if (Index + 1 < N) {
                TMEnvPoint& NextPt = Points[Index + 1];
                Delta = std::min(Delta, static_cast<double>(Pt.Delta) + NextPt.Delta);
                // Uses the old Pt.Delta, so Pt.Delta may be replaced only after this.
                NextPt.Delta = static_cast<float>(NextPt.Delta - (Delta - Pt.Delta));
            }
        } else if (Index + 1 < N && !Point_CanMove(N - 1)) {
            // Later points move along, but a fixed last point absorbs the change.
            TMEnvPoint& Last = Points[N - 1];
            // For deltas 0, 2, 3, 3, setting point 1 to 4 shrinks the last delta to 1, and the
            // total stays 8. The limit keeps the last delta from going negative.
            Delta = std::min(Delta, static_cast<double>(Pt.Delta) + Last.Delta);
            Last.Delta = static_cast<float>(Last.Delta - (Delta - Pt.Delta));
        }
        Pt.Delta = static_cast<float>(Delta);
    }
    Points[Index].Level = Level;
    const int32_t LoopEnd = GetSusLoopEnd();
    // The two ends of the sustain loop share one level, so that the jump back makes no step;
    // editing either sets both.
    if (LoopEnd >= 0 && (Index == PointNums.SusLoop || Index == LoopEnd)) {
        Points[PointNums.SusLoop].Level = Level;
        Points[LoopEnd].Level = Level;
    }
    Update();
}

void TCustomMEnvelope::Point_Delete(int32_t Index)
{
    if (!Point_CanDelete(Index))
        return;
    // The next point takes over the removed distance and keeps its time. Deleting the last point
    // shortens the envelope.
    if (Index + 1 < NumPoints())
        Points[Index + 1].Delta += Points[Index].Delta;
    Points.erase(Points.begin() + Index);
    AdjustPoints(Index, -1);
    Update();
}

bool TCustomMEnvelope::Point_IsSpecial(int32_t Index) const
{
    return Points[Index].ArpBreak != 0 || Index == PointNums.Dec || Index == PointNums.SusLoop ||
           Index == PointNums.Sus;
}

// Sums the deltas from the start, so the cost grows with the index. An index past the end gives
// the time of the last point, and an empty envelope gives 0.
double TCustomMEnvelope::Point_GetTime(int32_t Index) const
{
    const int32_t Last = std::min(Index, NumPoints() - 1);
    double Time = 0;
    for (int32_t I = 0; I <= Last; ++I)
        Time += Points[I].Delta;
    return Time;
}

double TCustomMEnvelope::GetLength() const { return Point_GetTime(NumPoints() - 1); }

// The first of several points at the same time wins; -1 means none is there.
int32_t TCustomMEnvelope::GetPointAtTime(double Time) const
{
    double T = 0;
    for (int32_t I = 0; I < NumPoints(); ++I) {
        T += Points[I].Delta;
        if (std::fabs(T - Time) <= SameTime)
            return I;
    }
    return -1;
}

double TCustomMEnvelope::Point_GetLevel(int32_t Index, float LevelOfs) const
{
    const TMEnvPoint& Pt = Points[Index];
    double Level = Pt.Level;
    // The offset is weighted by the point's own SusLevelMul, and clipping applies just when there
    // is an offset. The centre comes off last, so the limits act on stored levels: 0.75 with
    // centre 0.5 reads as 0.25.
    if (LevelOfs != 0) {
        Level += static_cast<double>(Pt.SusLevelMul) * LevelOfs;
        if (FClipOutput)
            Level = std::clamp(Level, MinLevel, MaxLevel);
    }
    return Level - FCenterLevel;
}

std::u16string TCustomMEnvelope::Point_GetTensionHint(int32_t Index) const
{
    char Text[64];
    const int32_t Steps = Point_GetTensionSteps(Index);
    const double Percent = std::fabs(Points[Index].Tension) * 100.0;
    // A negative step count means the tension has no steps, and the percentage stands alone.
    // Otherwise a count of 0 shows as 1 step. The sign of the tension is not shown.
    if (Steps >= 0) {
        const int32_t Count = Steps + 1;
        std::snprintf(Text, sizeof Text, "%d step%s / %.2f%%", Count, Count > 1 ? "s" : "", Percent);
    } else {
        std::snprintf(Text, sizeof Text, "%.2f%%", Percent);
    }
    return std::u16string(Text, Text + std::char_traits<char>::length(Text));
}

void TCustomMEnvelope::ScaleDeltas(double Factor)
{
    if (Factor == 1)
        return;
    for (TMEnvPoint& Pt : Points)
        Pt.Delta = static_cast<float>(Pt.Delta * Factor);
}

// Turns deltas 0, 4, 4 into times 0, 4, 8 in the same field. Until Format_TimeToDelta reverses it,
// methods that sum deltas give wrong times.
void TCustomMEnvelope::Format_DeltaToTime()
{
    double Time = 0;
    for (TMEnvPoint& Pt : Points) {
        Time += Pt.Delta;
        Pt.Delta = static_cast<float>(Time);
    }
}

void TCustomMEnvelope::Format_TimeToDelta()
{
    double Prev = 0;
    for (TMEnvPoint& Pt : Points) {
        // The time is read before its field is overwritten, as the next point needs it as Prev.
        const double Time = Pt.Delta;
        Pt.Delta = static_cast<float>(Time - Prev);
        Prev = Time;
    }
}

void TCustomMEnvelope::ClearPoints() { Points.clear(); }

// Ignored for envelopes without special points. A loop starting at or after the sustain point is
// switched off: start 3 with sustain 2 stores -1. With sustain -1 the loop is kept and runs to the
// last point.
void TCustomMEnvelope::SetSustain(int32_t LoopStart, int32_t Sustain)
{
    if (!(FCaps & MEC_SpecialPoints))
        return;
    PointNums.Sus = Sustain;
    PointNums.SusLoop = (Sustain >= 0 && LoopStart >= Sustain) ? -1 : LoopStart;
    const int32_t LoopEnd = GetSusLoopEnd();
    if (LoopEnd >= 0) // gives the loop start the loop end's level
        Point_Set(LoopEnd, Points[LoopEnd].Delta, Points[LoopEnd].Level, false);
    else
        Update();
}

// The loop ends at the sustain point, or at the last point when there is none. The result is
// limited to the last point, which for an empty envelope gives -1.
int32_t TCustomMEnvelope::GetSusLoopEnd() const
{
    if (PointNums.SusLoop < 0)
        return -1;
    const int32_t End = PointNums.Sus >= 0 ? PointNums.Sus : NumPoints() - 1;
    return std::min(End, NumPoints() - 1);
}

void TCustomMEnvelope::ClearSpecialPoints() { PointNums = TMEnvPointNums{}; }

// Keeps the three special point numbers on their points after an insertion (Offset 1) or a
// deletion (-1). Sustain at 3 becomes 4 when a point goes in at 2, and -1 when point 3 itself is
// deleted. Call it after Points has changed, since RecheckLoop uses the new count.
void TCustomMEnvelope::AdjustPoints(int32_t Index, int32_t Offset)
{
    if (Offset != 0) {
        for (int K = 0; K < 3; ++K) {
            int32_t& Num = PointNums.Num(K);
            if (Num < Index)
                continue;
            Num = (Offset == -1 && Num == Index) ? -1 : Num + Offset;
        }
    }
    RecheckLoop(Index);
}

// A loop that runs to the last point follows the last point.
void TCustomMEnvelope::RecheckLoop(int32_t Index)
{
    // Setting the same loop again makes the loop start take the level of the new last point.
    // Point_Set, reached through SetSustain, does not come back here, so there is no recursion.
    if (PointNums.SusLoop >= 0 && PointNums.Sus < 0 && Index >= NumPoints() - 1)
        SetSustain(PointNums.SusLoop, -1);
}

void TCustomMEnvelope::MakeAllLoop()
{
    if (!(FCaps & MEC_SpecialPoints) || Points.empty())
        return;
    if (PointNums.SusLoop == 0 && GetSusLoopEnd() == NumPoints() - 1)
        return;
    // SetSustain gives the loop start the level of the loop end. An extra point at the end time
    // with the first level keeps the start of the curve unchanged.
    if (Points.back().Level != Points.front().Level) {
        Point_Append(0, Points.front().Level, 0);
        Points.back().Mode = msHold;
    }
    SetSustain(0, NumPoints() - 1);
}

// Drops points that do not shape the curve. Levels 1, 1, 1, 0 lose the second point; the third
// stays as the start of the fall, unless it and the next both hold. The first and last points,
// special points and their direct neighbours are kept.
void TCustomMEnvelope::Clean()
{
    const int32_t N = NumPoints();
    for (int32_t I = 1; I + 1 < N; ++I) {
        if (Point_IsSpecial(I - 1) || Point_IsSpecial(I) || Point_IsSpecial(I + 1))
            continue;
        const TMEnvPoint &Prev = Points[I - 1], &Next = Points[I + 1];
        TMEnvPoint& Pt = Points[I];
        if (Pt.Level != Prev.Level)
            continue;
        // Marked rather than erased, so that indices stay valid during the loop and Prev can still
        // be compared.
        if (Next.Level == Pt.Level || (Pt.Mode == msHold && Next.Mode == msHold))
            Pt.Mode = MEnvDeletedMode;
    }
    CleanDeleted();
}

// Removes the marked points and keeps the times of the others: deltas 0, 2, 3 without the middle
// point become 0, 5. NewIndex maps old positions to new ones, with -1 for removed points.
void TCustomMEnvelope::CleanDeleted()
{
    std::vector<int32_t> NewIndex(Points.size(), -1);
    TMEnvPoints Kept;
    Kept.reserve(Points.size());
    float Carry = 0;
    for (size_t I = 0; I < Points.size(); ++I) {
        if (Points[I].Mode == MEnvDeletedMode) {
            Carry += Points[I].Delta;
            continue;
        }
        NewIndex[I] = static_cast<int32_t>(Kept.size());
        Kept.push_back(Points[I]);
        Kept.back().Delta += Carry;
        Carry = 0;
    }
    for (int K = 0; K < 3; ++K) {
        int32_t& Num = PointNums.Num(K);
        if (Num >= 0)
            Num = Num < static_cast<int32_t>(NewIndex.size()) ? NewIndex[Num] : -1;
    }
    Points = std::move(Kept);
    // The last point may have changed, so a loop running to the end must be tied to it again.
    // RecheckLoop often does nothing, hence the separate Update.
    RecheckLoop(NumPoints() - 1);
    Update();
}

void TCustomMEnvelope::CleanAfterMaxTime()
{
    if (MaxTime == MEnvNoMaxTime)
        return;
    // A point exactly at MaxTime keeps the curve's level at the cut before the later points go. An
    // envelope that ends earlier is extended by it.
    const int32_t Last = Point_AutoAdd(MaxTime);
    if (Last + 1 >= NumPoints())
        return;
    Points.resize(Last + 1);
    // Special points on the dropped points go with them.
    for (int K = 0; K < 3; ++K)
        if (PointNums.Num(K) > Last)
            PointNums.Num(K) = -1;
    Clean();
}

void TCustomMEnvelope::ScaleForMaxTime()
{
    if (MaxTime == MEnvNoMaxTime)
        return;
    if (Points.empty())
        Point_Add(0, GetDefaultLevel(), 0);
    // Scaling needs a curve that starts at time 0, so a point with the same level is put in front.
    if (Points[0].Delta > 0) {
        TMEnvPoint First;
        First.Level = Points[0].Level;
        Points.insert(Points.begin(), First); // the old first point keeps its time
        AdjustPoints(0, 1);
    }
    const double Length = GetLength();
    // Length 8 with MaxTime 4 scales by 0.5, and deltas 0, 4, 4 become 0, 2, 2. A zero length
    // cannot be scaled, so a point with the last level is added at MaxTime.
    if (Length > 0)
        ScaleDeltas(MaxTime / Length);
    else
        Point_Add(MaxTime, Points.back().Level, 0);
}
