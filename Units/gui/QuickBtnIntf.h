#pragma once
// What the framework's own forms use of the buttons of the controls folder (the caption
// buttons of dialogs). The buttons themselves live there and are made through the control
// factory; each is a windowless vector control (Control) that also answers these members.
#include <cstdint>
#include <functional>

#include "Units/gui/FrameSpecs.h"
#include "Units/gui/PopupAlign.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/WinTypes.h"

class TObject;
class TQuickGraphicControl;

// Bit i is the i-th option.
enum TTransBtnOption : uint32_t {
    tbDirectClick = 1u << 0, // clicks on the press
    tbNoRelease = 1u << 1,
    tbNoLostFocus = 1u << 2,
    tbShowPressed = 1u << 3,
    tbShowDisabled = 1u << 4,
    tbOnOver = 1u << 5,
    tbHasDownGlyph = 1u << 6,
    tbHasDisabledGlyph = 1u << 7,
    tbHasOnOverGlyph = 1u << 8,
    tbAutoOnOverGlyph = 1u << 9,
    tbAutoDisabledGlyph = 1u << 10,
    tbAutoSize = 1u << 11,
    tbBorder = 1u << 12,
    tbFocusParent = 1u << 13,
    tbTransparent = 1u << 14,
    tbOwnPopupProp = 1u << 15,
    tbFlatCornersOnPopup = 1u << 16,
    tbHiddenAnim = 1u << 17,
    tbDownArrow = 1u << 18, // a drop-down arrow is drawn
    tbHighlight = 1u << 19,
    tbCanEdit = 1u << 20,
    tbSplitList = 1u << 21,
    tbGlyphFromValue = 1u << 22,
    tbNoText = 1u << 23,
    tbLeftPopupAlign = 1u << 24,
    tbTextFillWidth = 1u << 25,
    tbTextCenterUpper = 1u << 26,
    tbTextCenterGlyph = 1u << 27,
    tbTextMidEllipsis = 1u << 28,
    tbNoAutoMargins = 1u << 29,
    tbTrashGlyph = 1u << 30,
};
using TTransBtnOptions = uint32_t;

// The effect a button plays, and what plays it.
enum TFXType : uint8_t { FX_None, FX_Blend, FX_Color, FX_HRasterBlend };
enum TFXWhen : uint8_t { FX_OnPress, FX_OnOver, FX_OnDemand };
enum TFXBlink : uint8_t { FX_NoBlink, FX_BlinkOnPress, FX_BlinkOnOver };

// The point (client coordinates of the button) a menu opens at; the handler may move it.
using TBeforePopup = std::function<void(TObject& Sender, TPoint& P)>;

class IQuickBtn {
public:
    virtual TQuickGraphicControl& Control() = 0;

    virtual TTransBtnOptions Options() const = 0;
    virtual void SetOptions(TTransBtnOptions Value) = 0;
    virtual void SetStyle(TBtnFrameStyle Value) = 0;
    // Pixels between the frame, the glyph and the caption.
    virtual void SetSpacing(int32_t Value) = 0;
    virtual void SetFXType(TFXType Value) = 0;
    virtual void SetFXWhen(TFXWhen Value) = 0;
    virtual void SetAllCorners(TBtnCornerStyle Value) = 0;
    // The key that clicks the button; 0 for none.
    virtual void SetAccelKey(uint16_t Value) = 0;

    virtual TPopupAlign PopupAlign() const = 0;
    virtual void SetPopupAlign(TPopupAlign Value) = 0;
    // The mouse button that opens the button's menu.
    virtual void SetPopupButton(TMouseButton Value) = 0;
    virtual void SetBeforePopup(TBeforePopup Value) = 0;
    // Nothing without a menu; closes an open vector menu; otherwise opens the button's menu,
    // at the mouse (after BeforePopup) or as a press on the button would.
    virtual void SwitchPopup(bool AtCursorPos) = 0;
    // Sets the down state when it differs; Change then also clicks.
    virtual void UpdateState(bool NewValue, bool Change) = 0;

protected:
    ~IQuickBtn() = default;
};

// The window command a caption button performs on its owner form when clicked.
enum class TSysCommand : uint8_t { scNone, scSystemMenu, scMinimize, scMaximize, scCaptionize, scHelp, scClose, scModalOk };

// Virtual: a caption button is one button, whose button members its button base implements.
class ISysBtn : public virtual IQuickBtn {
public:
    virtual TSysCommand SysCommand() const = 0;
    virtual void SetSysCommand(TSysCommand Value) = 0;

protected:
    ~ISysBtn() = default;
};
