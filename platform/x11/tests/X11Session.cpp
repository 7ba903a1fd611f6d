/*
 * Starts one private X server per test program, connects the core to it and gives the tests their
 * tools: programs run on the display, window ids, drags, screenshots and message pumping. Session
 * starts the server on its first call and keeps the outcome; the other helpers read the display
 * name or the backend from that same state, so a test calls Session first. What the core tells its
 * backend about windows goes through a tee to the desktop and to a headless reference, whose
 * composite screenshots can be compared with.
 */
#include "platform/x11/tests/X11Session.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/win/Clipboard.h"
#include "platform/win/Keyboard.h"
#include "platform/x11/GdkClipboard.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowTree.h"
#include "testing/OutsideTools.h"

// Test binaries of other folders compile this file too; their own data folder is elsewhere.
#ifndef VN_X11_SESSION_DATA
#define VN_X11_SESSION_DATA VN_TEST_DATA
#endif

namespace x11test {

namespace {

// What the tests see of the core, forwarded to the desktop and to a headless reference.
class TTeeBackend : public TWindowBackend {
public:
    explicit TTeeBackend(std::unique_ptr<gdkdesk::TGdkBackend> Desktop) : FDesktop(std::move(Desktop)) {}
    // Start takes both addresses before it hands the tee over; they hold for as long as the tee is
    // the core's backend.
    gdkdesk::TGdkBackend& Desktop() { return *FDesktop; }
    THeadlessBackend& Reference() { return FReference; }

