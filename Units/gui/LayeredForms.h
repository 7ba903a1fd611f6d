#pragma once
// A form whose window shows a 32-bit image with per-pixel alpha: the form paints its whole image
// into its own bitmap, which is uploaded as the window's picture. Only the visible rectangle
// (Pos) takes the mouse; the margin around it (NCBorder) may hold shadows or glows that clicks
// pass through, here and on the desktop. A press inside moves the form, a press on the inner
// border resizes it, and it never takes the activation. With an Alpha above 255 it is an
// ordinary window that the image is copied onto. Sizes follow the main display context, which
// must exist.
#include <cstdint>
#include <memory>

#include "Units/gui/CustomWPForm.h"
#include "Units/gui/DIBmp.h"

class TLayeredForm : public TCustomWPForm {
public:
    explicit TLayeredForm(TComponent* AOwner);

    // Widths inside the visible rectangle that count as resize border.
    const TRect& InnerBorder() const { return FInnerBorder; }
    void SetInnerBorder(const TRect& Value) { FInnerBorder = Value; }
    // The margin between the window's edges and the visible rectangle (not the base's border).
    const TRect& NCBorder() const { return FNCBorder; }
    void SetNCBorder(const TRect& Value);
    // The window image: the visible rectangle (at least the minimum size) plus the margin.
    TDIBmp* DIB() const { return FDIB.get(); }
    // The visible rectangle on the screen.
    const TRect& Pos() const { return FPos; }
    // 0 no drag, -2 moving, 1..8 resizing by WM_SIZING edge.
    int32_t HitWhere() const { return FHitWhere; }
    int32_t Alpha() const { return FAlpha; }
    // Uploads again only when the value changes.
    void SetAlpha(int32_t A);
    // Called whenever the visible rectangle is set.
    TNotifyEvent OnResizing;

    // Paints and uploads at once; a waiting WM_PAINT has nothing left to do.
    void RefreshNow();
    // R in image coordinates; collected until the next WM_PAINT.
    void InvalidateRect(const TRect& R);
    void Invalidate() override;
    // R on the screen, at least 1 x 1; with Update the form repaints.
    void Relocate(const TRect& R, bool Update);
    void MakeVisible();
    // Window client coordinates to coordinates relative to Pos.
    void PosToClient(int32_t& X, int32_t& Y) const;
    // Keeps 16 scaled pixels of the form on the desktop on every side, whatever the window limits.
    void ClipWindowPos(int32_t& X, int32_t& Y, int32_t W, int32_t H) override;
    void UpdateWindowStyles() override;
    void WndProc(TMessage& Message) override;

protected:
    // -2 inside (a move), 1..8 the resize zone, for window client coordinates.
    virtual int32_t GetHitZone(int32_t X, int32_t Y);
    void PaintPending();
    void UpdateLayered();
    // Tells the window core which part lets clicks through: here the margin around Pos.
    virtual void DeclareMargin();
    void CreateWindowHandle(const TCreateParams& Params) override;
    void PaintWindow(HDC DC) override;
    void DoShow() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

    TRect FInnerBorder{0, 0, 0, 0};
    TRect FNCBorder{0, 0, 0, 0};
    int32_t SysHitWhere = 0; // the zone under the mouse, for the cursor
    bool CanUpdate = false;  // Relocate may repaint once the constructor has placed the form
    std::unique_ptr<TDIBmp> FDIB;
    TRect FPos{0, 0, 0, 0};
    TPoint FHitPoint{0, 0};
    int32_t FHitWhere = 0;
    int32_t FAlpha = 255;
    int32_t FAlphaMul = 256;
    TRect UpdateR{0, 0, 0, 0}; // waits to be painted and uploaded; empty when nothing does

private:
    // The window's place and size for the visible rectangle.
    void PlaceWindow();
    bool SetCursorForZone();
};
