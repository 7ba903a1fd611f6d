#pragma once
// A button whose effect position and glyph size a test can set directly, to paint any moment of
// an effect without running the clock, and whose menus a test can open against any side.
#include "Units/controls/MyTransBtn.h"

class TButtonProbe : public TCustomQuickBtn {
public:
    using TCustomQuickBtn::TCustomQuickBtn;
    using TCustomQuickBtn::OpenPopup;
    void SetFXStep(int32_t Value) { FX_Step = Value; }
    void SetGlyphSize(int32_t W, int32_t H)
    {
        GlyphW = W;
        GlyphH = H;
    }
};
