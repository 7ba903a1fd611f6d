/*
 * Feeds made-up user input to the headless window core and reads back what the controls painted.
 * The pointer gestures share one path: a point in the control's coordinates becomes a screen
 * point, is fed to the core, and the queue is pumped so that the handlers have run before the call
 * returns. Later gestures build on the cursor position and pressed buttons that earlier ones left.
 * The constructor and destructor bracket the controls' shared state, so the order of their steps
 * matters. Pictures come either from a control painted alone or from the host window's shown
 * pixels, and the probes at the end search such bitmaps.
 */
#include "Units/controls/tests/ControlKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Units/controls/ControlsStartup.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "platform/vcl/KeyChain.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"

TControlKit::TControlKit(TKitFonts Fonts, uint32_t Ppi)
{
    EXPECT_NE(HeadlessBackend(), nullptr) << "the kit runs on the headless window core";
    TGuiServicesScope::SetDisplay(1080, Ppi);
    ResetControlsContext();
    InitQuickControls();
    // Drops what was logged before this kit, so a test reads only what happened to the cursor
    // during its own run.
    HeadlessBackend()->TakeCursorLog();
    if (Fonts == TKitFonts::Real)
        FRealFonts.emplace();
    else
        FRecordingFonts.emplace();
    // The members are built before this body runs, so the virtual clock scope in FAnim is already
    // in place when the shared timer is made.
    InitSharedAnimTimer();
    FHost.emplace(HostBounds);
    Pump();
}

TControlKit::~TControlKit()
{
    // A drag still locked gives the cursor back, the timer goes, before the controls do.
    ResetControlsContext();
    // Reset by hand because the member's own destruction would come only after this body, and so
    // after DoneQuickControls, with the controls still alive.
    FHost.reset();
    DoneQuickControls();
    ::SetCursor(IDC_ARROW); // a pointer hidden through cursor 0 shows again for the next test
    HeadlessBackend()->TakeCursorLog();
    PutCursor({0, 0});
}

void TControlKit::MouseMove(TControl& Control, TPoint At, TPointerKind Kind)
{
    FeedMouseMove(ScreenOf(Control, At), Kind);
    Pump();
}

void TControlKit::MouseDown(TControl& Control, TPoint At, uint16_t Button, TPointerKind Kind)
{
    MouseMove(Control, At, Kind);
    FeedMouseButton(Button, true, Kind);
    Pump();
}

void TControlKit::MouseUp(TControl& Control, TPoint At, uint16_t Button, TPointerKind Kind)
{
    MouseMove(Control, At, Kind);
    FeedMouseButton(Button, false, Kind);
    Pump();
}

// Unlike MouseUp, the release comes without another move: if the press handler moved the cursor,
// the button goes up where the cursor is now, not back at At.
void TControlKit::Click(TControl& Control, TPoint At, uint16_t Button, TPointerKind Kind)
{
    MouseDown(Control, At, Button, Kind);
    FeedMouseButton(Button, false, Kind);
    Pump();
}

// Each point is worked out from the whole distance, so rounding doesn't add up: 10 pixels in 4
// steps land at 2, 5, 7 and 10. With Steps at 0 the loop is skipped and the button goes up where
// it was pressed.
void TControlKit::Drag(TControl& Control, TPoint From, TPoint To, int32_t Steps, uint16_t Button, TPointerKind Kind)
{
    MouseDown(Control, From, Button, Kind);
    // From where the cursor is at each step: a drag lock may have moved it meanwhile.
    for (int32_t i = 1; i <= Steps; ++i) {
        const TPoint Now = CursorPos();
        const TPoint Prev = ScreenOf(Control, {From.X + (To.X - From.X) * (i - 1) / Steps,
                                               From.Y + (To.Y - From.Y) * (i - 1) / Steps});
        const TPoint Next =
            ScreenOf(Control, {From.X + (To.X - From.X) * i / Steps, From.Y + (To.Y - From.Y) * i / Steps});
        // Only the step's difference is added to the present cursor position. In a drag from 10 to
        // -890 in 9 steps each move is 100 to the left, wherever a lock has put the cursor.
        FeedMouseMove({Now.X + Next.X - Prev.X, Now.Y + Next.Y - Prev.Y}, Kind);
        Pump();
    }
    FeedMouseButton(Button, false, Kind);
    Pump();
}

void TControlKit::Wheel(TControl& Control, TPoint At, int32_t Delta, bool Horizontal)
{
    MouseMove(Control, At);
    FeedMouseWheel(Delta, Horizontal);
    Pump();
}

void TControlKit::Focus(TWinControl& Control)
{
    Control.SetFocus();
    Pump();
}

void TControlKit::Key(uint16_t VirtualKey, bool Down)
{
    FeedKey(VirtualKey, Down);
    Pump();
}

void TControlKit::Press(uint16_t VirtualKey)
{
    Key(VirtualKey, true);
    Key(VirtualKey, false);
}

