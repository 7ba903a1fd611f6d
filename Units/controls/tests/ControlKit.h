#pragma once
// The controls' test kit, on the headless window core: a shown host form holding the controls
// under test; the user's mouse, wheel, keys, text and touch given in a control's coordinates and
// routed, captured and dispatched as in the program; the virtual clock stepped frame by frame
// (animations and timers tick); a control painted into a bitmap, with probes of its pixels; and
// what the program did to the cursor. It brings the GUI tests' fixtures along and resets the
// controls' shared state around each test.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Units/controls/ControlsContext.h"
#include "Units/controls/tests/ControlHost.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/tests/DIBGolden.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/MenuScript.h"
#include "Units/gui/tests/RecordingAgg2D.h"
#include "Units/gui/tests/RecordingCachedFont.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/win/InputFeed.h"
#include "platform/win/WindowBackend.h"

// Text through a font that records and draws nothing, or through the real font unit (for
// pictures with text in them).
enum class TKitFonts { Recording, Real };

class TControlKit {
public:
    // Where the host form's client area starts on the 1920 x 1080 display, and its size.
    static constexpr TRect HostBounds{100, 100, 500, 400};

    explicit TControlKit(TKitFonts Fonts = TKitFonts::Recording, uint32_t Ppi = 96);
    ~TControlKit();
    TControlKit(const TControlKit&) = delete;
    TControlKit& operator=(const TControlKit&) = delete;

    TCustomWPForm& Host() { return FHost->Form(); }
    // A control made with Args, put on the host at Bounds (host coordinates) and shown; the kit
    // frees it before the host.
    template <class T, class... TArgs> T& Place(TRect Bounds, TArgs&&... Args)
    {
        T& C = FHost->Place<T>(Bounds, std::forward<TArgs>(Args)...);
        Pump();
        return C;
    }

    // The user, at points in Control's coordinates. Each call ends with its messages handled.
    void MouseMove(TControl& Control, TPoint At, TPointerKind Kind = TPointerKind::Mouse);
    void MouseDown(TControl& Control, TPoint At, uint16_t Button = VK_LBUTTON, TPointerKind Kind = TPointerKind::Mouse);
    void MouseUp(TControl& Control, TPoint At, uint16_t Button = VK_LBUTTON, TPointerKind Kind = TPointerKind::Mouse);
    void Click(TControl& Control, TPoint At, uint16_t Button = VK_LBUTTON, TPointerKind Kind = TPointerKind::Mouse);
    // Pressed at From, moved in Steps equal steps to To, let go there.
    void Drag(TControl& Control, TPoint From, TPoint To, int32_t Steps = 4, uint16_t Button = VK_LBUTTON,
              TPointerKind Kind = TPointerKind::Mouse);
    // Notches of 120 over the point.
    void Wheel(TControl& Control, TPoint At, int32_t Delta, bool Horizontal = false);
    // Keys go to the focus: Focus gives it to a windowed control first.
    void Focus(TWinControl& Control);
    void Key(uint16_t VirtualKey, bool Down);
    void Press(uint16_t VirtualKey); // down and up
    // Keys through the program's own loop, the key chain first, so that dialog keys and menu
    // shortcuts reach the form; a chord holds its modifiers down around the key.
    void LoopKey(uint16_t VirtualKey, bool Down);
    void LoopChord(std::initializer_list<uint16_t> Modifiers, uint16_t VirtualKey);
    void Type(const std::u16string& Text);
    // One touch frame; the contacts' points in Control's coordinates.
    void Touch(TControl& Control, std::vector<TTouchContactFeed> Frame);
    // Only moves the cursor, as a drag lock finds it; screen coordinates.
    static void PutCursor(TPoint Screen) { HeadlessBackend()->SetCursorPos(Screen); }
    static TPoint CursorPos();
    TPoint ScreenOf(TControl& Control, TPoint At) { return Control.ClientToScreen(At); }

    // Moves the virtual clock by Ms, one animation frame (FrameMs) at a time: timers falling
    // due tick, the animation clock's callbacks run, messages are handled.
    void Step(uint32_t Ms, uint32_t FrameMs = 16);
    static void Pump();

    // The control painted alone into a bitmap of its size grown by Margin on every side (for
    // what it paints past its bounds), over Background; the control's origin at (Margin, Margin).
    static std::unique_ptr<TDIB> Render(TQuickGraphicControl& Control, uint32_t Background = 0, int32_t Margin = 0);
    // The host window's shown pixels over Control's bounds (a window's frame too), painted the
    // program's way first unless PaintFirst is false.
    std::unique_ptr<TDIB> Shown(TControl& Control, bool PaintFirst = true);

    TVirtualAnimClock& Clock() { return FAnim.Clock; }
    // Only with TKitFonts::Recording.
    TRecordingCachedFont& RecordedFont() { return FRecordingFonts->Font; }
    // Emptied by each call.
    static std::vector<THeadlessBackend::TCursorEvent> TakeCursorLog() { return HeadlessBackend()->TakeCursorLog(); }

private:
    TGuiServicesScope FServices;
    TAnimClockScope FAnim;
    std::optional<TFontUnitScope> FRealFonts;
    std::optional<TRecordingFontScope> FRecordingFonts;
    std::optional<TControlHost> FHost;
};

// Pixel probes. The point at Angle (radians, mathematical: counter-clockwise, y up) and Radius
// from (CX, CY), rounded to a pixel; 0 outside the bitmap.
uint32_t PixelAtAngle(const TDIB& DIB, double CX, double CY, double Angle, double Radius);
// The smallest rectangle holding every pixel that is not Background; empty (0, 0, 0, 0) when none.
TRect DrawnBounds(const TDIB& DIB, uint32_t Background = 0);
// The same for the pixels more than faintly covered (alpha above 4): curves are flattened by
// segments that bulge out by a hundredth of a pixel, which shows as alpha 1 or 2.
TRect CoveredBounds(const TDIB& DIB);
