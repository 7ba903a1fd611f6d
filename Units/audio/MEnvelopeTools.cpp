// Tools that rewrite a multi-point curve as a whole: decimation, softening of abrupt jumps,
// level stretching and mirroring, and a curve from the amplitude contour of a sample.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "Units/audio/CustomMEnvelope.h"
#include "Units/audio/Smoothing.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVLockData.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"

namespace {
// A point nearer to the line than this counts as lying on it. Decimate makes its first pass with
// this value and a second pass only for a larger threshold.
constexpr double ExactLineThreshold = 1.0 / 1048576; // 2^-20
// Caps the frames that AnalyzeWAVSample turns into points, one point per frame; the decay tail
// comes on top.
constexpr int32_t MaxAnalysedFrames = 4194304;
constexpr double AbruptDelta = 0.04;
// A rendering is one sample, whose frames an Integer counts.
constexpr int64_t MaxRenderedFrames = 2147483647;

// A frame of a sample in memory or, through the lock, on disk.
float ValueAt(TWAVSample& Sample, TWAVLockData& Lock, int32_t Pos, TWAVChanNum Chan)
{
    // Without samples in memory the read goes through the lock, so callers keep one lock alive for
    // their whole loop.
    return Sample.WAVP ? Sample.GetSampleAt(Pos, Chan) : Sample.GetSampleAt(Lock, Pos, Chan);
}

std::vector<float> FirstChannel(TWAVSample& Sample)
{
    TWAVLockData Lock;
    std::vector<float> Values(static_cast<size_t>(Sample.Length));
    for (int32_t I = 0; I < Sample.Length; ++I)
        Values[static_cast<size_t>(I)] = ValueAt(Sample, Lock, I, 0);
    return Values;
}

// Full convolution scaled by the impulse's sum; an impulse summing to 0 becomes a box.
std::vector<float> Convolved(const std::vector<float>& Frames, std::vector<float> Impulse)
{
    const int Length = static_cast<int>(Impulse.size());
    float Sum = 0;
    ippsSum_32f(Impulse.data(), Length, &Sum, ippAlgHintNone);
    // The division by the sum below needs a non-zero value. An impulse {1, -1} becomes {1, 1} with
    // sum 2, a plain average of two neighbouring frames.
    if (Sum == 0) {
        ippsSet_32f(1, Impulse.data(), Length);
        Sum = static_cast<float>(Length);
    }
    // A full convolution has size N + M - 1: 100 frames and 5 impulse values give 104 results.
    std::vector<float> Out(Frames.size() + Impulse.size() - 1);
    ippsConv_32f(Frames.data(), static_cast<int>(Frames.size()), Impulse.data(), Length, Out.data());
    ippsMulC_32f_I(static_cast<float>(1 / static_cast<double>(Sum)), Out.data(), static_cast<int>(Out.size()));
    return Out;
}

// A forward attack/decay pass, then one over the reversed frames with the remaining share of
// the times, so that rises and falls are smoothed on both sides.
void SmoothBothWays(std::vector<float>& Frames, double AttTime, double AttSlope, double DecTime, double DecSlope)
{
    const int32_t Count = static_cast<int32_t>(Frames.size());
    TSmoothingAR Follower;
    // The slope is the forward share of each time: an attack of 100 with slope 0.25 gives 25 here
    // and 75 in the reversed pass.
    SetupAttackRelease(Follower, AttTime * AttSlope, DecTime * DecSlope);
    FollowBuffer_32FM(Follower, Frames.data(), Count);
    ippsFlip_32f_I(Frames.data(), Count);
    // Seen backwards a fall is a rise, so the decay time now goes in as attack and the attack time
    // as release.
    SetupAttackRelease(Follower, DecTime * (1 - DecSlope), AttTime * (1 - AttSlope));
    FollowBuffer_32FM(Follower, Frames.data(), Count);
    ippsFlip_32f_I(Frames.data(), Count);
}

} // namespace

