#pragma once
// The plain label: a windowless control showing its caption on one line in its font, placed
// by its alignment, over its colour unless transparent.
#include "platform/vcl/WinControl.h"

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);

protected:
    void Paint() override;

private:
    TAlignment FAlignment = taLeftJustify;
    bool FTransparent = false;
};
