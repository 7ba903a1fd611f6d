// Tools that rewrite a multi-point curve as a whole: decimation, softening of abrupt jumps,
// level stretching and mirroring, and a curve from the amplitude contour of a sample.
#include <algorithm>
#include <cmath>

#include "Units/audio/CustomMEnvelope.h"
#include "Units/audio/Smoothing.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVLockData.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"

namespace {
constexpr double ExactLineThreshold = 1.0 / 1048576; // 2^-20
constexpr int32_t MaxAnalysedFrames = 4194304;
constexpr double AbruptDelta = 0.04;
} // namespace

// One pass over the points in time format: marks removable spans that stay within the
// threshold of the straight line from the last kept point K to the point after the span.
void TCustomMEnvelope::DecimatePass(double Threshold, double SlopeWeight, double X1, double X2)
{
    Format_DeltaToTime();
    const TMEnvPoints Ref = Points;
    const int32_t N = NumPoints();
    const int32_t Big = std::max<int32_t>(16, static_cast<int32_t>(Round(std::sqrt(static_cast<double>(N)))));
    const int32_t Mid = static_cast<int32_t>(Round(std::sqrt(static_cast<double>(Big))));
    auto Time = [&Ref](int32_t I) { return static_cast<double>(Ref[static_cast<size_t>(I)].Delta); };
    auto Level = [&Ref](int32_t I) { return static_cast<double>(Ref[static_cast<size_t>(I)].Level); };
    auto Removable = [&](int32_t J) {
        const TMEnvPoint& Next = Points[static_cast<size_t>(J) + 1];
        return Time(J) >= X1 && Time(J) <= X2 && !Point_IsSpecial(J) && IsTensionShape(Next.Mode) &&
               Next.Tension == 0;
    };
    auto FitsLine = [&](int32_t K, int32_t J) {
        const double T0 = Time(K), T1 = Time(J + 1);
        if (T1 <= T0)
            return true;
        const double L0 = Level(K), Slope = (Level(J + 1) - L0) / (T1 - T0);
        for (int32_t I = K + 1; I <= J; ++I) {
            const double Diff = std::abs(Level(I) - (L0 + Slope * (Time(I) - T0)));
            if (Diff >= Threshold)
                return false;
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
        while (R < Limit && Removable(R + 1))
            ++R;
        int32_t Accepted = 0;
        for (int32_t Span : {Big, Mid, 1}) {
            const int32_t J = I + Span - 1;
            if (J <= R && FitsLine(K, J)) {
                for (int32_t M = I; M <= J; ++M)
                    Points[static_cast<size_t>(M)].Mode = MEnvDeletedMode;
                Accepted = Span;
                break;
            }
        }
        if (Accepted > 0) {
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
    if (X1 < 0) {
        X1 = 0;
        X2 = MEnvNoMaxTime;
    }
    Clean();
    ReportThreadProgressText(this, "Decimating envelope points...", 0, 1);
    DecimatePass(ExactLineThreshold, 0, X1, X2);
    if (Threshold > ExactLineThreshold) {
        ReportThreadProgress(this, 1, 1);
        DecimatePass(Threshold, 200, X1, X2);
    }
    Update();
}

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
        FrameTime = Sample.Tempo / (Rate * 60);
    }
    TSmoothingAR Followers[3];
    const double Root3 = std::sqrt(3.0);
    for (TSmoothingAR& F : Followers)
        SetupAttackRelease(F, Sample.MSToSamples(SmoothAtt) / Root3, Sample.MSToSamples(SmoothDec) / Root3);
    auto Smooth = [&Followers](double X) {
        for (TSmoothingAR& F : Followers)
            X = FollowValue(F, X);
        return X;
    };
    TWAVLockData Lock; // a disk-kept sample is read through a lock
    auto SampleAt = [&](int32_t Pos, TWAVChanNum Chan) {
        return Sample.WAVP ? Sample.GetSampleAt(Pos, Chan) : Sample.GetSampleAt(Lock, Pos, Chan);
    };
    Points.reserve(static_cast<size_t>(Frames));
    double Highest = 0;
    for (int32_t I = 0; I < Frames; ++I) {
        double V = SampleAt(I, 0);
        if (Sample.FNumChans == 2)
            V = (V + SampleAt(I, 1)) * 0.5;
        double L = (AnalyzeFlags & 2) ? (V + 1) * 0.5 : std::abs(V);
        if (I == 0) {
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
        for (int64_t I = 0; I < Tail; ++I)
            Point_Append(static_cast<float>(FrameTime), static_cast<float>(Smooth(0)), 0);
    }
    if (Highest > 0 && (!(AnalyzeFlags & 1) || Highest > 1))
        for (TMEnvPoint& Pt : Points)
            Pt.Level = static_cast<float>(Pt.Level / Highest);
    Decimate(1.0 / 512, -1, 0);
    if (AnalyzeFlags & 4)
        for (TMEnvPoint& Pt : Points)
            Pt.Mode = msSmooth;
    ScaleForMaxTime();
    if (HasTempo) {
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
        if (Pt.Delta >= AbruptDelta || !Point_CanMove(I - 1) || I == PointNums.SusLoop + 1 ||
            I == PointNums.Sus + 1 || !IsTensionShape(Pt.Mode))
            continue;
        const double D = std::abs(Pt.Level - Prev.Level);
        const float Shift = static_cast<float>(std::min((AbruptDelta - Pt.Delta) * D, static_cast<double>(Prev.Delta)));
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
    if (High <= Low)
        return;
    const double Scale = (MaxLevel - MinLevel) / (High - Low);
    for (TMEnvPoint& Pt : Points)
        Pt.Level = static_cast<float>(MinLevel + (Pt.Level - Low) * Scale);
    Update();
}

void TCustomMEnvelope::YFlip()
{
    for (TMEnvPoint& Pt : Points)
        Pt.Level = 1 - Pt.Level;
    Update();
}