// One pass over the points in time format: marks removable spans that stay within the
// threshold of the straight line from the last kept point K to the point after the span.
void TCustomMEnvelope::DecimatePass(double Threshold, double SlopeWeight, double X1, double X2)
{
    // With absolute times in Delta, a span's line needs only its two end points and no running
    // sum.
    Format_DeltaToTime();
    const TMEnvPoints Ref = Points;
    const int32_t N = NumPoints();
    // Span sizes grow with the curve: 10000 points give 100 and 10, while 100 points give the
    // minimum of 16 and then 4.
    const int32_t Big = std::max<int32_t>(16, static_cast<int32_t>(Round(std::sqrt(static_cast<double>(N)))));
    const int32_t Mid = static_cast<int32_t>(Round(std::sqrt(static_cast<double>(Big))));
    auto Time = [&Ref](int32_t I) { return static_cast<double>(Ref[static_cast<size_t>(I)].Delta); };
    auto Level = [&Ref](int32_t I) { return static_cast<double>(Ref[static_cast<size_t>(I)].Level); };
    auto Removable = [&](int32_t J) {
        // This reads the point after J, so J must not be the last point; Limit below ends at N - 2
        // for that reason.
        const TMEnvPoint& Next = Points[static_cast<size_t>(J) + 1];
        return Time(J) >= X1 && Time(J) <= X2 && !Point_IsSpecial(J) && IsTensionShape(Next.Mode) &&
               Next.Tension == 0;
    };
    auto FitsLine = [&](int32_t K, int32_t J) {
        const double T0 = Time(K), T1 = Time(J + 1);
        // The end points share one instant, so there is no slope to compute and the points between
        // take no time.
        if (T1 <= T0)
            return true;
        const double L0 = Level(K), Slope = (Level(J + 1) - L0) / (T1 - T0);
        for (int32_t I = K + 1; I <= J; ++I) {
            // With K at (0, 0) and the next point at (4, 1), the slope is 0.25; a point at (1,
            // 0.3) is 0.05 off the line.
            const double Diff = std::abs(Level(I) - (L0 + Slope * (Time(I) - T0)));
            if (Diff >= Threshold)
                return false;
            // Weighs the error by the time between the point's neighbours. With weight 200 and
            // threshold 1/512, an error of 0.001 between neighbours 0.01 apart gives 0.002, so the
            // point is kept although 0.001 alone would pass.
            if (SlopeWeight > 0 && Diff * (Time(I + 1) - Time(I - 1)) * SlopeWeight >= Threshold)
                return false;
        }
        return true;
    };
    int32_t K = 0;
    int32_t I = 1;
    while (I < N - 1) {
        int32_t R = I - 1;
        const int32_t Limit = std::min(I + Big - 1, N - 2);
        // R ends on the last point of the unbroken removable run from I, so a span is tried only
        // when all of its points may go.
        while (R < Limit && Removable(R + 1))
            ++R;
        int32_t Accepted = 0;
        // The largest span is tried first, so long straight stretches go in few steps. The single
        // point comes last, for places where the curve bends.
        for (int32_t Span : {Big, Mid, 1}) {
            const int32_t J = I + Span - 1;
            if (J <= R && FitsLine(K, J)) {
                // Points are only marked here, so their indexes keep matching Ref until the pass
                // ends.
                for (int32_t M = I; M <= J; ++M)
                    Points[static_cast<size_t>(M)].Mode = MEnvDeletedMode;
                Accepted = Span;
                break;
            }
        }
        if (Accepted > 0) {
            // K stays where it is. The next test runs from K + 1 again and so rechecks the points
            // already dropped, which keeps small errors from adding up along a slow bend.
            I += Accepted;
        } else {
            K = I;
            ++I;
        }
    }
    Format_TimeToDelta();
    CleanDeleted();
}

void TCustomMEnvelope::Decimate(double Threshold, double X1, double X2)
{
    if (NumPoints() < 2)
        return;
    // A negative X1 selects the whole curve and X2 is then ignored; SmoothUp and AnalyzeWAVSample
    // call it with -1 and 0.
    if (X1 < 0) {
        X1 = 0;
        X2 = MEnvNoMaxTime;
    }
    Clean();
    ReportThreadProgressText(this, "Decimating envelope points...", 0, 1);
    DecimatePass(ExactLineThreshold, 0, X1, X2);
    // The exact pass has already thinned the curve, so this coarser pass has fewer points to test.
    // Its errors are measured against that thinned curve.
    if (Threshold > ExactLineThreshold) {
        ReportThreadProgress(this, 1, 1);
        DecimatePass(Threshold, 200, X1, X2);
    }
    Update();
}

