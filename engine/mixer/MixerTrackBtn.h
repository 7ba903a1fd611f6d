#pragma once
// The body of one mixer strip: it paints the strip's background, header (number, icon, name),
// meter frame and meter, slot list and the current track's markers, and turns the mouse on the
// strip into selection, current-track changes, slot actions and menus. The other controls of
// the strip lie on top of it.
#include "Units/gui/QuickControls.h"
#include "platform/win/WinTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TDIB;
class TFXForm;
class TPluginRack;

// 0 idle, 1 pressed, 2 dragging to change the current track, 3 dragging to deselect, 4 to select.
extern int32_t StripDragState;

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
    TFXForm* FXForm = nullptr;

    // The slot of the strip's slot list at P (control coordinates); nullptr outside the list or
    // on a row past its slots.
    TPluginRack* GetSlotAt(TPoint P) const;
    void InvalidatePlugList() { InvalidateRect(PlugListR); }
    // The hint bar's text for the mouse at P.
    std::u16string HintAt(TPoint P) const;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    int32_t Track() const { return int32_t(Tag); }
    int32_t S(double X) const;
    void PaintMeter(TDIB& DIB, bool Selected);
    void PaintGap(TDIB& DIB);
    void PaintBody(TDIB& DIB);
    void PaintEdges(TDIB& DIB);
    void PaintSendMarkers(TDIB& DIB);
    void PaintIcon(TDIB& DIB);
    void PaintSlotList(TDIB& DIB);
    void PaintMeterFrame(TDIB& DIB, bool Selected);
    void PaintHeader(TDIB& DIB);
    void DragOver(TShiftState Shift, int32_t X);
};
