// The segment shapes of multi-point curves and the coefficients Update derives for them, so that
// evaluation costs one formula per segment.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/audio/CustomMEnvelope.h"
#include "Units/audio/TensionCurve.h"
#include "Units/base/Rounding.h"

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
constexpr float SmallEpsilon = 1.0f / 16777216; // 2^-24

double Pow6MinusX(double X)
{
    const double X3 = X * X * X;
    return X3 * X3 - X;
}

// The single-curve-3 formula at x in 0..1.
double SingleCurve3(const TMEnvPoint& Pt, double X)
{
    // Both forms run from 0 at x = 0 to 1 at x = 1, or to 0.5 once UpdateSegment has halved Coef2
    // and Coef3 for the double curve.
    if (Pt.TensionSign > 0)
        return Pt.Coef2 / (1 - Pt.Coef1 * (1 - X)) - Pt.Coef3;
    return Pt.Coef2 / (1 - Pt.Coef1 * X) - Pt.Coef3;
}

} // namespace

// Mode can be any byte from a stored state; the bound keeps the shift count below 32.
bool IsTensionShape(uint8_t Mode) { return Mode < 32 && ((MEnvTensionShapes >> Mode) & 1); }

// Maps the position in the segment, 0 to 1, to the share of the level change reached. It relies on
// the coefficients left by UpdateSegment or UpdateSmoothSegment, so a point changed without Update
// keeps its old bend.
double MEnvSegmentShape(const TMEnvPoint& Pt, double P)
{
    const int S = Pt.TensionSign;
    if (S == MEnvStraightLine)
        return P;
    const double C1 = Pt.Coef1, C2 = Pt.Coef2, C3 = Pt.Coef3;
    switch (Pt.Mode) {
    case msSingleCurve:
        return TensionValue(TTensionParams{Pt.Coef1, Pt.Coef2, Pt.Coef3}, P);
    case msDoubleCurve: {
        const TTensionParams T{Pt.Coef1, Pt.Coef2, Pt.Coef3};
        return P < 0.5 ? TensionValue(T, 2 * P) / 2 : 1 - TensionValue(T, 2 * (1 - P)) / 2;
    }
    case msHold:
        return 0;
    case msStairs:
        return static_cast<double>(Round(C1 * P - C3)) * C2;
    case msSmoothStairs: {
        // Q - K is the place within one stair, and V runs from -1 to 1 across it. The cube is flat
        // where V is 0, at whole multiples of Coef2; the other form is steep there and flat half a
        // stair away.
        const double Q = C1 * P - 0.5;
        const double K = static_cast<double>(Round(Q - 0.5));
        const double V = 2 * (Q - K) - 1;
        const double H = S >= 0 ? V * V * V : std::copysign(1 - std::pow(1 - std::fabs(V), 3), V);
        return (K + H / 2 + 1) * C2;
    }
    case msPulse:
        // The lowest bit alternates between 0 and 1. With N = 0, Coef1 is 2, giving 0 then 1 for
        // tension above 0, and 1 then 0 below it.
        return static_cast<double>(Round(C1 * P - C3) & 1);
    case msWave: {
        // Coef1 is N + 0.5, so both waves start at 0 and end at 1 after N full cycles and a half.
        if (S < 0)
            return (std::sin((C1 * P + 0.75) * C2) + 1) / 2;
        const double Q = C1 * P - 0.5;
        return std::fabs(2 * (Q - static_cast<double>(Round(Q - 0.5))) - 1);
    }
    case msSingleCurve2: {
        // At tension -1 this reduces to P^6 and at 1 to 1 - (1 - P)^6; smaller tensions blend
        // towards the straight line.
        const double X = S <= 0 ? P : 1 - P;
        return P - Pow6MinusX(X) * C1;
    }
    case msDoubleCurve2: {
        if (P < 0.5) {
            const double M = 2 * P;
            const double X = S > 0 ? 1 - M : M;
            return (M - Pow6MinusX(X) * C1) / 2;
        }
        const double U = 2 * (1 - P);
        const double X = S > 0 ? 1 - U : U;
        return 1 - (U - Pow6MinusX(X) * C1) / 2;
    }
    case msHalfSine: {
        const double W = S > 0 ? std::sin(P * std::numbers::pi / 2) : 1 - std::cos(P * std::numbers::pi / 2);
        return P - (P - W) * C1;
    }
    case msSmooth: {
        const double P2 = P * P;
        // A cubic from 0 to 1 with start slope Coef2 and end slope Coef1, mixed with the straight
        // line by Coef3.
        return P + (3 * P2 - 2 * P2 * P + P2 * (P - 1) * C1 + P * (P - 1) * (P - 1) * C2 - P) * C3;
    }
    case msSingleCurve3:
        return SingleCurve3(Pt, P);
    case msDoubleCurve3:
        return P < 0.5 ? SingleCurve3(Pt, 2 * P) : 1 - SingleCurve3(Pt, 2 * (1 - P));
    default:
        return 0;
    }
}

