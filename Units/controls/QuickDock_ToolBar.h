#pragma once
// The dockable tool bar: a wallpaper control with a grip at its left edge (pressed, it drags the
// bar out of its control bar or moves the floating bar's window; with Shift it hides the bar)
// and, when sizable, a sizing strip at its right edge. It docks into control bars and floats in
// a window of its own (QuickDock_FloatForm), with a moving preview while dragged
// (QuickDock_DragPreview). What it shows inside its owner paints (OnPaint) or holds.
#include <cstdint>

#include "Units/base/FormPlacement.h"
#include "Units/gui/WPControl.h"

enum TQuickToolbarOption : uint8_t { qtbHSizable = 1 };
using TQuickToolbarOptions = uint8_t;

// The grip's cursor in the screen's list.
constexpr TCursor crToolbarGrip = 206;

class TQuickToolBar : public TWPControl, public TPlacedControl {
public:
    explicit TQuickToolBar(TComponent* AOwner);
    using TWPControl::SetBounds;

    // Hides TWPControl's options of the same name.
    TQuickToolbarOptions Options() const { return FOptions; }
    void SetOptions(TQuickToolbarOptions Value) { FOptions = Value; }
    int32_t HandleSize() const { return FHandleSize; }
    void SetHandleSize(int32_t Value) { FHandleSize = Value; }
    TNotifyEvent OnVisibleChanged, OnDragChanged;
    // The width a reset restores.
    int32_t DefaultWidth = 0;

    // True while docked-dragged, band-moved or sized; each change fires OnDragChanged.
    bool IsDragged() const { return FIsDragged; }
    void SetIsDragged(bool Value);
    // Back to DefaultWidth.
    void ResetWidth();

    void ChangeScale(int32_t M, int32_t D) override;
    void WndProc(TMessage& Message) override;
    void DoStartDock(TDragDockObject*& DragObject) override;
    void DoEndDock(TObject* Target, int32_t X, int32_t Y) override;

    // Saved placement: docked in its site, or floating at its window's place.
    std::u16string GetName() const override { return Name(); }
    TPlacementBounds GetBounds() const override { return {Left(), Top(), Width(), Height()}; }
    void SetBounds(const TPlacementBounds& B) override { SetBounds(B.Left, B.Top, B.Width, B.Height); }
    bool GetVisible() const override { return Visible(); }
    void SetVisible(bool Value) override { TWPControl::SetVisible(Value); }
    TPlacedControl* GetParent() const override;
    bool IsDockable() const override { return true; }
    bool IsFloating() const override { return Floating(); }
    TPlacedControl* GetHostDockSite() const override;
    void FloatAt(const TPlacementBounds& B) override;
    void DockInto(TPlacedControl* Site) override;

private:
    bool InGrip(TPoint P) const { return P.X < FHandleSize; }
    bool InStrip(TPoint P) const { return (FOptions & qtbHSizable) && P.X >= Width() - FHandleSize; }
    // Floating: a dock drag past the system's distance; docked: the press goes on to the parent
    // (the control bar moves the band).
    void StartGripDrag(const TMessage& Message);
    void SizeTo(int32_t ScreenX);
    void ResetParentBands();
    LRESULT TouchHitTest(const TTouchHitTestingInput& Input);

    int32_t FHandleSize = 8;
    int32_t CurrentAction = 0; // 1 while sized by the strip
    int32_t HitPoint = 0;      // the press's screen x less the width
    TQuickToolbarOptions FOptions = 0;
    bool FIsDragged = false;
};
