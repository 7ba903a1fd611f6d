#pragma once
// The desktop half of the controls' test kit: a control on a shown host form in a real window
// of the x11 tests' own server, the user's pointer driven by xdotool, and waits with a deadline
// until the GUI thread has handled what came of it. Also what the server shows of the pointer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Units/controls/ControlsContext.h"
#include "Units/controls/tests/ControlHost.h"
#include "Units/gui/tests/DIBTestHelpers.h"
#include "platform/win/Monitors.h"
#include "platform/x11/tests/X11Session.h"

// The largest difference of one colour channel between two pictures of one size (256 when the
// sizes differ).
inline int32_t WorstChannelDifference(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B)
{
    int32_t Worst = A.size() == B.size() ? 0 : 256;
    for (size_t i = 0; i < A.size() && i < B.size(); ++i)
        for (int32_t k = 0; k < 24; k += 8)
            Worst = std::max(Worst, std::abs(int32_t((A[i] >> k) & 0xFF) - int32_t((B[i] >> k) & 0xFF)));
    return Worst;
}

// How far the server's picture of Area is from what the window core composes there, once it
// has come within a step of rounding (or the wait ran out).
inline int32_t ScreenDifferenceOnceSettled(x11test::TSession& X11, const TRect& Area)
{
    int32_t Worst = 256;
    x11test::PumpUntil([&] {
        Worst = WorstChannelDifference(x11test::Screenshot(Area), X11.Reference->ComposeScreen(Area));
        return Worst <= 1;
    });
    return Worst;
}

// Whether the server shows Area (screen coordinates) as Expected, of Area's size, within 1 a
// colour channel, once the window has caught up; otherwise how many pixels differ and the first.
inline ::testing::AssertionResult ShownAsHeadless(const TRect& Area, const TDIB& Expected)
{
    const int32_t W = Area.Right - Area.Left, H = Area.Bottom - Area.Top;
    std::vector<uint32_t> Screen;
    const auto Near = [&](int32_t x, int32_t y) {
        return NearColor(Screen[size_t(y) * W + x], Expected.ReadPixel(x, y), 1, 3);
    };
    const auto Agrees = [&] {
        Screen = x11test::Screenshot(Area);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                if (!Near(x, y))
                    return false;
        return true;
    };
    if (x11test::PumpUntil(Agrees))
        return ::testing::AssertionSuccess();
    int32_t Off = 0, FirstX = 0, FirstY = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if (!Near(x, y) && Off++ == 0) {
                FirstX = x;
                FirstY = y;
            }
    return ::testing::AssertionFailure() << Off << " pixels differ, the first at " << FirstX << "," << FirstY << ": "
                                         << std::hex << Screen[size_t(FirstY) * W + FirstX] << " shown, "
                                         << Expected.ReadPixel(FirstX, FirstY) << " headless";
}

// Last: Xlib's macros would meet the names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

class TDesktopKit {
public:
    // The host's place on the 1920 x 1080 screen: at its left edge, where a drag reaches the
    // edge over our own window.
    static constexpr TRect HostBounds{0, 100, 400, 400};

    explicit TDesktopKit(x11test::TSession& Session) : FSession(Session)
    {
        ResetControlsContext();
        FServer = XOpenDisplay(Session.Display.c_str());
        // Away from the host, on the server and in the core: a pointer a test left over it would
        // light the control placed there.
        ::SetCursorPos(1900, 1060);
        FHost.emplace(HostBounds);
    }
    ~TDesktopKit()
    {
        ResetControlsContext();
        FHost.reset();
        if (FServer)
            XCloseDisplay(FServer);
    }
    TDesktopKit(const TDesktopKit&) = delete;
    TDesktopKit& operator=(const TDesktopKit&) = delete;

    // Made with Args, at Bounds in host coordinates.
    template <class T, class... TArgs> T& Place(TRect Bounds, TArgs&&... Args)
    {
        return FHost->Place<T>(Bounds, std::forward<TArgs>(Args)...);
    }
    TCustomWPForm& Host() { return FHost->Form(); }
    // The host fills itself with Colour on every paint. A form paints no background of its own,
    // so a control repainted smaller (a pressed handle) would leave its last picture around it.
    void PaintBackground(uint32_t Colour)
    {
        TCustomWPForm& Form = FHost->Form();
        Form.OnPaint = [&Form, Colour](TObject&) {
            if (TDIB* D = Form.QuickCanvas().FDIB)
                D->FillRect(D->GetRect(), Colour, 256);
        };
    }
    // True once the host's window is on the server.
    bool Shown()
    {
        return x11test::PumpUntil(
            [&] { return FSession.Backend->Settle() && FSession.Backend->XWindowOf(FHost->Form().Handle()); });
    }

    // xdotool's words ("mousemove 150 150 mousedown 1"), then the GUI thread's messages until
    // Handled holds; false when it did not within the deadline.
    template <class TDone> bool User(const std::string& Words, TDone Handled, int Milliseconds = 5000)
    {
        x11test::RunOnDisplay("xdotool " + Words);
        return x11test::PumpUntil(Handled, Milliseconds);
    }
    // Where the server has the pointer.
    static TPoint Pointer()
    {
        TPoint P{-1, -1};
        std::sscanf(x11test::RunOnDisplay("xdotool getmouselocation").c_str(), "x:%d y:%d", &P.X, &P.Y);
        return P;
    }
    // Whether the pointer shows nothing: the cursor the server displays has no opaque pixel.
    bool PointerHidden()
    {
        XFixesCursorImage* Image = FServer ? XFixesGetCursorImage(FServer) : nullptr;
        if (!Image)
            return false;
        bool Blank = true;
        for (size_t i = 0; i < size_t(Image->width) * Image->height; ++i)
            if (Image->pixels[i] >> 24)
                Blank = false;
        XFree(Image);
        return Blank;
    }

private:
    x11test::TSession& FSession;
    std::optional<TControlHost> FHost;
    Display* FServer = nullptr;
};

