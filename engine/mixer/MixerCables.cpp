/*
 * Works out the cables drawn from the current mixer track to the tracks that have a send knob,
 * along with their width, opacity and wobble. ComputeCables first counts the cables by pass (other
 * panels, then the current track's own panel) and by direction, as the spacing of each depends on
 * how many share its side. It then places them farthest first and files each under the panel it is
 * drawn in.
 */
#include "engine/mixer/MixerCables.h"

#include "Units/base/Rounding.h"

#include <cmath>

namespace {

constexpr float OtherPanelSag = 2.0f / 3.0f;
constexpr float CableSpread = 0.19f;

int32_t CableLength(double Scale, double X) { return int32_t(std::floor(X * Scale)); }

struct TCableEnds {
    float X0, Y0, X3, Y3, Bottom, Sag;
};

TCablePoints MakeCable(const TCableEnds& E, int32_t TrackNum, const TCableInput& In)
{
    const float D = CableEase(E.X3 - E.X0, In.StripWidth);
    // Both middle points share this height; a Sag above 1 puts them below Bottom.
    const float Ym = E.Y0 + (E.Bottom - E.Y0 + 0.3f) * E.Sag;
    TCablePoints C;
    C.P = {E.X0, E.Y0, E.X0 + 2.0f / 3.0f * D, Ym, E.X3, Ym, E.X3, E.Y3, D, float(CableLength(In.Scale, 20))};
    C.TrackNum = TrackNum;
    return C;
}

// Left of the current track from track 0 rightwards, then right of it from the last leftwards:
// the farthest first on each side.
std::vector<int32_t> PassOrder(int32_t Current)
{
    std::vector<int32_t> Order;
    for (int32_t H = 0; H < Current; ++H)
        Order.push_back(H);
    for (int32_t H = LastInsertFXTrack; H > Current; --H)
        Order.push_back(H);
    return Order;
}

} // namespace

float CableLineWidth(double Scale, bool Wide)
{
    const float W = std::max(1.075f * float(Scale), 1.4f);
    return Wide ? W * 1.15f : W;
}

// Short distances shrink with the square and keep their sign: with strips 40 wide the reach is
// 100, so 50 gives 25 and -50 gives -25. At the reach both formulas agree, so there is no jump.
float CableEase(float Dx, int32_t StripWidth)
{
    const float Reach = 2.5f * float(StripWidth);
    if (std::fabs(Dx) >= Reach)
        return Dx;
    return std::copysign(Dx * Dx / Reach, Dx);
}

// Opacity falls off with the square of the missing level: FXMaxLevel gives 255, and level 0 still
// gives 85, so the faintest cable stays visible.
int32_t CableAlpha(int32_t SendLevel)
{
    const float V = 1.0f - float(SendLevel) / float(FXMaxLevel);
    return int32_t(Round((1.0f - 2.0f / 3.0f * V * V) * 255.0f));
}

float CableWobble(float A, float Phi, int32_t Index)
{
    if (A <= 0)
        return 0;
    // The swing is at most a third of A. The index shifts the phase, so neighbouring cables don't
    // move together.
    return std::sin(2.0f * float(M_PI) * (A + Phi + 0.6367f * float(Index))) * A / 3.0f;
}

TPanelCables ComputeCables(const TCableInput& In)
{
    TPanelCables Out;
    const int32_t Cur = In.Current;
    const int32_t CurPanel = In.Strips[size_t(Cur)].Panel;
    const float W = In.LineWidth;
    const float Yc = float(Round(In.SendRowTop + In.SendRowHeight / 2.0)) + float(CableLength(In.Scale, 10)) + W / 2 -
                     float(In.BoxTop);
    const float Yh = float(In.SendRowTop) + 2.0f / 3.0f * float(In.SendRowHeight) - float(In.BoxTop);
    const std::vector<int32_t> Order = PassOrder(Cur);

    auto InPass = [&](int32_t H, bool SamePanel) {
        const TCableStrip& S = In.Strips[size_t(H)];
        return S.HasKnob && (S.Panel == CurPanel) == SamePanel;
    };
    // Within a panel the track number decides the side; across panels the panel number does.
    auto GoesRight = [&](int32_t H, bool SamePanel) { return SamePanel ? H > Cur : In.Strips[size_t(H)].Panel > CurPanel; };
    // Counts per pass (0 other panels, 1 same panel) and direction (0 left, 1 right).
    int32_t Count[2][2] = {};
    for (int32_t H : Order)
        for (int32_t Pass = 0; Pass < 2; ++Pass)
            if (InPass(H, Pass == 1))
                ++Count[Pass][GoesRight(H, Pass == 1)];
    const bool BothPasses = Count[0][0] + Count[0][1] > 0 && Count[1][0] + Count[1][1] > 0;
    // Left and right cables start half a width either side of the middle, so they just touch; when
    // both passes have cables, each side moves out by one more.
    const float Offset = BothPasses ? W / 2 + 1 : W / 2;

    for (int32_t Pass = 0; Pass < 2; ++Pass) {
        const bool SamePanel = Pass == 1;
        int32_t Rank[2] = {};
        for (int32_t H : Order) {
            if (!InPass(H, SamePanel))
                continue;
            const bool Right = GoesRight(H, SamePanel);
            const float Dir = Right ? 1.0f : -1.0f;
            const int32_t K = ++Rank[Right], N = Count[Pass][Right];
            const float X0 = In.CurrentX + Dir * Offset;
            const TCableStrip& Dest = In.Strips[size_t(H)];
            if (SamePanel) {
                const float Bottom = float(In.BoxHeight[size_t(CurPanel)] - CableLength(In.Scale, 4));
                // The farthest cable hangs least and the nearest most: of four, the first gets 0.4
                // and the last 1.0 times the square root of 2.
                const float Sag = (float(K) / float(N) * 0.8f + 0.2f) * 1.41421356237f;
                Out[size_t(CurPanel)].push_back(MakeCable({X0, Yc, Dest.KnobX, Yh, Bottom, Sag}, H, In));
                continue;
            }
            const float Bottom = float(In.BoxHeight[size_t(CurPanel)]);
            // The farthest track's cable runs out widest: of three with strips 100 wide, they
            // reach the bottom 57, 38 and 19 from X0.
            const float X3 = X0 + Dir * float(N - K + 1) * CableSpread * float(In.StripWidth);
            Out[size_t(CurPanel)].push_back(MakeCable({X0, Yc, X3, Bottom, Bottom, OtherPanelSag}, H, In));
            const float DestBottom = float(In.BoxHeight[size_t(Dest.Panel)]);
            // A cable to another panel is drawn in two pieces. This second one runs from the knob
            // down to the bottom of its own panel, leaning a third of a strip back towards the
            // current track.
            const float Back = Dest.KnobX - Dir * float(In.StripWidth) / 3.0f;
            Out[size_t(Dest.Panel)].push_back(MakeCable({Dest.KnobX, Yh, Back, DestBottom, DestBottom, OtherPanelSag}, H, In));
        }
    }
    return Out;
}