void TCustomMEnvelope::SmoothUp(int32_t Mode, double AttTime, double AttSlope, double DecTime, double DecSlope,
                                double Ofs, TWAVSample* ImpulseBuffer, float DecimateThres)
{
    if (NumPoints() < 2)
        return;
    const bool Convolve = Mode != 0;
    if (Convolve && (!ImpulseBuffer || ImpulseBuffer->Length <= 0))
        return; // nothing to convolve with
    Clean();
    const double Length = GetLength();
    // The number of steps of a thousandth of TimeUnit: a length of 2 with TimeUnit 1 gives 2000
    // steps and, with both ends, 2001 frames.
    const int64_t M = Round(Length / (TimeUnit * 0.001));
    std::vector<float> Impulse;
    if (ImpulseBuffer) {
        Impulse = FirstChannel(*ImpulseBuffer);
        // The impulse's length replaces both times, so the lead-in and the tail each leave room
        // for a whole impulse.
        AttTime = DecTime = static_cast<double>(Impulse.size());
    }
    // Both margins are at least as large as the offset, so the shifted start stays inside the
    // buffer. With an attack of 20, an offset of 50 makes the lead-in 50 and the start 0; an
    // offset of -50 makes the start 100.
    int64_t LeadIn = std::max(Round(AttTime), std::abs(Round(Ofs)));
    const int64_t Tail = std::max(Round(DecTime), std::abs(Round(Ofs)));
    // The sum is formed in 64 bits, before the frame counts are narrowed to 32 bits for the buffer
    // calls.
    if (M >= 1 && LeadIn + M + 1 + Tail + static_cast<int64_t>(Impulse.size()) > MaxRenderedFrames)
        return; // too long to render: left as it is

    // The points are about to be replaced by evenly spaced ones, so breaks are remembered by
    // absolute time and not by index.
    std::vector<std::pair<double, uint8_t>> Breaks;
    double Time = 0;
    for (const TMEnvPoint& Pt : Points) {
        Time += Pt.Delta;
        if (Pt.ArpBreak != 0)
            Breaks.emplace_back(Time, Pt.ArpBreak);
    }
    // A time of -1 stands for a special point that is not set.
    double SpecialTimes[3];
    for (int K = 0; K < 3; ++K)
        SpecialTimes[K] = PointNums.Num(K) >= 0 ? Point_GetTime(PointNums.Num(K)) : -1;
    const TMEnvPointNums OldNums = PointNums;
    ClearSpecialPoints();
    if (M < 1) {
        Update();
        return;
    }

    // The step is stretched so that M of them cover the length exactly: a length of 0.0104 with
    // TimeUnit 1 gives 10 steps of 0.00104.
    const double Step = Length / static_cast<double>(M);
    // Renders and smooths the curve with its lead-in and tail.
    auto Smoothed = [&] {
        std::vector<float> Frames(static_cast<size_t>(LeadIn + M + 1 + Tail));
        float* Curve = Frames.data() + LeadIn;
        ProcessBuffer_32FM(Curve, static_cast<int32_t>(M + 1), Step);
        // The rendered values are relative to the centre level; adding it back gives the levels
        // that points store.
        ippsAddC_32f_I(static_cast<float>(FCenterLevel), Curve, static_cast<int>(M + 1));
        // The lead-in repeats the first level, so the smoothing does not pull the start of the
        // curve towards 0.
        if (LeadIn > 0)
            ippsSet_32f(Curve[0], Frames.data(), static_cast<int>(LeadIn));
        // An envelope falls back to silence after its end; a map keeps its last level.
        if (Tail > 0)
            ippsSet_32f(MaxTime == MEnvNoMaxTime ? 0 : Curve[M], Curve + M + 1, static_cast<int>(Tail));
        if (!Convolve) {
            SmoothBothWays(Frames, AttTime, AttSlope, DecTime, DecSlope);
            return Frames;
        }
        // A full convolution delays the curve by about half the impulse, 50 frames for one of 101,
        // and the larger LeadIn skips them. This changes the captured LeadIn and the next line
        // gives the impulse away, so the lambda can run only once and must run before First is
        // computed.
        LeadIn += static_cast<int64_t>(Impulse.size() / 2);
        return Convolved(Frames, std::move(Impulse));
    };
    std::vector<float> Frames;
    size_t First = 0;
    // Rendering and reserving both come before Points.clear(), so when either runs out of memory
    // the old points are still there and only the special indexes need restoring.
    try {
        Frames = Smoothed();
        First = static_cast<size_t>(LeadIn - Round(Ofs));
        Points.reserve(Frames.size() - First);
    } catch (const std::bad_alloc&) {
        PointNums = OldNums; // out of memory: the curve stays as it was
        throw;
    }
    Points.clear();
    // The first frame kept becomes time 0, and each later one follows a step after it.
    for (size_t I = First; I < Frames.size(); ++I)
        Point_Append(I == First ? 0 : static_cast<float>(Step), Frames[I], 0);
    Update();
    CleanAfterMaxTime();
    for (const auto& [BreakTime, Break] : Breaks)
        Points[static_cast<size_t>(Point_AutoAdd(BreakTime))].ArpBreak = Break;
    // The special points are looked up after the breaks are in, so those insertions cannot leave
    // their indexes out of date.
    for (int K = 0; K < 3; ++K)
        if (SpecialTimes[K] >= 0)
            PointNums.Num(K) = Point_AutoAdd(SpecialTimes[K]);
    Update();
    Decimate(DecimateThres, -1, 0);
}

