/*
 * Loads one picture and paints it swaying about the middle of its bottom edge. Load scales it and
 * makes the random choices once; Paint derives the angle from the time alone, warps the picture
 * into the scratch bitmap FTurned and blends that onto the target. Without a loaded picture Paint
 * does nothing.
 */
#include "Units/host/engine/PlugListDecoration.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include "Units/base/ProgramPaths.h"

std::mt19937 PickerRandom{std::random_device{}()};

namespace {

constexpr int32_t SwayFilter = 2;

} // namespace

std::u16string PickerDecorationFile() { return ProgramFolder + u"Artwork/PickerChan.png"; }

bool TPlugListDecoration::Load(const std::u16string& FileName, float Scaling)
{
    try {
        ChanBmp.LoadFromPNGFile(FileName);
    } catch (const std::exception&) {
        ChanBmp.SetSize(0, 0, 32);
    }
    if (!Loaded() || ChanBmp.BitCount() != 32) {
        ChanBmp.SetSize(0, 0, 32);
        return false;
    }
    if (Scaling != 1)
        ChanBmp.QuickStretch(Scaling, 0);
    // Only one kind of variation is drawn; the other keeps the value it had, such as the 0.075
    // sways per second set in the class.
    if (std::uniform_int_distribution<int32_t>(0, 1)(PickerRandom) == 0) {
        ChanYOfs = float(std::uniform_int_distribution<int32_t>(0, 79)(PickerRandom));
    } else {
        ChanRotOfs = std::uniform_real_distribution<float>(0.07f, 0.08f)(PickerRandom);
        ChanRotDepth = std::uniform_real_distribution<float>(0.1f, 0.3f)(PickerRandom);
    }
    return true;
}

void TPlugListDecoration::Paint(TDIB& D, float TimeMS, float Opacity)
{
    if (!Loaded() || Opacity <= 0)
        return;
    const double W = ChanBmp.Width(), H = ChanBmp.Height();
    // At 0.075 sways per second a full swing takes about 13.3 s.
    const double Angle = ChanRotDepth * std::sin(2 * std::numbers::pi * ChanRotOfs * TimeMS / 1000);
    // Turned about the middle of its foot, inside a box wide enough for any turn.
    const int32_t Side = int32_t(std::ceil(std::hypot(W, H))) * 2;
    FTurned.SetSize(Side, Side, 32);
    FTurned.FillRect(FTurned.GetRect(), 0, 256);
    const double FootX = Side / 2.0, FootY = Side / 2.0;
    const auto Turn = [&](double X, double Y) {
        const double DX = X - W / 2, DY = Y - H;
        return TPointA<double>{FootX + DX * std::cos(Angle) - DY * std::sin(Angle),
                               FootY + DX * std::sin(Angle) + DY * std::cos(Angle)};
    };
    const TWarpQuad From{{{0, 0}, {W, 0}, {W, H}, {0, H}}};
    const TWarpQuad To{{Turn(0, 0), Turn(W, 0), Turn(W, H), Turn(0, H)}};
    ChanBmp.WarpAffineQuad(FTurned, ChanBmp.GetRect(), FTurned.GetRect(), &From, &To, SwayFilter);
    // These offsets put the foot on D's bottom edge, half a picture width from its right: with W
    // 300, H 400 and D 1000 wide, Side is 1000, Left is 350 and the foot stands at 850.
    const int32_t Left = D.Width() - int32_t(W) - int32_t(FootX - W / 2);
    const int32_t Top = D.Height() - int32_t(FootY) + int32_t(ChanYOfs);
    FTurned.AlphaBlend_Alt(D, Left, Top, FTurned.GetRect(), std::clamp(int32_t(std::lround(Opacity * 256)), 0, 256));
}
