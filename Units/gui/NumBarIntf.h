#pragma once
// What the framework's own windows use of the integer scroll bar of the controls folder (the
// popup menu window's horizontal bar). The bar lives there and is made through the control
// factory; it is a windowed vector control (Control) that also answers these members.
#include <cstdint>
#include <functional>

#include "Units/gui/FrameSpecs.h"
#include "platform/vcl/Controls.h"

class TQuickWinControl;

enum TTrackBarOrientation : uint8_t { trHorizontal, trVertical };

enum TQuickScrollerStyle : uint8_t {
    ssDefault,
    ssSimple,
    ssSimpleOpaque,
    ssSimpleTransparent,
    ssSober,
    ssSoberOpaque,
    ssArrowEnds,
    ssRoundedEnds,
};

// Bit i is the i-th option.
enum TNumBarOption : uint32_t {
    nbInteger = 1u << 0,
    nbCanSelect = 1u << 1,
    nbEndless = 1u << 2,
    nbPages = 1u << 3,
    nbSnapToPage = 1u << 4,
    nbElastic = 1u << 5, // positions may stretch past the ends and spring back
    nbAutoElastic = 1u << 6,
    nbHideArrows = 1u << 7,
    nbArrowsOnly = 1u << 8,
    nbShowNumber = 1u << 9,
    nbNoGrip = 1u << 10,
    nbNotPressed = 1u << 11,
    nbSlideKnob = 1u << 12, // the knob is dragged by where it was grabbed
    nbSlideKnobOnly = 1u << 13,
    nbUpdateOnChange = 1u << 14,
    nbSnapKnobWidth = 1u << 15,
    nb1To1KnobWidth = 1u << 16,
    nbPaint_Arrows = 1u << 17,
    nbPaint_Handle = 1u << 18,
    nbPaint_Background = 1u << 19,
};
using TNumBarOptions = uint32_t;

// How a move is made.
enum TNumBarPosFlag : uint8_t {
    nbpSmoothed = 0x01,        // may be animated
    nbpInertia = 0x02,         // part of a drag: sampled for the inertia after it
    nbpInternalInertia = 0x04, // from the inertia itself: it keeps running
    nbpReleased = 0x08,        // the drag ends: inertia or spring-back follows
    nbpClipToMoveRange = 0x10, // kept inside the moving range first
};
using TNumBarPosFlags = uint8_t;

// The owner may change the knob length the bar worked out.
using TSetKnobWidth = std::function<void(TObject& Sender, int32_t& KnobWidth)>;

class INumBar {
public:
    virtual TQuickWinControl& Control() = 0;

    virtual void SetOrientation(TTrackBarOrientation Value) = 0;
    virtual void SetOptions(TNumBarOptions Value) = 0;
    virtual void SetStyle(TQuickScrollerStyle Value) = 0;
    // The frame style of the knob and the arrows.
    virtual void SetBtnStyle(TBtnFrameStyle Value) = 0;
    // Milliseconds; 0 switches each off.
    virtual void SetSmoothingTime(int32_t Value) = 0;
    virtual void SetInertiaTime(int32_t Value) = 0;

    virtual void SetMax(int32_t Value) = 0;
    virtual int32_t GetLineSize() const = 0;
    virtual void SetLineSize(int32_t Value) = 0;
    virtual void SetPageSize(int32_t Value) = 0;
    virtual void SetArrowsWidth(int32_t Value) = 0;
    // The length the knob moves along.
    virtual int32_t GetKnobZoneWidth() const = 0;

    virtual int32_t GetPositionI() const = 0;
    // Places the knob without events.
    virtual void SetPositionI(int32_t Value) = 0;
    // The position shown: smoothed, with the elastic ends bent, rounded.
    virtual int32_t GetSmoothedPosition() = 0;
    // OnChange fires when the position changed (Change set).
    virtual void UpdatePosition(double Value, bool Change, TNumBarPosFlags Flags) = 0;
    virtual void CancelInertia() = 0;

    virtual void SetOnChange(TNotifyEvent Value) = 0;
    virtual void SetOnSetKnobWidth(TSetKnobWidth Value) = 0;

protected:
    ~INumBar() = default;
};
