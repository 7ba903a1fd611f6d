#pragma once
// The base of the control bar: a dock site that keeps one band record per row each docked child
// spans, in row order, docks a child at its bounds (the row from its top), moves a band under
// the mouse (or, dragged out of the bar, starts the child's dock drag), records where the bands
// are as where they were put, and computes its height from its rows when AutoSize is on. The
// placement of the bands is its descendant's.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Units/controls/QuickDock_BandLayout.h"
#include "Units/gui/QuickControls.h"

using TBandInfoEvent =
    std::function<void(TObject& Sender, TControl& Control, TRect& Insets, int32_t& PreferredSize, int32_t& RowCount)>;
using TBeginBandMoveEvent = std::function<void(TObject& Sender, TControl& Control, bool& AllowMove)>;
using TEndBandMoveEvent = std::function<void(TObject& Sender, TControl& Control)>;
// A band dragged out of the bar: Drag false keeps it in the bar.
using TBandDragEvent = std::function<void(TObject& Sender, TControl& Control, bool& Drag)>;
// The user moved a band: its control's new bounds.
using TBandMoveEvent = std::function<void(TObject& Sender, TControl& Control, TRect& ARect)>;

class TCustomControlBar : public TQuickCustomControl {
public:
    explicit TCustomControlBar(TComponent* AOwner);
    ~TCustomControlBar() override;

    int32_t RowSize() const { return FRowSize; }
    void SetRowSize(int32_t Value);
    bool RowSnap() const { return FRowSnap; }
    void SetRowSnap(bool Value);
    bool AutoSize = false;
    // Controls dragged over the bar dock into it.
    bool AutoDock = true;
    bool AutoDrag = true;
    TBandInfoEvent OnBandInfo;
    TBeginBandMoveEvent OnBeginBandMove;
    TEndBandMoveEvent OnEndBandMove;
    TBandDragEvent OnBandDrag;
    TBandMoveEvent OnBandMove;

    // The band records, in row order.
    std::vector<TBandRecord*> Bands() const;
    // Drops every band (unless one is being moved): the next alignment docks the children anew.
    void ResetDockItems();
    // Where the bands are becomes where they were put.
    void StickControls();
    // The control whose band is being moved, or nullptr.
    TControl* DragControl() const { return FDragControl; }

    // With AutoSize the height is the rows' (when there are bands).
    bool CheckNewSize(int32_t& NewWidth, int32_t& NewHeight) override;
    void GetSiteInfo(TControl& Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) override;
    void WndProc(TMessage& Message) override;

protected:
    // Before a control is docked: its insets and the rows it spans (1 when 0), then OnBandInfo.
    virtual void DoBandInfo(TControl& Control, TRect& Insets, int32_t& PreferredSize, int32_t& RowCount);
    // OnBeginBandMove's answer; OnEndBandMove.
    virtual bool DoBeginBandMove(TControl& Control);
    virtual void DoEndBandMove(TControl& Control);
    // Brings the records up to date with the children: Visible follows each control, a child
    // without a band is docked at its bounds, and Changed (or, without one, a child no longer
    // where the last layout put it) is docked anew. Returns that control.
    TControl* UpdateItems(TControl* Changed);
    // What the last layout gave each control, to find the one that moved itself.
    void Placed(TControl& Control, const TRect& Bounds) { FPlacedBounds[&Control] = Bounds; }
    int32_t RowHeight() const;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

    std::vector<std::unique_ptr<TBandRecord>> FItems;
    bool FAligning = false;
    int32_t FRowSize = 26;
    bool FRowSnap = true;
    TControl* FDragControl = nullptr;

private:
    void DockControl(TControl& Control, const TRect& Bounds);
    void UndockControl(TControl& Control);
    TBandRecord* BandAt(TPoint P) const;
    // Rows by the breaks, as the records stand.
    int32_t RowCount() const;
    TPoint FDragOffset{0, 0};
    std::map<TControl*, TRect> FPlacedBounds;
};
