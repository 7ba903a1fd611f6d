#include "Units/controls/NumB.h"

#include "Units/base/Rounding.h"

namespace {

int32_t RoundI(double V) { return SaturatedInt32(Round(V)); }

} // namespace

void TNumBar::SetOptions(TNumBarOptions Value) { TQuickScroller::SetOptions((Value & ~nbCanSelect) | nbInteger); }

int32_t TNumBar::GetLineSize() const { return RoundI(TQuickScroller::LineSize()); }

int32_t TNumBar::PageSize() const { return RoundI(TQuickScroller::PageSize()); }

int32_t TNumBar::Min() const { return RoundI(TQuickScroller::Min()); }

int32_t TNumBar::Max() const { return RoundI(TQuickScroller::Max()); }

int32_t TNumBar::MoveMin() const { return RoundI(TQuickScroller::MoveMin()); }

int32_t TNumBar::MoveMax() const { return RoundI(TQuickScroller::MoveMax()); }

int32_t TNumBar::GetSmoothedPosition() { return RoundI(TQuickScroller::GetSmoothedPosition()); }