int32_t TCustomMEnvelope::Point_GetTensionSteps(int32_t Index) const
{
    const TMEnvPoint& Pt = Points[Index];
    if (Pt.Mode < msStairs || Pt.Mode > msWave)
        return -1;
    const float Exponent = static_cast<float>(1 - 0.6 * std::fabs(Pt.Tension));
    // Steps get fewer as tension grows either way: a magnitude of 0 leads to N = 1000, 0.5 to 16
    // and 1 to 0.
    const float Steps = static_cast<float>(std::exp(Exponent * std::log(1000001.0)) - 1);
    int64_t N = Round(Steps * 0.001);
    // For these stairs UpdateSegment divides by N, so N must be at least 1.
    if (Pt.Mode == msStairs && Pt.Tension >= 0)
        ++N;
    return static_cast<int32_t>(std::clamp<int64_t>(N, 0, 1 << 30));
}

void TCustomMEnvelope::UpdateSegment(int32_t Index)
{
    TMEnvPoint& Pt = Points[Index];
    const float T = Pt.Tension;
    Pt.TensionSign = T > 0 ? 1 : (T < 0 ? -1 : 0);
    const double G = T >= 0 ? 1 : -1;
    const double N = Point_GetTensionSteps(Index);
    switch (Pt.Mode) {
    case msSingleCurve:
    case msDoubleCurve: {
        const float Steep = static_cast<float>(std::exp(static_cast<float>(std::fabs(T)) * std::log(1000001.0)) - 1);
        TTensionParams Tp{Pt.Coef1, Pt.Coef2, Pt.Coef3};
        InitTensionCurve(Tp, static_cast<float>(Pt.TensionSign * static_cast<double>(Steep)));
        Pt.Coef1 = Tp.Scale;
        Pt.Coef2 = Tp.InvScale;
        Pt.Coef3 = Tp.Ln_Vol;
        break;
    }
    case msStairs:
        // With tension above 0, N = 4 gives Coef1 5 and Coef2 1/4: five treads from 0 up to 1.
        // Below 0, N = 3 gives Coef1 4 and Coef2 1/5: four treads from 0.2 to 0.8 that touch
        // neither end level.
        Pt.Coef1 = static_cast<float>(N + 1);
        Pt.Coef3 = static_cast<float>(G * 0.5);
        Pt.Coef2 = static_cast<float>(1 / (Pt.Coef1 - G));
        break;
    case msSmoothStairs:
        Pt.Coef1 = static_cast<float>(N + 1);
        Pt.Coef2 = 1 / Pt.Coef1;
        break;
    case msPulse:
        Pt.Coef3 = static_cast<float>(G * 0.5);
        Pt.Coef1 = static_cast<float>(2 * (N + 1));
        Pt.Coef2 = static_cast<float>(TwoPi);
        break;
    case msWave:
        Pt.Coef1 = static_cast<float>(N + 0.5);
        Pt.Coef2 = static_cast<float>(TwoPi);
        // Half a triangle cycle is the straight line itself, so the shorter path gives the same
        // result.
        if (N == 0 && Pt.TensionSign > 0)
            Pt.TensionSign = MEnvStraightLine;
        break;
    case msSingleCurve2:
    case msDoubleCurve2:
        Pt.Coef1 = T;
        break;
    case msHalfSine:
        Pt.Coef1 = std::fabs(T);
        break;
    case msSingleCurve3:
    case msDoubleCurve3: {
        // The lower bound keeps Coef1 above 0 for the division below. The factor 0.9 stops it at
        // 0.999 for a tension of 1, so the denominator in SingleCurve3 does not reach 0.
        const double X = std::max(0.9 * std::fabs(T), 1.0 / 65536);
        Pt.Coef1 = static_cast<float>(1 - (1 - X) * (1 - X) * (1 - X));
        const float Q = (1 - Pt.Coef1) / Pt.Coef1;
        Pt.Coef2 = Pt.Coef3 = Q;
        if (Pt.TensionSign > 0) {
            Pt.Coef2 = -Q;
            Pt.Coef3 = -Q - 1;
        }
        if (Pt.Mode == msDoubleCurve3) {
            Pt.Coef2 /= 2;
            Pt.Coef3 /= 2;
        }
        break;
    }
    default:
        break;
    }
    // Comes after the switch, whose cases still read TensionSign as a sign.
    if (IsTensionShape(Pt.Mode) && T == 0)
        Pt.TensionSign = MEnvStraightLine;
}

