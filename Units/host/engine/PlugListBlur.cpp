/*
 * Blurs a rectangle sideways by handing bands of its rows to a shared thread bank: Run stores the
 * job in the members and the BlurBand tasks read it there, so it must be complete before the group
 * starts.
 */
#include "Units/host/engine/PlugListBlur.h"

#include <algorithm>

TPlugListBlur::TPlugListBlur(int32_t Bands)
{
    SharedThreadBank = AcquireThreadBankGroup(1, TaskGroup, Bands, 0, {&TPlugListBlur::BlurBand, this});
}

TPlugListBlur::~TPlugListBlur() { ReleaseThreadBankGroup(SharedThreadBank, TaskGroup); }

void TPlugListBlur::Run(TDIB& D, const TRect& R, int32_t Width)
{
    if (Width < 2 || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    BlurR_DIB = &D;
    BlurR = R;
    BlurW = Width | 1;
    if (SharedThreadBank)
        SharedThreadBank->RunTaskGroup(TaskGroup);
    else
        D.BlurRect(R, {BlurW, 1}, {BlurW / 2, 0});
}

void TPlugListBlur::BlurBand(void* Blur, TSTBTask* Task)
{
    auto& Self = *static_cast<TPlugListBlur*>(Blur);
    const int32_t Count = Self.TaskGroup->Count, Band = int32_t(Task->Tag);
    const TRect& R = Self.BlurR;
    const int32_t Height = R.Bottom - R.Top;
    // Neighbouring bands compute their shared edge alike, so no row is missed or done twice: 10
    // rows in 4 bands are cut at 0, 2, 5, 7 and 10.
    const int32_t Top = R.Top + Height * Band / Count, Bottom = R.Top + Height * (Band + 1) / Count;
    if (Bottom > Top)
        Self.BlurR_DIB->BlurRect({R.Left, Top, R.Right, Bottom}, {Self.BlurW, 1}, {Self.BlurW / 2, 0});
}

int32_t PickerBlurWidth(float Curve)
{
    // Curve 0 gives 59, 0.5 gives 31, and 1 gives 1, which Run skips.
    const int32_t W = int32_t((238 - 236 * std::clamp(Curve, 0.f, 1.f)) / 4);
    return W | 1;
}
