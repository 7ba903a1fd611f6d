// Evaluation of multi-point curves: as a running note envelope and as a plain function of time.
// These run on the audio thread: no allocation, one segment lookup and one shape per call.
#include <algorithm>
#include <cmath>

#include "Units/audio/CustomMEnvelope.h"
#include "platform/dsp_ipp/ipps.h"

namespace {
// Segment changes one process call may make. Only a damaged curve (a loop of vanishingly short
// segments) comes near it; the cap keeps the audio thread from stalling on one.
constexpr int32_t MaxSegmentChanges = 1 << 16;

// The first segment runs from time 0 to point 0; one of no length is over at once.
void StartFirstSegment(TMEnvParams& P, float FirstDelta, double TimeScale)
{
    // Step is the share of the segment passed per unit of Time, and Pos runs from 0 to 1. With
    // FirstDelta 0.5 and TimeScale 1, Step is 2 and a call with Time 0.25 moves Pos to 0.5.
    if (FirstDelta != 0) {
        P.Step = TimeScale / FirstDelta;
        P.Pos = 0;
    } else {
        P.Step = 1;
        P.Pos = 1;
    }
}
} // namespace

// Points[PointNum] is the point the segment leads to, so its shape bends the way towards it.
double TCustomMEnvelope::SegmentOutput(const TMEnvParams& P) const
{
    if (P.DeltaLevel == 0)
        return P.BaseLevel;
    return P.BaseLevel + MEnvSegmentShape(Points[P.PointNum], P.Pos) * P.DeltaLevel;
}

void TCustomMEnvelope::Params_Init(TMEnvParams& P) const
{
    P.Pos = P.Step = 0;
    P.PointNum = 0;
    P.LevelOfs = 0;
    P.DeltaLevel = P.LFOOutLevel = 0;
    P.ArpPos = P.ArpIndex = P.ArpCount = -1;
    P.ArpLevel = 0;
    P.ArpOff = false;
    P.ZeroLoop = ZeroLoop;
    if (!Enabled) {
        P.Mode = P.PointMode = mmFinished;
        P.BaseLevel = P.OutLevel = 0;
        return;
    }
    if (Points.empty()) { // evaluates as the default curve: one point at the default level
        P.Mode = P.PointMode = mmFinished;
        P.BaseLevel = P.OutLevel = static_cast<float>(GetDefaultLevel() - FCenterLevel);
        return;
    }
    P.Mode = PointNums.Dec < 0 ? mmDecay : mmAttack;
    StartFirstSegment(P, Points[0].Delta, FTimeScale);
    P.PointMode = P.Mode;
    P.BaseLevel = P.OutLevel = static_cast<float>(Point_GetLevel(0, 0));
}

// Moves Pos on and, for each segment end it crosses, takes the point reached as the new base,
// chooses the next point and carries the unused time over. The output level is worked out once, at
// the end.
void TCustomMEnvelope::Params_Process(TMEnvParams& P, double Time) const
{
    const int32_t N = NumPoints();
    if (N == 0)
        return;
    const TMEnvPointNums& Nums = PointNums;
    P.Pos += Time * P.Step;
    for (int32_t Changes = 0; P.Pos >= 1; ++Changes) {
        if (Changes == MaxSegmentChanges) {
            P.Pos = 0;
            break;
        }
        // Pos beyond 1 is turned back into time: Pos 1.5 at Step 2 leaves 0.25. At Step 0 the
        // curve was held until Params_Release set Pos to 1, so the whole Time is left.
        const double Leftover = P.Step != 0 ? (P.Pos - 1) / P.Step : Time;
        P.BaseLevel = static_cast<float>(Point_GetLevel(P.PointNum, P.LevelOfs));

        if (HasArp && P.Mode <= mmReleaseAtArp) {
            const int32_t Break = Points[P.PointNum].ArpBreak;
            if (Break != 0) {
                if (P.Mode == mmReleaseAtArp) { // the deferred release happens now
                    // Clearing ArpPos first keeps Params_Release from putting the release off
                    // again.
                    P.ArpPos = -1;
                    Params_Release(P);
                } else if (P.ArpCount > 0) {
                    // Break 1 steps back, 2 stays and 3 steps forward, wrapping round: ArpPos 1 of
                    // ArpCount 4 with Break 3 gives (1 + 3 + 4 - 2) % 4 = 2. A negative ArpPos
                    // counts as 0.
                    P.ArpPos = (std::max(P.ArpPos, 0) + Break + P.ArpCount - 2) % P.ArpCount;
                    P.ArpOff = P.ArpPos != P.ArpIndex;
                    P.ArpLevel = P.BaseLevel;
                }
            }
        }

        bool Hold = false;
        if (RealSusNum >= 0 && P.PointNum >= RealSusNum && P.Mode < mmRelease) {
            if (Nums.SusLoop >= 0) {
                P.PointMode = mmLoop;
                // The loop resumes at the point after its start, since the sustain point just
                // reached serves as the beginning of that segment.
                P.PointNum = std::min(Nums.SusLoop + 1, N - 1);
                Hold = P.ZeroLoop;
            } else {
                Hold = true;
            }
        } else {
            if (Nums.Dec >= 0 && P.PointNum >= Nums.Dec && P.PointMode < mmDecay) {
                P.Mode = std::max<int32_t>(P.Mode, mmDecay);
                P.PointMode = mmDecay;
                // BaseLevel was taken with the old offset, so the change to SusLevelOfs spreads
                // over the next segment instead of jumping.
                P.LevelOfs = P.SusLevelOfs;
            }
            if (P.PointNum < N - 1) {
                ++P.PointNum;
            } else {
                P.Mode = mmFinished;
                Hold = true;
            }
        }

        P.DeltaLevel = static_cast<float>(Point_GetLevel(P.PointNum, P.LevelOfs) - P.BaseLevel);
        if (P.ArpOff) {
            P.BaseLevel = P.ArpLevel;
            P.DeltaLevel = 0;
        }

        if (Hold) {
            P.Pos = P.Step = 0;
            continue;
        }
        // K picks the knob that scales the duration: 0 attack, 1 decay, 3 release. Index 2 scales
        // the level offset, not time, and a release without a sustain point keeps the decay
        // factor.
        const int K = (P.Mode >= mmDecay ? 1 : 0) + (P.Mode >= mmRelease && Nums.Sus >= 0 ? 2 : 0);
        const double D = Points[P.PointNum].Delta * static_cast<double>(P.ADSRMul[K]);
        if (D > 0) {
            P.Step = FTimeScale / D;
            P.Pos = Leftover * P.Step;
        } else { // a segment of no length passes at once
            // Pos - 1 at Step 1 hands the leftover time unchanged to the next pass.
            P.Step = 1;
            P.Pos = Leftover + 1;
        }
    }
    P.OutLevel = static_cast<float>(SegmentOutput(P));
}

