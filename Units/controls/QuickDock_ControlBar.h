#pragma once
// The control bar that holds the dockable tool bars in rows of bands: it lays the bands out on
// every alignment (QuickDock_BandLayout), tells a tool bar when its band move starts and ends,
// and paints a tiled wallpaper or a plain fill framed a shade darker.
#include <memory>

#include "Units/controls/QuickDock_ControlBarBase.h"
#include "Units/gui/WallPaper.h"

class TQuickControlBar : public TCustomControlBar {
public:
    explicit TQuickControlBar(TComponent* AOwner);
    ~TQuickControlBar() override;

    TDIBmp& WallPaper() { return *FDIBmp; }
    void SetWallPaper(const TDIB& Picture);
    TNotifyEvent OnPaint;
    TWallPaper FWallPaper;
    // The right (X) and bottom (Y) inset of every band.
    TPoint Overlap{0, 0};

    // Alignment held while many bars change; the end docks every child anew in child order.
    void BeginUpdate() { DisableAlign(); }
    void EndUpdate();

    void ChangeScale(int32_t M, int32_t D) override;
    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void WndProc(TMessage& Message) override;
    void Paint() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void DoBandInfo(TControl& Control, TRect& Insets, int32_t& PreferredSize, int32_t& RowCount) override;
    bool DoBeginBandMove(TControl& Control) override;
    void DoEndBandMove(TControl& Control) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;

private:
    void LayoutBands(TControl* AControl, const TRect& Rect);
    bool ParentFormMinimized();

    int32_t MouseDownHeight = 0;
    std::unique_ptr<TDIBmp> FDIBmp;
};
