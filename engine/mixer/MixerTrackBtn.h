#pragma once
// The body of one mixer strip: its name, meter and slot-list areas, the separator gap at its
// left and the readout, which the strip's own painting and hit tests read; the other controls
// of the strip lie on top of it. Until the strip is painted in full it shows its body colour.
#include "Units/gui/QuickControls.h"
#include "platform/win/WinTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TPluginRack;

class TMixerTrackBtn : public TQuickGraphicControl {
public:
    explicit TMixerTrackBtn(TComponent* AOwner);

    TRect LabelR;
    TRect PlugListR;
    int32_t LeftGap = 0;
    TRectA<double> dBR{};
    std::u16string dBS;
    uint32_t BottomColor = 0;  // pixel form

    // The track's strip slot list and the row height, set by the layout.
    std::vector<TPluginRack*> MiniPlugins;
    int32_t SlotRowHeight = 1;

    // The slot of the strip's slot list at P (control coordinates); nullptr outside the list or
    // on a row past its slots.
    TPluginRack* GetSlotAt(TPoint P) const;
    void InvalidatePlugList() { InvalidateRect(PlugListR); }

protected:
    void Paint() override;
};