// AnalyzeFlags is a set of bits: 1 keeps the measured level unless it exceeds 1, 2 follows the
// signed wave instead of its magnitude, and 4 gives the resulting points a smooth shape.
void TCustomMEnvelope::AnalyzeWAVSample(TWAVSample& Sample, double SmoothAtt, double SmoothDec, int32_t AnalyzeFlags)
{
    if (Sample.Length <= 0)
        return;
    Default();
    ClearPoints();
    ReportThreadProgressText(this, "Computing envelope...", 0, 1);
    const int32_t Frames = std::min(Sample.Length, MaxAnalysedFrames);
    const double Rate = Sample.FSmpRate;
    const bool HasTempo = Sample.Tempo > 0;
    double FrameTime = 2 / Rate;
    if (HasTempo) {
        Flags |= ME_TempoBased | ME_Global;
        // Beats per frame: at tempo 120 and 48000 Hz a frame is 1/24000 beat, so half a second
        // makes one beat.
        FrameTime = Sample.Tempo / (Rate * 60);
    }
    TSmoothingAR Followers[3];
    const double Root3 = std::sqrt(3.0);
    // The spreads of followers in a row add up as squares, so three stages of t / sqrt(3) together
    // come to about t, with a rounder response than a single stage.
    for (TSmoothingAR& F : Followers)
        SetupAttackRelease(F, Sample.MSToSamples(SmoothAtt) / Root3, Sample.MSToSamples(SmoothDec) / Root3);
    auto Smooth = [&Followers](double X) {
        for (TSmoothingAR& F : Followers)
            X = FollowValue(F, X);
        return X;
    };
    TWAVLockData Lock;
    auto SampleAt = [&](int32_t Pos, TWAVChanNum Chan) { return ValueAt(Sample, Lock, Pos, Chan); };
    Points.reserve(static_cast<size_t>(Frames));
    double Highest = 0;
    for (int32_t I = 0; I < Frames; ++I) {
        double V = SampleAt(I, 0);
        if (Sample.FNumChans == 2)
            V = (V + SampleAt(I, 1)) * 0.5;
        // The signed form maps -1..1 to 0..1, so silence lies at 0.5; the other form gives 0 for
        // silence.
        double L = (AnalyzeFlags & 2) ? (V + 1) * 0.5 : std::abs(V);
        if (I == 0) {
            // Seeding the followers with the first level starts the curve there instead of letting
            // it climb from 0.
            for (TSmoothingAR& F : Followers)
                F.MemL = F.MemR = L;
        } else {
            L = Smooth(L);
        }
        Point_Append(I == 0 ? 0 : static_cast<float>(FrameTime), static_cast<float>(L), 0);
        Highest = std::max(Highest, L);
        if ((I & 0xFFFF) == 0xFFFF)
            ReportThreadProgress(this, I, Frames);
    }
    if (!HasTempo && MaxTime == MEnvNoMaxTime) { // the decay tail
        const int64_t Tail = Round(Sample.MSToSamples(SmoothDec)) + 1;
        // Feeding zeros lets the followers run down after the last frame. The + 1 gives at least
        // one such point even for a decay time of 0.
        for (int64_t I = 0; I < Tail; ++I)
            Point_Append(static_cast<float>(FrameTime), static_cast<float>(Smooth(0)), 0);
    }
    // A silent sample has Highest 0 and is not divided. A peak of 0.5 doubles the levels unless
    // bit 1 is set; a peak of 1.25 is brought down to 1 in either case.
    if (Highest > 0 && (!(AnalyzeFlags & 1) || Highest > 1))
        for (TMEnvPoint& Pt : Points)
            Pt.Level = static_cast<float>(Pt.Level / Highest);
    Decimate(1.0 / 512, -1, 0);
    // The shape changes only after decimation, which measures the curve as straight lines.
    if (AnalyzeFlags & 4)
        for (TMEnvPoint& Pt : Points)
            Pt.Mode = msSmooth;
    ScaleForMaxTime();
    if (HasTempo) {
        // With a tempo, the sustain loop spans the whole curve.
        SetSustain(0, NumPoints() - 1);
    } else {
        PointNums.SusLoop = PointNums.Sus = -1;
    }
    Update();
}

