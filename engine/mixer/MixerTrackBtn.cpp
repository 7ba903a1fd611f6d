#include "engine/mixer/MixerTrackBtn.h"

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControlCanvas.h"

#include <algorithm>

TMixerTrackBtn::TMixerTrackBtn(TComponent* AOwner) : TQuickGraphicControl(AOwner) { SetTransparent(false); }

TPluginRack* TMixerTrackBtn::GetSlotAt(TPoint P) const
{
    if (!PtInRect(PlugListR, P) || MiniPlugins.empty())
        return nullptr;
    const int32_t Row = std::clamp((P.Y - PlugListR.Top) / std::max(SlotRowHeight, 1), 0, 9);
    return Row < int32_t(MiniPlugins.size()) ? MiniPlugins[size_t(Row)] : nullptr;
}

void TMixerTrackBtn::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (DIB)
        DIB->FillRect(TRect{0, 0, Width(), Height()}, BottomColor | 0xFF000000u, 256);
}
