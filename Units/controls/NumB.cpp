/*
 * Narrows the scroller's values to whole numbers: each getter here asks the base class and rounds
 * its answer on the way out, storing nothing itself.
 */
#include "Units/controls/NumB.h"

#include "Units/base/Rounding.h"

// Masked before the or, so selection stays off whatever the caller passes.
void TNumBar::SetOptions(TNumBarOptions Value) { TQuickScroller::SetOptions((Value & ~nbCanSelect) | nbInteger); }

int32_t TNumBar::GetLineSize() const { return RoundInt32(TQuickScroller::LineSize()); }

int32_t TNumBar::PageSize() const { return RoundInt32(TQuickScroller::PageSize()); }

int32_t TNumBar::Min() const { return RoundInt32(TQuickScroller::Min()); }

int32_t TNumBar::Max() const { return RoundInt32(TQuickScroller::Max()); }

int32_t TNumBar::MoveMin() const { return RoundInt32(TQuickScroller::MoveMin()); }

int32_t TNumBar::MoveMax() const { return RoundInt32(TQuickScroller::MoveMax()); }

int32_t TNumBar::GetSmoothedPosition() { return RoundInt32(TQuickScroller::GetSmoothedPosition()); }
