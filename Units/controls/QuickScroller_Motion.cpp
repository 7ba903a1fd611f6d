// The scroller's throw and elastic ends: a release after a drag coasts on with the speed of the
// last samples, decaying on the shared clock; an elastic scroller stretches past its move range
// with an ever stiffer bend and springs back when let go.
#include <algorithm>
#include <cmath>

#include "Units/controls/QuickScroller.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "platform/win/TimerQueues.h"

namespace {

// Samples closer than this give no throw.
constexpr uint32_t ThrowMinMs = 24;
// A throw while stretched dies within this.
constexpr int32_t OverstretchedInertiaMs = 250;

// The milliseconds a throw's distance is divided by: a pause before letting go weakens it
// quadratically.
double ThrowDivisor(uint32_t Elapsed)
{
    const double x = double(Elapsed) - 50;
    return x <= 0 ? double(Elapsed) : 50 + ((0.1 * x + 1) * (0.1 * x + 1) - 1) * 10;
}

} // namespace

TObjProc TQuickScroller::InertiaProc()
{
    return {[](void* Self) { static_cast<TQuickScroller*>(Self)->InertiaTick(); }, this};
}

void TQuickScroller::DoRelease()
{
    if (OnRelease)
        OnRelease(*this);
    if (FInertiaTime != 0 && FancyAnimationsLevel > 0) {
        TInertiaMem& M = InertiaMem;
        const double P = FPosition;
        M.Last = 0;
        if (M.Sampled) {
            const uint32_t Elapsed = timeGetTime() - M.PrevTime;
            if (Elapsed >= ThrowMinMs)
                M.Last = (P - M.Prev) / ThrowDivisor(Elapsed) * SharedAnimInterval;
        }
        M.Sampled = false;
        // A throw without a clock would never coast: it ends where it is.
        if (!(std::abs(M.Last) > Closeness()) || !ConnectSharedAnimTimer(InertiaProc(), true))
            SnapBack();
    } else {
        SnapBack();
    }
    SnapToPage();
}

void TQuickScroller::InertiaTick()
{
    int32_t T = FInertiaTime;
    if (IsOverstretched())
        T = std::min(T, OverstretchedInertiaMs);
    InertiaMem.Last *= float(SharedAnimDecayFactor(T));
    // One step a tick, however many frames it covers.
    UpdatePosition(FPosition + InertiaMem.Last, true, nbpSmoothed | nbpInternalInertia);
    if (std::abs(InertiaMem.Last) < Closeness()) {
        CancelInertia();
        SnapToPage();
    }
}

void TQuickScroller::CancelInertia()
{
    if (!DisconnectSharedAnimTimer(InertiaProc()))
        return;
    InertiaMem.Sampled = false;
    SnapBack();
}

bool TQuickScroller::IsOverstretched() const
{
    return (FOptions & nbElastic) && (FPosition < FMoveMin || FPosition > FMoveMax);
}

void TQuickScroller::SnapBack()
{
    if (IsOverstretched())
        UpdatePosition(FPosition < FMoveMin ? FMoveMin : FMoveMax, true, nbpSmoothed);
}

double TQuickScroller::ElasticBend(double V) const
{
    if (!(FOptions & nbElastic))
        return V;
    // At a whole zone of overshoot a sixth of it shows, and never more than pi/16 of it.
    if (const double Z = FMoveMin - FMin; V < FMoveMin && Z > 0)
        return FMoveMin - std::atan(4 * (FMoveMin - V) / Z) * 0.125 * Z;
    if (const double Z = FMax - FMoveMax; V > FMoveMax && Z > 0)
        return FMoveMax - std::atan(4 * (FMoveMax - V) / Z) * 0.125 * Z;
    return V;
}