void TCustomMEnvelope::SmoothUpAbrupt()
{
    for (int32_t I = 1; I < NumPoints(); ++I) {
        TMEnvPoint &Pt = Points[static_cast<size_t>(I)], &Prev = Points[static_cast<size_t>(I) - 1];
        // The previous point is the one that moves, so it must be movable and must not be the
        // sustain point or the sustain loop's start.
        if (Pt.Delta >= AbruptDelta || !Point_CanMove(I - 1) || I == PointNums.SusLoop + 1 ||
            I == PointNums.Sus + 1 || !IsTensionShape(Pt.Mode))
            continue;
        const double D = std::abs(Pt.Level - Prev.Level);
        // A bigger jump gets more time: a delta of 0 with a level change of 0.5 asks for 0.02. If
        // the previous delta is only 0.01, the shift is 0.01, so no delta turns negative.
        const float Shift = static_cast<float>(std::min((AbruptDelta - Pt.Delta) * D, static_cast<double>(Prev.Delta)));
        // What one delta loses the other gains, so all later points keep their times.
        Prev.Delta -= Shift;
        Pt.Delta += Shift;
    }
    Update();
}

void TCustomMEnvelope::Normalize(double MinLevel, double MaxLevel)
{
    if (Points.empty())
        return;
    double Low = 100, High = -100;
    for (const TMEnvPoint& Pt : Points) {
        Low = std::min(Low, static_cast<double>(Pt.Level));
        High = std::max(High, static_cast<double>(Pt.Level));
    }
    // A flat curve has no range to stretch and would divide by 0.
    if (High <= Low)
        return;
    const double Scale = (MaxLevel - MinLevel) / (High - Low);
    // Stretching 0.2..0.6 to 0..1 uses scale 2.5, so a level of 0.4 becomes 0.5.
    for (TMEnvPoint& Pt : Points)
        Pt.Level = static_cast<float>(MinLevel + (Pt.Level - Low) * Scale);
    Update();
}

void TCustomMEnvelope::YFlip()
{
    // Mirrors around 0.5: a level of 0.2 becomes 0.8.
    for (TMEnvPoint& Pt : Points)
        Pt.Level = 1 - Pt.Level;
    Update();
}
