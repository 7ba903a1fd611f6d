/*
 * Keeps the default image size in step with the glyph, through the glyph's change event.
 */
#include "Units/gui/BmpLists.h"

TDIBmpList::TDIBmpList(TComponent* AOwner) : TComponent(AOwner), FGlyph(std::make_unique<TDIBmp>())
{
    FGlyph->OnChange = [this](TGraphic&) { UpdateMetrics(); };
}

// FGlyph stays null here, so SetGlyph and QuickStretch_PPI, which dereference it, must not be
// called on such a list.
TDIBmpList::TDIBmpList(TComponent* AOwner, NoGlyph) : TComponent(AOwner) {}

TDIBmpList::~TDIBmpList() = default;

void TDIBmpList::SetGlyph(const TDIBmp& Value) { FGlyph->Assign(Value); }

void TDIBmpList::UpdateMetrics()
{
    // An emptied glyph leaves the last default size standing.
    if (FGlyph->GetEmpty())
        return;
    DefaultWidth = FGlyph->ILWidth();
    DefaultHeight = FGlyph->Height();
}