// Only prepares the release; the next Params_Process call moves the level. A note already released
// is left alone.
void TCustomMEnvelope::Params_Release(TMEnvParams& P) const
{
    if (P.Mode > mmReleaseAtArp)
        return;
    const int32_t N = NumPoints();
    if (N == 0)
        return;
    const TMEnvPointNums& Nums = PointNums;
    if (P.ArpPos >= 0 && !P.ArpOff && P.ArpCount >= 2) {
        // A note in an arpeggio releases at the next arpeggio break.
        int32_t J = P.PointNum;
        // Walks the path Params_Process would take, loop included, to see whether a break lies
        // ahead; if none does, the release starts at once. Tries bounds the walk.
        for (int32_t Tries = 0; Tries <= N; ++Tries) {
            if (Points[J].ArpBreak != 0) {
                P.Mode = mmReleaseAtArp;
                return;
            }
            if (Nums.SusLoop >= 0 && RealSusNum >= 0 && J >= RealSusNum)
                J = std::min(Nums.SusLoop + 1, N - 1);
            else if (J >= N - 1)
                break;
            else
                ++J;
            if (J == P.PointNum)
                break;
        }
    }
    if (Nums.Sus >= 0) {
        // The release starts from the level sounding now.
        const TMEnvPoint& SusPt = Points[Nums.Sus];
        const double SusLevel = SusPt.Level + static_cast<double>(SusPt.SusLevelMul) * P.LevelOfs - FCenterLevel;
        P.PointNum = Nums.Sus;
        // A level of 0.5 sounding against a sustain level of 0.8 adds -0.3 to the offset, which
        // later points take on in proportion to their SusLevelMul.
        P.LevelOfs = static_cast<float>(P.LevelOfs + (P.OutLevel - SusLevel));
        P.Pos = 1;
        P.ArpOff = false;
        P.PointMode = mmRelease;
    }
    P.Mode = mmRelease;
    // A held curve has Step 0 and would not move again without this; a moving one without a
    // sustain point just plays on.
    if (P.Step == 0)
        P.Pos = 1;
}

void TCustomMEnvelope::Params_JumpTo(TMEnvParams& P, double Time) const
{
    Params_Init(P);
    if (Time >= 0) {
        // WrapTime works in the unit of the point deltas, so the time is scaled going in and
        // scaled back coming out. Folding it first spares Params_Process from walking each round
        // of the loop.
        Params_Process(P, WrapTime(Time * FTimeScale) / FTimeScale);
    } else if (P.Mode != mmFinished) { // the first segment lasts -Time caller units
        // Time -4 gives Step 0.25, so point 0 is reached after 4 units.
        P.Step = -1 / Time;
        P.Pos = 0;
    }
}

