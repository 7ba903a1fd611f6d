/*
 * Each new pair is ordered, stretched to touch the raw pair of the column before unless a flag
 * forbids it, then widened or narrowed. TakePair has to run before Finish, which overwrites that
 * raw pair.
 */
#include "Units/gui/DIBVSegY.h"

#include <algorithm>
#include <utility>

void TVSegY::TakePair(float& a, float& b, uint32_t Flags)
{
    if (a < b)
        std::swap(a, b);
    if (!(Flags & VSegY_FirstColumn)) {
        yMax1 = yMax2;
        yMin1 = yMin2;
    }
    if (Flags & (VSegY_FirstColumn | VSegY_NoJoin)) {
        yMax2 = b;
        yMin2 = a;
    } else {
        yMax2 = std::min(b, OldyMax);
        yMin2 = std::max(a, OldyMin);
    }
}

void TVSegY::Finish(float a, float b, float Margin, uint32_t Flags)
{
    yMax2 -= Margin;
    yMin2 += Margin;
    if (Flags & VSegY_FirstColumn) {
        yMax1 = yMax2;
        yMin1 = yMin2;
    }
    OldyMax = b;
    OldyMin = a;
}

void TVSegY::Advance(float a, float b, int8_t Step, uint32_t Flags)
{
    static const float Margins[5] = {-0.25f, -0.125f, 0.0f, 0.125f, 0.25f};
    TakePair(a, b, Flags);
    float e = Margins[std::clamp<int32_t>(Step, -1, 3) + 1];
    // Narrowing stops where the limits meet: 10.0 and 10.3 at Step -1 give max(-0.25, -0.15), so
    // both end at 10.15.
    if (e < 0)
        e = yMin2 > yMax2 ? std::max(e, (yMax2 - yMin2) * 0.5f) : 0.0f;
    Finish(a, b, e, Flags);
}

void TVSegY::AdvanceThick(float a, float b, float Margin, uint32_t Flags)
{
    TakePair(a, b, Flags);
    Finish(a, b, Margin, Flags);
}
