#pragma once
// A component holding one image strip with the default size of its images.
#include "Units/gui/DIBmp.h"
#include "platform/vcl/Component.h"

class TDIBmpList : public TComponent {
public:
    explicit TDIBmpList(TComponent* AOwner);
    // For lists that draw their images themselves: Glyph stays none.
    struct NoGlyph {};
    TDIBmpList(TComponent* AOwner, NoGlyph);
    ~TDIBmpList() override;

    TDIBmp* Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TDIBmp& Value); // shares Value's store
    int32_t DefaultWidth = 0;
    int32_t DefaultHeight = 0;
    // Rescales the glyph to another pixels-per-inch value.
    void QuickStretch_PPI(int32_t SetValue, int32_t SetFlags) { FGlyph->QuickStretch_PPI(SetValue, SetFlags); }

private:
    void UpdateMetrics();
    std::unique_ptr<TDIBmp> FGlyph;
};
