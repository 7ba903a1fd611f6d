#pragma once
// The desktop of the x11 tests: an X server of its own (Xvfb, 1920 x 1080 x 24, or an Xorg with
// two such monitors side by side), the GDK backend installed on it, and on request a window
// manager and a compositor; all stopped by pid when the test program ends. What the backend
// is shown is also kept by a headless backend, whose composite the screenshots are held against.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/win/WindowBackend.h"
#include "platform/x11/GdkBackend.h"

namespace x11test {

struct TSession {
    std::string Display; // ":N"
    gdkdesk::TGdkBackend* Backend = nullptr;
    THeadlessBackend* Reference = nullptr;
};

// Xvfb shows one monitor; the dummy driver of Xorg gives RandR outputs that GDK lists as two.
// TwoManaged: openbox runs before the backend opens, as on a desktop (GDK looks for a window
// manager once, then not again for 15 seconds).
enum class TScreens { One, Two, TwoManaged };

// The session, started at the first call on the server asked for; nullptr with the reason when
// it cannot start, or when this test program already runs on the other kind.
TSession* Session(std::string& Failure, TScreens Screens = TScreens::One);
// Start once, stay until the end; false with the reason when they cannot.
bool StartWindowManager(std::string& Failure);
bool StartCompositor(std::string& Failure);

// Another program on the session's display, whose standard output is read line by line;
// stopped by pid at the end of the scope.
class TOtherProgram {
public:
    explicit TOtherProgram(const std::vector<std::string>& Args);
    ~TOtherProgram();
    TOtherProgram(const TOtherProgram&) = delete;
    // Whether a line so far or within Milliseconds is Wanted. A GTK program on a loaded machine
    // can take seconds to come up.
    bool AwaitLine(const std::function<bool(const std::string&)>& Wanted, int Milliseconds = 10000);
    const std::vector<std::string>& Lines() const { return FLines; }
    void Signal(int Number);
    // Whether it ends within Milliseconds, with waitpid's status in WaitStatus; if not, it is killed.
    bool EndsWithin(int Milliseconds, int& WaitStatus);

private:
    pid_t FPid = 0;
    int FOutput = -1;
    std::string FPartial;
    std::vector<std::string> FLines;
};

// Asks X window Id to close as a window manager's close does (WM_DELETE_WINDOW), with none running.
void CloseFromDesktop(unsigned long Id);
// A command's standard output, run against the session's display.
std::string RunOnDisplay(const std::string& Command);
// Wnd's X window once the backend has made it; 0, failing the test, when it does not come within
// Milliseconds.
unsigned long AwaitXWindow(HWND Wnd, int Milliseconds = 10000);
// An outside tool run on X window Id ("Tool Id Rest"). Id 0 is refused and fails the test: xwininfo
// takes it as "pick a window with the mouse" and waits for a click.
std::string RunOnWindow(const std::string& Tool, unsigned long Id, const std::string& Rest = "");
// With a drag under way: xdotool's Moves, ending at X, Y over the drag peer; the button is let go
// once the peer has answered the move there, so that a loaded machine cannot make the release
// overtake the peer's acceptance (the drag would end cancelled).
void DropOnPeer(TOtherProgram& Peer, const std::string& Moves, int X, int Y);
// Drags the drag peer's own files into this program: the button pressed over the peer at Grab
// ("x y" on the screen), the pointer moved over Via to To and let go there, while this thread
// pumps until Landed holds or Milliseconds pass. The peer is raised first: a loaded machine can
// show our windows over it after it came up.
bool DragOutOfPeer(const std::string& Grab, const std::string& Via, const std::string& To,
                   const std::function<bool()>& Landed, int Milliseconds = 10000);
// The screen's pixels within Area as 0x00RRGGBB, read back from the server: through xwd, or
// with one GetImage of the root, which shows what a compositor blended (xwd reads each window
// through its own visual, so a layered window comes back unblended).
std::vector<uint32_t> Screenshot(const TRect& Area);
std::vector<uint32_t> BlendedScreenshot(const TRect& Area);

// Dispatches this thread's messages until Done holds or Milliseconds pass; Done's last answer.
bool PumpUntil(const std::function<bool()>& Done, int Milliseconds = 10000);
// The same without taking messages, for a thread of the test's own.
bool WaitUntil(const std::function<bool()>& Done, int Milliseconds = 10000);

} // namespace x11test

// Skips the test (fails it under CI) without the tools or the server.
#define VN_REQUIRE_X11(...) VN_REQUIRE_X11_SCREENS(::x11test::TScreens::One, "Xvfb", ##__VA_ARGS__)
#define VN_REQUIRE_X11_TWO_MONITORS(...)                                                           \
    VN_REQUIRE_X11_SCREENS(::x11test::TScreens::Two, "Xorg", "xrandr", ##__VA_ARGS__)
#define VN_REQUIRE_X11_TWO_MONITORS_MANAGED(...)                                                   \
    VN_REQUIRE_X11_SCREENS(::x11test::TScreens::TwoManaged, "Xorg", "xrandr", "openbox", ##__VA_ARGS__)
#define VN_REQUIRE_X11_SCREENS(Screens, ...)                                                       \
    VN_REQUIRE_TOOLS(__VA_ARGS__);                                                                 \
    std::string VnX11Failure;                                                                      \
    ::x11test::TSession* X11 = ::x11test::Session(VnX11Failure, Screens);                          \
    if (X11) {                                                                                     \
    } else if (::vntest::CheckTools({}).Fails)                                                     \
        GTEST_FAIL() << VnX11Failure;                                                              \
    else                                                                                           \
        GTEST_SKIP() << VnX11Failure
