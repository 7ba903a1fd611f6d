#pragma once
// The base of the program's dialogs: a vector form of fixed size with a designed caption bar
// carrying the caption buttons (made by the controls unit through the control factory), and a
// bottom row of buttons lined up by their tags: a control with custom alignment and a tag from
// 100 to 130 sits one pixel above the top of the remaining area, at its left for tag 100 and at
// its right otherwise, in the order of the tags.
//
// A derived dialog builds its own design in its constructor, inside a TLoadingBracket, as this
// class does, and fixes a changed size with SetNoResize after it.
#include "Units/gui/QuickBtnIntf.h"
#include "Units/gui/VectorForm.h"

class TNewCaption;

class TVNBaseVectorForm : public TVectorForm {
public:
    explicit TVNBaseVectorForm(TComponent* AOwner);

    TNewCaption* NewCaption = nullptr;
    ISysBtn* MaxBtn = nullptr;
    ISysBtn* MinBtn = nullptr;
    ISysBtn* MenuBtn = nullptr;
    ISysBtn* CaptionizeBtn = nullptr;
    ISysBtn* CloseBtn = nullptr;

    bool FormAlignInsertBefore(TWinControl& Sender, TControl& C1, TControl& C2);
    void FormAlignPosition(TWinControl& Sender, TControl& Control, int32_t& NewLeft, int32_t& NewTop,
                           int32_t& NewWidth, int32_t& NewHeight, TRect& AlignRect, const TAlignInfo& AlignInfo);

private:
    void DesignForm();
    void DesignCaption();
    ISysBtn* DesignButton(const char16_t* Name, TAlign Align, int32_t Left, bool Visible, const char16_t* Caption,
                          const char16_t* Hint, TColor Color, TSysCommand Command);
};