void TCustomMEnvelope::Params_MapInit(TMEnvParams& P) const
{
    P.PointNum = 0;
    P.LevelOfs = 0;
    P.Mode = mmAttack;
    P.DeltaLevel = P.LFOOutLevel = 0;
    if (Points.empty()) {
        P.Pos = P.Step = 0;
        P.Mode = mmFinished;
        P.BaseLevel = P.OutLevel = static_cast<float>(GetDefaultLevel() - FCenterLevel);
        return;
    }
    StartFirstSegment(P, Points[0].Delta, FTimeScale);
    P.BaseLevel = P.OutLevel = static_cast<float>(Point_GetLevel(0, 0));
}

// Plays the points in order with no loop, sustain, arpeggio or knobs. Each pass advances a point
// or breaks, so this loop needs no cap.
void TCustomMEnvelope::Params_MapProcess(TMEnvParams& P, double Time) const
{
    const int32_t N = NumPoints();
    if (N == 0)
        return;
    P.Pos += Time * P.Step;
    while (P.Pos >= 1) {
        const double Leftover = P.Step != 0 ? (P.Pos - 1) / P.Step : Time;
        P.BaseLevel = static_cast<float>(Point_GetLevel(P.PointNum, 0));
        const int32_t Old = P.PointNum;
        if (P.PointNum < N - 1)
            ++P.PointNum;
        else
            P.Mode = mmFinished;
        P.DeltaLevel = static_cast<float>(Point_GetLevel(P.PointNum, 0) - P.BaseLevel);
        if (P.PointNum == Old) {
            P.Pos = P.Step = 0;
            break;
        }
        const double D = Points[P.PointNum].Delta;
        if (D > 0) {
            P.Step = 1 / D;
            P.Pos = Leftover * P.Step;
        } else {
            P.Step = 1;
            P.Pos = Leftover + 1;
        }
    }
    P.OutLevel = static_cast<float>(SegmentOutput(P));
}

float TCustomMEnvelope::GetLevelAtTime(double Time) const
{
    TMEnvParams P;
    Params_MapInit(P);
    Params_MapProcess(P, Time);
    return P.OutLevel;
}

namespace {
template <typename T>
void RenderMap(const TCustomMEnvelope& Env, T* Dest, int32_t Length, double Step)
{
    if (Length <= 0)
        return;
    // Five values get a step of MaxTime / 4, which puts the first at time 0 and the last at
    // MaxTime. For Length 1 the quotient is never used.
    if (Step <= 0)
        Step = Env.MaxTime / (Length - 1);
    TMEnvParams P;
    Env.Params_MapInit(P);
    for (int32_t I = 0; I < Length; ++I) {
        if (I > 0)
            Env.Params_MapProcess(P, Step);
        Dest[I] = static_cast<T>(P.OutLevel);
    }
}
} // namespace

void TCustomMEnvelope::ProcessBuffer_32FM(float* Dest, int32_t Length, double Step) const
{
    RenderMap(*this, Dest, Length, Step);
}

void TCustomMEnvelope::ProcessBuffer_64FM(double* Dest, int32_t Length, double Step) const
{
    RenderMap(*this, Dest, Length, Step);
}

void TCustomMEnvelope::ProcessBufferAt_32FM(float* Dest, int32_t Length, double Start, double Span) const
{
    if (Length <= 0)
        return;
    TMEnvParams P;
    Params_MapInit(P);
    const double Whole = std::trunc(Start);
    // The bounds keep the conversion within int64_t for a far-off Start. Start 2.3 gives I0 = 2:
    // frames 0 and 1 get the opening level, and frame 2 gets the level 0.7 of a step in.
    const int64_t I0 = Whole >= Length ? Length : static_cast<int64_t>(std::max(Whole, -9e18));
    if (I0 > 0)
        ippsSet_32f(P.OutLevel, Dest, static_cast<int>(I0));
    const double Step = MaxTime / Span;
    Params_MapProcess(P, (1 - (Start - I0)) * Step);
    // A start before the buffer renders only the frames that lie in it.
    int64_t I = I0;
    if (I < 0) {
        Params_MapProcess(P, -I * Step);
        I = 0;
    }
    for (; I < Length; ++I) {
        Dest[I] = P.OutLevel;
        Params_MapProcess(P, Step);
    }
}

double TCustomMEnvelope::WrapTime(double Time) const
{
    if (PointNums.SusLoop < 0)
        return Time;
    const double Begin = Point_GetTime(PointNums.SusLoop);
    const double Length = Point_GetTime(RealSusNum) - Begin;
    // A loop without length cannot be folded, so the time passes through as it is.
    if (Time < Begin || !(Length > 0))
        return Time;
    const double Rel = Time - Begin;
    // Drops the whole rounds: Begin 1, Length 2 and Time 6 give Rel 5, of which two rounds go,
    // leaving 2.
    return Begin + Rel - std::trunc(static_cast<float>(Rel / Length)) * Length;
}