// A monotone cubic through the neighbouring levels; inside the sustain loop the neighbours wrap
// around the loop.
void TCustomMEnvelope::UpdateSmoothSegment(int32_t Index, int32_t LoopStart, int32_t LoopEnd)
{
    const int32_t N = NumPoints();
    const bool Folds = PointNums.SusLoop >= 0 && PointNums.SusLoop + 1 < RealSusNum && LoopStart < Index &&
                       Index <= LoopEnd;
    auto Neighbour = [&](int32_t K) {
        int32_t J = Index + K;
        if (Folds) {
            // Within a round LoopStart and LoopEnd are the same place: with LoopStart 2 and
            // LoopEnd 5, the point after 5 is 3 and the one before 3 is 5.
            const int32_t Len = LoopEnd - LoopStart;
            while (J > LoopEnd) J -= Len;
            while (J <= LoopStart) J += Len;
        }
        return J >= 0 && J < N ? J : -1;
    };
    TMEnvPoint& Pt = Points[Index];
    const float M = std::max(Pt.Delta, SmallEpsilon);
    const float Li = Pt.Level;
    const int32_t Prev = Neighbour(-1), Next = Neighbour(1);
    const float La = Prev >= 0 ? Points[Prev].Level : Li;
    float W = 1, Lb = La;
    // Only a smooth neighbouring segment lends its slope; otherwise Lb = La, or Lc = Li below,
    // makes the slope at that end 0.
    if (Prev >= 0 && Points[Prev].Mode == msSmooth) {
        W = Points[Prev].Delta / M;
        const int32_t Prev2 = Neighbour(-2);
        Lb = Prev2 >= 0 ? Points[Prev2].Level : La;
    }
    float U = 1, Lc = Li;
    if (Next >= 0 && Points[Next].Mode == msSmooth) {
        U = Points[Next].Delta / M;
        Lc = Points[Next].Level;
    }
    const float O = Li - La;
    if (std::fabs(O) < SmallEpsilon) {
        Pt.TensionSign = MEnvStraightLine;
        return;
    }
    U = std::max(U, SmallEpsilon);
    W = std::max(W, SmallEpsilon);
    // Slopes after and before the segment, relative to its own slope.
    const float Dn = static_cast<float>(((static_cast<double>(Lc) - La) / O - 1) / U);
    const float Dp = static_cast<float>(-((static_cast<double>(Lb) - La) / O) / W);
    const float A = 2 * U + 1, B = U + 2;
    // A weighted harmonic mean of the segment's own slope, 1, and Dn: U = 1 and Dn = 3 give 3 * 6
    // / (9 + 3) = 1.5. It stays below 3, and a turning point (Dn <= 0) gets slope 0, so the curve
    // does not overshoot its levels.
    Pt.Coef1 = Dn <= 0 ? 0 : static_cast<float>(Dn * (static_cast<double>(A) + B) / (static_cast<double>(A) * Dn + B));
    const float A2 = 2 + W, B2 = 1 + 2 * W;
    Pt.Coef2 = Dp <= 0 ? 0 : static_cast<float>(Dp * (static_cast<double>(A2) + B2) / (A2 + static_cast<double>(B2) * Dp));
    Pt.Coef3 = 1 - std::fabs(Pt.Tension);
}