void TControlKit::LoopKey(uint16_t VirtualKey, bool Down)
{
    FeedKey(VirtualKey, Down);
    TMsg Msg;
    // A key message taken by PreProcessKeyMessage is neither translated nor dispatched. For the
    // others TranslateMessage may post a character message, which a later turn of this loop picks
    // up.
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        if (!PreProcessKeyMessage(Msg)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
}

void TControlKit::LoopChord(std::initializer_list<uint16_t> Modifiers, uint16_t VirtualKey)
{
    for (uint16_t M : Modifiers)
        LoopKey(M, true);
    LoopKey(VirtualKey, true);
    LoopKey(VirtualKey, false);
    for (uint16_t M : Modifiers)
        LoopKey(M, false);
}

void TControlKit::Type(const std::u16string& Text)
{
    FeedText(Text);
    Pump();
}

// Frame is taken by value, so its points can be converted in place without changing the caller's
// contacts.
void TControlKit::Touch(TControl& Control, std::vector<TTouchContactFeed> Frame)
{
    for (TTouchContactFeed& Contact : Frame)
        Contact.At = ScreenOf(Control, Contact.At);
    FeedTouch(Frame);
    Pump();
}

TPoint TControlKit::CursorPos()
{
    TPoint P;
    HeadlessBackend()->CursorPos(P);
    return P;
}

void TControlKit::Step(uint32_t Ms, uint32_t FrameMs)
{
    while (Ms > 0) {
        // The last frame is cut to what is left: 40 ms at 16 become 16, 16 and 8. A FrameMs of 0
        // counts as 1, otherwise Ms would never shrink and the loop would not end.
        const uint32_t Frame = std::min(Ms, std::max<uint32_t>(FrameMs, 1));
        FAnim.Clock.Tick(Frame);
        Pump();
        Ms -= Frame;
    }
}

void TControlKit::Pump()
{
    PumpWindowMessages();
}

std::unique_ptr<TDIB> TControlKit::Render(TQuickGraphicControl& Control, uint32_t Background, int32_t Margin)
{
    auto DIB = std::make_unique<TDIB>(Control.Width() + 2 * Margin, Control.Height() + 2 * Margin, 32, true);
    DIB->FillRect({0, 0, DIB->Width(), DIB->Height()}, Background, 256);
    Control.SetPaintDIB(*DIB, Margin, Margin);
    return DIB;
}

std::unique_ptr<TDIB> TControlKit::Shown(TControl& Control, bool PaintFirst)
{
    if (PaintFirst)
        UpdateWindow(Host().Handle());
    // Goes through the parent's client area, since Left and Top are relative to it; this also
    // works for controls nested deeper than the host. A control without a parent is taken as the
    // host itself, at its origin.
    const TPoint Origin = Control.Parent()
                              ? Host().ScreenToClient(Control.Parent()->ClientToScreen({Control.Left(), Control.Top()}))
                              : TPoint{0, 0};
    auto DIB = std::make_unique<TDIB>(Control.Width(), Control.Height(), 32, true);
    const auto S = HeadlessBackend()->Shown(Host().Handle());
    if (!S)
        return DIB;
    for (int32_t y = 0; y < DIB->Height(); ++y)
        for (int32_t x = 0; x < DIB->Width(); ++x) {
            const int32_t SX = Origin.X + x, SY = Origin.Y + y;
            // Parts of the control that lie outside the window are skipped, and their pixels stay
            // as the new bitmap has them.
            if (SX >= 0 && SY >= 0 && SX < S->Width && SY < S->Height)
                std::memcpy(DIB->GetScanLine(y) + 4 * x, &S->Pixels[size_t(SY) * S->Width + SX], 4);
        }
    return DIB;
}

uint32_t PixelAtAngle(const TDIB& DIB, double CX, double CY, double Angle, double Radius)
{
    // Bitmap rows grow downwards, hence the minus: from (10, 10) with radius 4, a quarter turn
    // gives (10, 6).
    const int64_t X = std::lround(CX + Radius * std::cos(Angle)), Y = std::lround(CY - Radius * std::sin(Angle));
    if (X < 0 || Y < 0 || X >= DIB.Width() || Y >= DIB.Height())
        return 0;
    return DIB.ReadPixel(X, Y);
}

namespace {
template <typename TDrawn> TRect BoundsWhere(const TDIB& DIB, TDrawn Drawn)
{
    // Starts inside out, so the first matching pixel sets all four sides. Right and Bottom are
    // exclusive: a lone pixel at (3, 5) gives {3, 5, 4, 6}. Without a match Right stays 0 and the
    // empty rectangle is returned.
    TRect R{DIB.Width(), DIB.Height(), 0, 0};
    for (int32_t y = 0; y < DIB.Height(); ++y)
        for (int32_t x = 0; x < DIB.Width(); ++x)
            if (Drawn(DIB.ReadPixel(x, y)))
                R = {std::min(R.Left, x), std::min(R.Top, y), std::max(R.Right, x + 1), std::max(R.Bottom, y + 1)};
    return R.Right > R.Left ? R : TRect{0, 0, 0, 0};
}
} // namespace

TRect DrawnBounds(const TDIB& DIB, uint32_t Background)
{
    return BoundsWhere(DIB, [Background](uint32_t C) { return C != Background; });
}

TRect CoveredBounds(const TDIB& DIB)
{
    return BoundsWhere(DIB, [](uint32_t C) { return (C >> 24) > 4; });
}