    // Questions with a single answer, such as time, pointer and monitors, go to the desktop alone;
    // the reference would answer them differently.
    uint32_t TickCount() override { return FDesktop->TickCount(); }
    void WaitForMessages(TMessageWait& W, std::unique_lock<std::mutex>& H, std::optional<uint32_t> D) override
    {
        FDesktop->WaitForMessages(W, H, D);
    }
    void Wake(TMessageWait& W) override { FDesktop->Wake(W); }
    bool DisplayFrequency(uint32_t& Hz) override { return FDesktop->DisplayFrequency(Hz); }
    bool CursorPos(TPoint& P) override { return FDesktop->CursorPos(P); }
    void MoveCursor(TPoint P) override { FDesktop->MoveCursor(P); }
    std::vector<TMonitorDesc> Monitors() override { return FDesktop->Monitors(); }
    uint32_t DigitizerFlags() override { return FDesktop->DigitizerFlags(); }
    uint32_t MaximumTouches() override { return FDesktop->MaximumTouches(); }
    bool CursorShadow() override { return FDesktop->CursorShadow(); }
    uint64_t PerformanceCounter() override { return FDesktop->PerformanceCounter(); }
    // Calls that change what a window looks like or where it takes input go to both, or the
    // reference's composite would drift from the screen.
    void MirrorWindow(HWND Wnd, const TWindowMirror& M) override
    {
        FReference.MirrorWindow(Wnd, M);
        FDesktop->MirrorWindow(Wnd, M);
    }
    void ForgetWindow(HWND Wnd) override
    {
        FReference.ForgetWindow(Wnd);
        FDesktop->ForgetWindow(Wnd);
    }
    void PresentWindow(HWND Wnd, const TPresentation& P) override
    {
        FReference.PresentWindow(Wnd, P);
        FDesktop->PresentWindow(Wnd, P);
    }
    void WindowPixelsChanging(HWND Wnd) override
    {
        FReference.WindowPixelsChanging(Wnd);
        FDesktop->WindowPixelsChanging(Wnd);
    }
    void SetInputShape(HWND Wnd, const std::vector<TRect>& Shape) override
    {
        FReference.SetInputShape(Wnd, Shape);
        FDesktop->SetInputShape(Wnd, Shape);
    }
    bool NextDragStep(TDragStep& Step) override { return FDesktop->NextDragStep(Step); }
    DWORD OutsideDropEffect(TPoint At, DWORD Keys, DWORD Allowed, bool Drop) override
    {
        return FDesktop->OutsideDropEffect(At, Keys, Allowed, Drop);
    }
    void DragStarting(const TDragData& Data, DWORD Allowed) override { FDesktop->DragStarting(Data, Allowed); }
    void DragEnded() override { FDesktop->DragEnded(); }
    void ShowCursor(HCURSOR Cursor, bool Showing) override { FDesktop->ShowCursor(Cursor, Showing); }
    void CaptureChanged(HWND Wnd) override { FDesktop->CaptureChanged(Wnd); }
    void CaretPlaced(HWND Wnd, TPoint ClientPoint) override { FDesktop->CaretPlaced(Wnd, ClientPoint); }
    uint64_t NativeHandleOf(HWND Wnd) override { return FDesktop->NativeHandleOf(Wnd); }
    void PlaceNativeChild(HWND Wnd, HWND Root, const TRect& InRoot, bool Visible) override
    {
        FDesktop->PlaceNativeChild(Wnd, Root, InRoot, Visible);
    }
    char16_t KeyCharacter(uint16_t Key, const std::array<uint8_t, 256>& State) override
    {
        return FDesktop->KeyCharacter(Key, State);
    }

private:
    std::unique_ptr<gdkdesk::TGdkBackend> FDesktop;
    THeadlessBackend FReference;
};

// Output: the descriptor the program's standard output goes to, -1 for none.
pid_t Spawn(const std::vector<std::string>& Args, int Output = -1)
{
    // Built before the fork, so that the child need not allocate between fork and exec, when
    // another thread's lock may be held for good. The pointers borrow the strings of Args.
    std::vector<char*> Argv;
    for (const std::string& A : Args)
        Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    // Noted before the fork: the death signal covers only a parent that dies after prctl. If it
    // died earlier, the child has another parent by now and leaves by itself.
    const pid_t Parent = getpid();
    const pid_t Pid = fork();
    if (Pid == 0) {
        // The servers go with the test program, even when it crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != Parent)
            _exit(1);
        const int Null = open("/dev/null", O_RDWR);
        dup2(Output >= 0 ? Output : Null, 1);
        dup2(Null, 2);
        // Returns only on failure. _exit then ends the child without running the test program's
        // exit handlers or flushing its buffers a second time.
        execvp(Argv[0], Argv.data());
        _exit(127);
    }
    // A failed fork gives 0, which the callers and Stop take as no process.
    return Pid > 0 ? Pid : 0;
}

// Ends a child and waits until it is gone, so no zombie stays behind. Pid 0 must not get through
// to kill, where it means the caller's whole process group.
void Stop(pid_t Pid)
{
    if (Pid <= 0)
        return;
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
}

// The processes behind the session and the session itself, one set per test program. Its
// destructor takes things down in the reverse order of use: clipboard and backend, then the
// server's clients, then the server.
struct TServers {
    ~TServers()
    {
        // The backend goes while its display is still there.
        if (Session.Backend) {
            // The clipboard store was made on the backend's display thread, so it goes before the
            // backend. The headless backend put in its place leaves the core something to call
            // until the program ends.
            SetClipboardStore(nullptr);
            SetWindowBackend(std::make_unique<THeadlessBackend>());
        }
        Stop(Compositor);
        Stop(WindowManager);
        Stop(Server);
        if (!ServerLog.empty()) {
            std::remove(ServerLog.c_str());
            std::remove((ServerLog + ".old").c_str());
        }
    }
    bool Start(TScreens Screens, std::string& Failure);
    bool StartServer(TScreens Screens, std::string& Failure);

