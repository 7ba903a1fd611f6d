#pragma once
// A form with a wallpaper background (or its plain colour) and a drawn non-client frame: the
// wallpaper again, else black lines, a bevel and the colour of its caption bar.
#include "Units/gui/UnpaintedWPForm.h"
#include "Units/gui/WallPaper.h"

class TWPForm : public TUnpaintedWPForm {
public:
    explicit TWPForm(TComponent* AOwner);

    const TRect& Border() const { return FWallPaper.FBorder; }
    void SetBorder(const TRect& R) { FWallPaper.SetBorder(R); }
    // Not owned.
    TDIBmp* Bmp() const { return FWallPaper.FDIBmp; }
    void SetBmp(TDIBmp* Value) { FWallPaper.FDIBmp = Value; }
    // Black lines of the drawn frame.
    int32_t BlackBorderSize = 1;

    // The client wallpaper continues the one painted in the border.
    void SetWindowBorder(const TRect& R) override;
    void Paint() override;
    void WndProc(TMessage& Message) override;

private:
    TWallPaper FWallPaper;
};