// Sets how much of the level offset each point takes: falling to 0 at the decay point, rising to 1
// at S, staying there up to E, then falling to 0 at the last point unless MEC_SustainOfs keeps it
// at 1. With D = 1 and deltas 1 and 3, point 0 gets (4 - 1) / 4 = 0.75.
void TCustomMEnvelope::UpdateSusLevelMuls(int32_t D, int32_t E, int32_t S, double Td, double Ts, double Tr)
{
    constexpr double MinTime = 1.0 / 65536;
    double H = Td;
    for (int32_t I = 0; I < NumPoints(); ++I) {
        TMEnvPoint& Pt = Points[I];
        double Weight = 0;
        if (I < D) {
            H -= Pt.Delta;
            Weight = H / std::max(Td, MinTime);
        } else if (I == D) {
            H = 0;
        } else if (I <= E) {
            H += Pt.Delta;
            Weight = I <= S ? H / std::max(Ts, MinTime) : 1;
        } else {
            H -= Pt.Delta;
            Weight = (FCaps & MEC_SustainOfs) ? 1 : H / std::max(Tr, MinTime);
        }
        if (I == E && I >= D)
            H = Tr;
        Pt.SusLevelMul = static_cast<float>(Weight);
    }
}

// Must run after a change to the points or special points, since evaluation relies on what is
// derived here. The deltas are repaired first because the sums and the smooth slopes use them.
void TCustomMEnvelope::Update()
{
    const int32_t N = NumPoints();
    const TMEnvPointNums& Nums = PointNums;
    const int32_t D = std::max(Nums.Dec, 0);
    const int32_t E = Nums.Sus >= 0 ? Nums.Sus : N - 1;
    const int32_t S = Nums.SusLoop >= 0 ? Nums.SusLoop : E;

    HasArp = false;
    RealSusNum = Nums.Sus;
    // A loop without a sustain point runs to the last point.
    if (Nums.Sus < 0 && Nums.SusLoop >= 0)
        RealSusNum = N - 1;

    double Td = 0, Ts = 0, Tr = 0;
    for (int32_t I = 0; I < N; ++I) {
        float& Delta = Points[I].Delta;
        if (!(Delta >= 0)) // NaN too
            Delta = 0;
        if (I <= D)
            Td += Delta;
        else if (I <= S)
            Ts += Delta;
        if (I > E)
            Tr += Delta;
    }

    for (int32_t I = 1; I < N; ++I) {
        if (Points[I].Mode == msSmooth) {
            Points[I].TensionSign = Points[I].Tension > 0 ? 1 : (Points[I].Tension < 0 ? -1 : 0);
            UpdateSmoothSegment(I, S, E);
        } else {
            UpdateSegment(I);
        }
        // Breaks count only up to the sustain point, so without one HasArp stays false.
        if (Points[I].ArpBreak != 0 && I <= Nums.Sus)
            HasArp = true;
    }

    UpdateSusLevelMuls(D, E, S, Td, Ts, Tr);

    ZeroLoop = RealSusNum >= 0 && Nums.SusLoop >= 0 &&
               Point_GetTime(RealSusNum) - Point_GetTime(Nums.SusLoop) <= 0;
    // A loop of no length is held, and a held curve passes no further breaks.
    if (ZeroLoop)
        HasArp = false;
}