    TSession Session;
    // Empty after a successful start; otherwise the reason that each later call of Session
    // repeats.
    std::string Failure;
    bool Tried = false;
    TScreens Screens = TScreens::One;
    // 0 while the process has not been started.
    pid_t Server = 0, WindowManager = 0, Compositor = 0;
    std::string ServerLog; // Xorg insists on writing one
};

TServers& Servers()
{
    // The core's own tables outlive the servers: they are made first.
    WindowBackend();
    GetTopWindow(nullptr);
    GetClipboardFormatName(0);
    // Statics are destroyed in reverse order of construction, so the core's tables touched above
    // are still there when ~TServers calls into the core.
    static TServers S;
    return S;
}

// With -displayfd the server picks a free display number itself and writes it to the pipe once it
// takes connections. Programs running side by side therefore need not agree on numbers, and the
// number's arrival is also the sign that the server is up.
bool TServers::StartServer(TScreens Kind, std::string& Why)
{
    const char* Name = Kind == TScreens::One ? "Xvfb" : "Xorg";
    int Pipe[2];
    if (pipe(Pipe) != 0) {
        Why = std::string("no pipe for ") + Name;
        return false;
    }
    // The child inherits the write end under the same number, as pipe sets no close-on-exec flag.
    const std::string Fd = std::to_string(Pipe[1]);
    if (Kind == TScreens::One) {
        Server = Spawn({"Xvfb", "-displayfd", Fd, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-dpi", "96"});
    } else {
        // Without a console of its own: it shares the current one and never switches it.
        ServerLog = "/tmp/velvona-x11-test-" + std::to_string(getpid()) + ".log";
        Server = Spawn({"Xorg", "-displayfd", Fd, "-config", std::string(VN_X11_SESSION_DATA) + "/two_monitors.conf",
                        "-noreset", "-nolisten", "tcp", "+extension", "RANDR", "-dpi", "96", "-sharevts",
                        "-novtswitch", "-logfile", ServerLog});
    }
    // Our copy of the write end must go first: while it is open, the read below would never see
    // the end of file of a server that died without a word.
    close(Pipe[1]);
    std::string Number;
    char C;
    // Read up to the newline: "99" gives the display ":99". End of file before any digit leaves
    // Number empty, which counts as a failed start.
    while (Server && read(Pipe[0], &C, 1) == 1 && C != '\n')
        Number += C;
    close(Pipe[0]);
    if (Number.empty()) {
        Why = std::string(Name) + " did not start";
        if (Kind != TScreens::One)
            Why += " (it needs root and the dummy driver)";
        return false;
    }
    Session.Display = ":" + Number;
    // Set for the whole process, so that GDK and the programs spawned later find this server.
    // Without the Wayland variable GDK cannot pick the user's own desktop instead.
    setenv("DISPLAY", Session.Display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // The steps are chained, so a failing one leaves no monitor list and the check fails too.
    if (Kind != TScreens::One &&
        !vntest::ToolOutput("xrandr --addmode DUMMY1 1920x1080 && xrandr --output DUMMY1 --mode 1920x1080 "
                            "--right-of DUMMY0 && xrandr --listmonitors")
             .starts_with("Monitors: 2")) {
        Why = "the second monitor could not be turned on";
        return false;
    }
    return true;
}

bool TServers::Start(TScreens Kind, std::string& Why)
{
    Screens = Kind;
    if (!StartServer(Kind, Why))
        return false;
    // The window manager comes up before the backend connects, so the core's first window is
    // already managed.
    if (Kind == TScreens::TwoManaged && !StartWindowManager(Why))
        return false;
    auto Desktop = gdkdesk::TGdkBackend::Open(Why);
    if (!Desktop)
        return false;
    auto Tee = std::make_unique<TTeeBackend>(std::move(Desktop));
    // Taken before the move below; the tee stays at the same address when its pointer changes
    // hands.
    Session.Backend = &Tee->Desktop();
    Session.Reference = &Tee->Reference();
    SetWindowBackend(std::move(Tee));
    SetClipboardStore(std::make_unique<gdkdesk::TGdkClipboard>(Session.Backend->Display()));
    return true;
}

// Waits until the tool shows itself on the display.
bool Await(const std::function<bool()>& Up)
{
    // 300 rounds of 10 ms, about three seconds, plus the time the checks themselves take.
    for (int I = 0; I < 300; ++I) {
        if (Up())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// Returns the one session, or null with the reason in Failure. The kind of server is settled by
// the first call: after a start with TScreens::One, a call asking for TwoManaged gets null.
TSession* Session(std::string& Failure, TScreens Screens)
{
    TServers& S = Servers();
    if (!S.Tried) {
        // Set before the attempt, so that a server that cannot start is tried once and not again
        // by each test.
        S.Tried = true;
        if (!S.Start(Screens, S.Failure))
            S.Failure = "no X server for the x11 tests: " + S.Failure;
    }
    // The mismatch is told to this caller only. S.Failure stays empty, so tests wanting the
    // running server still get it.
    if (S.Failure.empty() && S.Screens != Screens) {
        Failure = "this test wants another X server than the program's earlier tests: run it alone (ctest does)";
        return nullptr;
    }
    Failure = S.Failure;
    return S.Failure.empty() ? &S.Session : nullptr;
}

// openbox names itself on the root before it takes windows over, and a window mapped in between
// stays unmanaged: it is up once a window mapped now gets its WM_STATE.
bool ManagesNewWindows(const std::string& Display)
{
    ::Display* X = XOpenDisplay(Display.c_str());
    if (!X)
        return false;
    // An ordinary window without override-redirect, or the window manager would leave it alone.
    const Window Probe = XCreateSimpleWindow(X, DefaultRootWindow(X), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(X, Probe);
    XFlush(X);
    const Atom State = XInternAtom(X, "WM_STATE", False);
    const bool Managed = Await([&] {
        Atom Type = None;
        int Format = 0;
        unsigned long Count = 0, After = 0;
        unsigned char* Data = nullptr;
        XGetWindowProperty(X, Probe, State, 0, 2, False, AnyPropertyType, &Type, &Format, &Count, &After, &Data);
        if (Data)
            XFree(Data);
        // A property that does not exist yet is reported with the type None.
        return Type != None;
    });
    XDestroyWindow(X, Probe);
    XCloseDisplay(X);
    return Managed;
}

bool StartWindowManager(std::string& Failure)
{
    TServers& S = Servers();
    if (S.WindowManager)
        return true;
    S.WindowManager = Spawn({"openbox", "--sm-disable"});
    // First sign: the root names a supporting window. It is not enough alone, hence the probes
    // below.
    const bool Up = S.WindowManager && Await([] {
        return RunOnDisplay("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
    });
    bool Managing = false;
    // A probe mapped too early stays unmanaged however long one waits, so each try maps a new one.
    for (int Try = 0; Up && Try < 5 && !Managing; ++Try)
        Managing = ManagesNewWindows(S.Session.Display);
    if (!Managing) {
        Failure = "openbox did not start";
        return false;
    }
    return true;
}

bool StartCompositor(std::string& Failure)
{
    TServers& S = Servers();
    if (S.Compositor)
        return true;
    S.Compositor = Spawn({"xcompmgr"});
    // Asks the backend rather than the X server, so that on return the backend itself knows of the
    // compositor. The session must have been started.
    const bool Up = S.Compositor && Await([&S] { return S.Session.Backend->Composited(); });
    if (!Up)
        Failure = "xcompmgr did not start";
    return Up;
}

TOtherProgram::TOtherProgram(const std::vector<std::string>& Args)
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return;
    FPid = Spawn(Args, Pipe[1]);
    // With our copy closed, AwaitLine sees the end of file when the program ends.
    close(Pipe[1]);
    FOutput = Pipe[0];
}

TOtherProgram::~TOtherProgram()
{
    // The read end stays open until the program is gone, or its last output could kill it with
    // SIGPIPE first.
    Stop(FPid);
    if (FOutput >= 0)
        close(FOutput);
}

void TOtherProgram::Signal(int Number)
{
    // FPid is 0 once EndsWithin has reaped the program, so the signal cannot hit a stranger that
    // got the same number.
    if (FPid > 0)
        kill(FPid, Number);
}

// True when the program ended by itself in time, with the raw status of waitpid in WaitStatus. At
// the deadline it is killed and reaped, and the answer is false with WaitStatus untouched. A
// program already reaped gives false at once.
bool TOtherProgram::EndsWithin(int Milliseconds, int& WaitStatus)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    while (FPid > 0) {
        if (waitpid(FPid, &WaitStatus, WNOHANG) == FPid) {
            FPid = 0;
            return true;
        }
        if (std::chrono::steady_clock::now() >= Deadline) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
            FPid = 0;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return false;
}

// Looks at all lines since the program started, including those an earlier call read or matched,
// then waits for new ones until time or output runs out.
bool TOtherProgram::AwaitLine(const std::function<bool(const std::string&)>& Wanted, int Milliseconds)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    size_t Checked = 0;
    for (;;) {
        // Done before the clock is looked at, so lines already read are found even with no time
        // left.
        for (; Checked < FLines.size(); ++Checked)
            if (Wanted(FLines[Checked]))
                return true;
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
        if (FOutput < 0 || Left.count() <= 0)
            return false;
        pollfd Poll{FOutput, POLLIN, 0};
        // On a timeout or an interrupting signal the loop works out the time left anew and decides
        // there.
        if (poll(&Poll, 1, int(Left.count())) <= 0)
            continue;
        char Buffer[512];
        const ssize_t Got = read(FOutput, Buffer, sizeof Buffer);
        if (Got <= 0) {
            close(FOutput);
            // Marks the output as ended, so the next round returns false, as do later calls that
            // find no match among the kept lines.
            FOutput = -1;
            continue;
        }
        for (ssize_t I = 0; I < Got; ++I)
            if (Buffer[I] == '\n') {
                // A line may arrive in pieces: "motion 3" and then "0 40" with its newline become
                // "motion 30 40".
                FLines.push_back(FPartial);
                FPartial.clear();
            } else {
                FPartial += Buffer[I];
            }
    }
}

// Blocks this thread until the command is done, and no messages are pumped meanwhile. In a
// pipeline the prefix covers the first command; the others get DISPLAY from the environment
// StartServer set.
std::string RunOnDisplay(const std::string& Command)
{
    return vntest::ToolOutput("DISPLAY=" + Servers().Session.Display + " " + Command);
}

unsigned long AwaitXWindow(HWND Wnd, int Milliseconds)
{
    gdkdesk::TGdkBackend* Backend = Servers().Session.Backend;
    unsigned long Id = 0;
    // Pumps while it waits, so the core can go on working on this thread. When time runs out the
    // test is marked failed but goes on with 0, which RunOnWindow refuses.
    PumpUntil([&] { return Backend->Settle() && (Id = Backend->XWindowOf(Wnd)) != 0; }, Milliseconds);
    EXPECT_NE(Id, 0u) << "the window never reached the X server";
    return Id;
}

std::string RunOnWindow(const std::string& Tool, unsigned long Id, const std::string& Rest)
{
    if (Id == 0) {
        ADD_FAILURE() << Tool << " refused: no X window";
        return {};
    }
    return RunOnDisplay(Tool + " " + std::to_string(Id) + (Rest.empty() ? "" : " " + Rest));
}

// Asks the window to close as a window manager's close button does, through WM_DELETE_WINDOW, so
// the program may still decline.
void CloseFromDesktop(unsigned long Id)
{
    Display* X = XOpenDisplay(Servers().Session.Display.c_str());
    ASSERT_NE(X, nullptr);
    XEvent Event{};
    Event.xclient.type = ClientMessage;
    Event.xclient.window = Id;
    Event.xclient.message_type = XInternAtom(X, "WM_PROTOCOLS", False);
    Event.xclient.format = 32;
    Event.xclient.data.l[0] = long(XInternAtom(X, "WM_DELETE_WINDOW", False));
    Event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. Closing the
    // connection below sends out what is still buffered.
    XSendEvent(X, Id, False, NoEventMask, &Event);
    XCloseDisplay(X);
}

void DropOnPeer(TOtherProgram& Peer, const std::string& Moves, int X, int Y)
{
    RunOnDisplay("xdotool " + Moves);
    // The peer's whole line must match: 30 and 40 wait for "motion 30 40". AwaitLine also searches
    // old lines, so the end point should be one the peer has not reported before.
    const std::string Answered = "motion " + std::to_string(X) + " " + std::to_string(Y);
    // Without an answer the button is let go all the same, and the test sees the drag fail.
    // The source holds a release back until the peer's status for its last position is in.
    Peer.AwaitLine([&Answered](const std::string& L) { return L == Answered; }, 10000);
    RunOnDisplay("xdotool mouseup 1");
}

bool DragOutOfPeer(const std::string& Grab, const std::string& Via, const std::string& To,
                   const std::function<bool()>& Landed, int Milliseconds)
{
    // The peer sends a move only once we answered the one before, and lets go as cancelled
    // when our answer to the last has not come: a loaded machine needs the pauses.
    const std::string Path = "mousemove " + Grab + " mousedown 1 mousemove_relative 20 20 sleep 0.2 mousemove " + Via +
                             " sleep 0.6 mousemove " + To + " sleep 1 mouseup 1";
    // On a thread of its own, since xdotool blocks for 1.8 seconds of pauses alone while our
    // windows must answer the peer through this thread's pump.
    std::thread Mover([&Path] { RunOnDisplay("xdotool search --name '^drag peer$' windowraise " + Path); });
    const bool Done = PumpUntil(Landed, Milliseconds);
    // Joined whether or not the drop landed: the thread uses Path, and the button is up again
    // before the next step.
    Mover.join();
    return Done;
}

// Pixels as 0x00RRGGBB, row by row; empty when a tool fails. An Area of {90, 90, 410, 310} is
// cropped as 320x220+90+90.
std::vector<uint32_t> Screenshot(const TRect& Area)
{
    const int32_t Width = Area.Right - Area.Left, Height = Area.Bottom - Area.Top;
    const std::string Bytes = RunOnDisplay("xwd -root -silent | convert xwd:- -crop " + std::to_string(Width) + "x" +
                                  std::to_string(Height) + "+" + std::to_string(Area.Left) + "+" +
                                  std::to_string(Area.Top) + " -depth 8 rgb:-");
    std::vector<uint32_t> Pixels;
    // Three bytes a pixel: C8 1E 28 becomes 0xC81E28. The casts to uint8_t keep a byte such as C8
    // from being widened as a negative char.
    for (size_t I = 0; I + 2 < Bytes.size(); I += 3)
        Pixels.push_back(uint32_t(uint8_t(Bytes[I])) << 16 | uint32_t(uint8_t(Bytes[I + 1])) << 8 |
                         uint8_t(Bytes[I + 2]));
    return Pixels;
}

std::vector<uint32_t> BlendedScreenshot(const TRect& Area)
{
    std::vector<uint32_t> Pixels;
    ::Display* X = XOpenDisplay(Servers().Session.Display.c_str());
    if (!X)
        return Pixels;
    // Area must lie within the root window, or the server answers with an error instead of an
    // image.
    if (XImage* Image = XGetImage(X, DefaultRootWindow(X), Area.Left, Area.Top, unsigned(Area.Right - Area.Left),
                                  unsigned(Area.Bottom - Area.Top), AllPlanes, ZPixmap)) {
        // Same order and format as Screenshot; the mask clears whatever the top byte holds.
        for (int32_t Y = 0; Y < Image->height; ++Y)
            for (int32_t X0 = 0; X0 < Image->width; ++X0)
                Pixels.push_back(uint32_t(XGetPixel(Image, X0, Y)) & 0xFFFFFF);
        XDestroyImage(Image);
    }
    XCloseDisplay(X);
    return Pixels;
}

bool WaitUntil(const std::function<bool()>& Done, int Milliseconds)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    for (;;) {
        // Asked before the clock, so Done runs at least once, even with a time of 0.
        if (Done())
            return true;
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Runs this thread's message loop until Done holds. A Done that is always false makes it a plain
// wait during which windows keep working.
bool PumpUntil(const std::function<bool()>& Done, int Milliseconds)
{
    return WaitUntil([&Done] {
        TMsg Msg;
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
            // Turns key messages into the WM_CHAR messages that tests of typed text look for.
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
        // Asked only once the queue is empty, so it sees the effects of the messages just
        // dispatched.
        return Done();
    }, Milliseconds);
}

} // namespace x11test
