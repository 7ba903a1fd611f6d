// The routing cables' boxes: painting each panel's cables and the wobble that follows a change
// of the current track, on the shared animation clock.
#include "engine/mixer/FXForm.h"

#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/MixerTracks.h"

namespace {

constexpr uint32_t CableBaseColor = 0xFFA8E44A;
constexpr uint32_t CableEndColor = 0xFFB8A452;
// The wobble's amplitude starts at 1 and is multiplied down on the shared clock with this time
// constant; below WobbleEnd it counts as still.
constexpr int32_t WobbleTimeConstantMS = 2000;
constexpr float WobbleEnd = 0.02f;

// Replaces the top byte and keeps the colour: 0xFFA8E44A with alpha 0x80 becomes 0x80A8E44A. Alpha
// has to lie in 0..255, since higher bits are shifted out.
uint32_t WithAlpha(uint32_t Color, int32_t Alpha) { return (Color & 0xFFFFFF) | uint32_t(Alpha) << 24; }

} // namespace

void TFXForm::InvalidateCables()
{
    if (!FMixer.Options.ShowCables)
        return;
    for (const TTracksPanel& P : FTracksPanel)
        P.CablesPanel->Invalidate();
}

// A call during a running wobble starts it afresh at full amplitude with a new phase. If the clock
// refuses the connection, the flag and the amplitude go back to rest, or the cables would stay
// bent with nothing to calm them.
void TFXForm::StartCableWobble()
{
    if (FancyAnimationsLevel <= 1 || !FMixer.Options.ShowCables)
        return;
    FWobbleA = 1;
    FWobblePhi = float(FWobbleRandom.val32() * (1.0 / 4294967296.0));
    FWobbleRunning = true;
    if (!ConnectSharedAnimTimer({&CableWobbleTick, this}, true)) {
        FWobbleRunning = false;
        FWobbleA = 0;
    }
}

// The clock's callback and object must be the same pair that StartCableWobble connected. The
// repaint comes after the amplitude has been set to exactly 0, so the last frame shows the cables
// at rest.
void TFXForm::StepCableWobble()
{
    FWobbleA *= float(SharedAnimDecayFactor(WobbleTimeConstantMS));
    if (FWobbleA < WobbleEnd) {
        FWobbleA = 0;
        FWobbleRunning = false;
        DisconnectSharedAnimTimer({&CableWobbleTick, this});
    }
    InvalidateCables();
}

void TFXForm::CablesPanelMPaint(int32_t Side)
{
    TQuickPaintBox& Box = *FTracksPanel[size_t(Side)].CablesPanel;
    TDIB* DIB = Box.QuickCanvas().FDIB;
    if (!DIB)
        return;
    uint32_t Base = CableBaseColor, End = CableEndColor;
    if (!FMixer.Track(CurrentFXTrack()).Enabled) {
        // With the current track disabled, both colours go halfway to the middle panel's colour,
        // whichever side is painted. The OR makes them opaque again before WithAlpha sets each
        // cable's own alpha.
        const uint32_t Panel = OpaqueFromTColor(uint32_t(FTracksPanel[1].Panel->Color()));
        Base = MixColors(Base, Panel, 128) | 0xFF000000;
        End = MixColors(End, Panel, 128) | 0xFF000000;
    }
    const float Scroll = float(FTracksPanel[size_t(Side)].Panel->HPos());
    const double Width = CableLineWidth(MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0, FMixer.Options.FXViewMode >= 2);
    const bool Gradient = FancyAnimationsLevel >= 3;
    DIB->Agg2D_ResetTransform();
    TAgg2D& A = DIB->Agg2D();
    A.blendMode(TAgg2D::BlendAlpha);
    A.noFill();
    A.lineWidth(Width);
    const std::vector<TCablePoints>& Points = FTracksPanel[size_t(Side)].Points;
    for (size_t I = 0; I < Points.size(); ++I) {
        const TVectorWheel* Knob = FControls[size_t(Points[I].TrackNum)].SendWheel;
        // The opacity comes from the send wheel's value, so a cable without a wheel is not drawn.
        // The index still advances, which keeps the other cables' wobble unchanged.
        if (!Knob)
            continue;
        const int32_t Alpha = CableAlpha(Knob->Value());
        const std::array<float, 10>& P = Points[I].P;
        const float Q = CableWobble(FWobbleA, FWobblePhi, int32_t(I));
        A.resetPath();
        A.moveTo(P[0] - Scroll, P[1]);
        // The ends stay fixed and only the control points move. With Q = 0.5 and P[9] = 10 the
        // first one drops by 5 and the second rises by 2.5, which bends the cable into a slight S.
        A.cubicCurveTo(P[2] - Scroll + Q * P[8], P[3] + Q * P[9], P[4] - Scroll, P[5] - Q * P[9] / 2, P[6] - Scroll, P[7]);
        if (Gradient) {
            DIB->Agg2D_3xGradient(WithAlpha(End, Alpha), WithAlpha(Base, Alpha), WithAlpha(End, Alpha),
                                  Agg2DGradientSize / 2, 0, 0, 0, TAgg2D::LineGradient);
            A.linearGradient(P[0] - Scroll, P[1], P[6] - Scroll, P[7], TAgg2D::LineGradient);
        } else {
            A.lineColor(WithAlpha(Base, Alpha));
        }
        A.drawPath(TAgg2D::StrokeOnly);
    }
}
