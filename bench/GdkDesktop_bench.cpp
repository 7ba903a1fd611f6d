// The desktop backend on a real X server (its own Xvfb): input-to-paint latency, from an XTest
// click until the window's changed pixel reads back from the server, and full-screen presents
// per second. The reference is a bare GDK window handled directly on the display thread (the
// event fills it with cairo), measured the same way: clicks on the two take turns, each once the
// pointer rests over its window and every thread has fallen idle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdk.h>

#include "bench/RatioReporter.h"
#include "bench/XvfbServer.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"
#include "platform/x11/GdkBackend.h"
#include "platform/x11/GdkDisplayThread.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr COLORREF Colors[2] = {RGB(200, 40, 40), RGB(40, 200, 40)};
constexpr uint32_t ServerPixel(COLORREF C) { return (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF); }
constexpr UINT QuitOwner = WM_USER + 1;

constexpr double ShownTimeOutMs = 2000;

gdkdesk::TGdkBackend* Desktop = nullptr;
Display* Input = nullptr; // the benchmark's own connection: XTest clicks and read-backs

// Whether the server shows Expected at X,Y.
bool Shows(int X, int Y, COLORREF Expected)
{
    XImage* Image = XGetImage(Input, DefaultRootWindow(Input), X, Y, 1, 1, AllPlanes, ZPixmap);
    const bool Shown = Image && (XGetPixel(Image, 0, 0) & 0xFFFFFF) == ServerPixel(Expected);
    if (Image)
        XDestroyImage(Image);
    return Shown;
}

// Moves the pointer to X,Y and lets every thread handle the move and fall idle: a user points
// before clicking, and a click wakes sleeping threads.
void PointAt(int X, int Y)
{
    XTestFakeMotionEvent(Input, -1, X, Y, CurrentTime);
    XSync(Input, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
}

// Clicks where the pointer is and answers the milliseconds until the server shows Expected at
// X,Y.
double ClickUntilShown(int X, int Y, COLORREF Expected)
{
    const auto Start = Clock::now();
    XTestFakeButtonEvent(Input, 1, true, CurrentTime);
    XTestFakeButtonEvent(Input, 1, false, CurrentTime);
    XFlush(Input);
    while (!Shows(X, Y, Expected) && Clock::now() - Start <= std::chrono::milliseconds(int(ShownTimeOutMs))) {
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

// Median and 95th percentile of the latencies of one window, for the closing lines.
struct TLatencies {
    std::vector<double> Ms;
    double At(double Fraction)
    {
        std::sort(Ms.begin(), Ms.end());
        return Ms.empty() ? 0 : Ms[std::min(Ms.size() - 1, size_t(Fraction * double(Ms.size())))];
    }
    double Mean() const
    {
        double Sum = 0;
        for (double M : Ms)
            Sum += M;
        return Ms.empty() ? 0 : Sum / double(Ms.size());
    }
};
TLatencies OurLatency, BareLatency;

// A core window on a thread of its own, which a click turns to the other colour.
class TClickedWindow {
public:
    explicit TClickedWindow(TRect R) : FOwner([this, R] { Run(R); })
    {
        while (!FWnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Desktop->Settle();
    }
    ~TClickedWindow()
    {
        PostMessage(FWnd, QuitOwner, 0, 0);
        FOwner.join();
    }
    int Shown() const { return FShown; }

private:
    void Run(TRect R)
    {
        RegisterClass(TWndClass{0, [this](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
            if (M == QuitOwner) {
                PostQuitMessage(0);
                return 0;
            }
            if (M == WM_LBUTTONDOWN) {
                FShown ^= 1;
                InvalidateRect(W, nullptr, false);
                return 0;
            }
            if (M != WM_PAINT)
                return DefWindowProc(W, M, WP, LP);
            TPaintStruct P;
            HDC DC = BeginPaint(W, P);
            HBRUSH Brush = CreateSolidBrush(Colors[FShown]);
            FillRect(DC, P.rcPaint, Brush);
            DeleteObject(Brush);
            EndPaint(W, P);
            return 0;
        }, 0, 0, "DesktopLatencyBench"});
        HWND Made = CreateWindowEx(0, "DesktopLatencyBench", u"", WS_POPUP | WS_VISIBLE, R.Left, R.Top,
                                   R.Right - R.Left, R.Bottom - R.Top, nullptr, 0, nullptr, nullptr);
        FWnd = Made;
        TMsg Msg;
        while (GetMessage(Msg, nullptr, 0, 0))
            DispatchMessage(Msg);
        DestroyWindow(Made);
        UnregisterClass("DesktopLatencyBench");
    }

    std::atomic<HWND> FWnd = nullptr;
    std::atomic<int> FShown = 0;
    std::thread FOwner;
};

// The reference: a bare GDK window whose clicks are filled on the display thread at once.
struct TBareWindow {
    GdkWindow* Window = nullptr;
    std::atomic<int> Shown = 0;
};

// Fills the window with its colour, or with Frame: the pixels of a whole frame, as our windows
// present theirs.
void FillBare(TBareWindow& Bare, cairo_surface_t* Frame = nullptr)
{
    cairo_region_t* All = gdk_window_get_visible_region(Bare.Window);
    GdkDrawingContext* Context = gdk_window_begin_draw_frame(Bare.Window, All);
    cairo_t* Cr = gdk_drawing_context_get_cairo_context(Context);
    const COLORREF C = Colors[Bare.Shown];
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    if (Frame)
        cairo_set_source_surface(Cr, Frame, 0, 0);
    else
        cairo_set_source_rgb(Cr, (C & 0xFF) / 255.0, (C >> 8 & 0xFF) / 255.0, (C >> 16 & 0xFF) / 255.0);
    cairo_paint(Cr);
    gdk_window_end_draw_frame(Bare.Window, Context);
    cairo_region_destroy(All);
    gdk_display_flush(gdk_display_get_default());
}

GdkFilterReturn BareEvent(GdkXEvent* Native, GdkEvent*, gpointer Data)
{
    auto& Bare = *static_cast<TBareWindow*>(Data);
    // GDK takes pointer input through XInput 2.
    const XEvent* E = static_cast<XEvent*>(Native);
    if (E->type != GenericEvent || E->xcookie.evtype != XI_ButtonPress)
        return GDK_FILTER_CONTINUE;
    Bare.Shown ^= 1;
    FillBare(Bare);
    return GDK_FILTER_REMOVE;
}

TBareWindow* OpenBare(TRect R)
{
    auto* Bare = new TBareWindow;
    Desktop->Display().Ask<bool>([Bare, R] {
        GdkWindowAttr A{};
        A.x = R.Left;
        A.y = R.Top;
        A.width = R.Right - R.Left;
        A.height = R.Bottom - R.Top;
        A.wclass = GDK_INPUT_OUTPUT;
        A.window_type = GDK_WINDOW_TEMP;
        A.event_mask = GDK_BUTTON_PRESS_MASK;
        Bare->Window = gdk_window_new(nullptr, &A, GDK_WA_X | GDK_WA_Y);
        gdk_window_add_filter(Bare->Window, BareEvent, Bare);
        gdk_window_show(Bare->Window);
        return true;
    });
    Desktop->Settle();
    return Bare;
}

void CloseBare(TBareWindow* Bare)
{
    Desktop->Display().Ask<bool>([Bare] {
        gdk_window_remove_filter(Bare->Window, BareEvent, Bare);
        gdk_window_destroy(Bare->Window);
        return true;
    });
    delete Bare;
}

// Clicks on a core window and on the bare one take turns (which goes first alternates), so
// that the machine's load weighs on both alike. The iteration's time is our click's.
void BM_InputToPaint(benchmark::State& State)
{
    TClickedWindow Ours({100, 100, 300, 300});
    TBareWindow* Bare = OpenBare({500, 100, 700, 300});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bool OursFirst = true;
    for (auto _ : State) {
        double OurMs = 0;
        for (int Turn = 0; Turn < 2; ++Turn) {
            const bool Mine = (Turn == 0) == OursFirst;
            const int X = Mine ? 200 : 600, Y = 200;
            PointAt(X, Y);
            const double Ms = ClickUntilShown(X, Y, Colors[(Mine ? Ours.Shown() : Bare->Shown.load()) ^ 1]);
            if (Ms >= ShownTimeOutMs) {
                State.SkipWithError(Mine ? "our click was not shown" : "the bare click was not shown");
                break;
            }
            (Mine ? OurLatency : BareLatency).Ms.push_back(Ms);
            if (Mine)
                OurMs = Ms;
        }
        OursFirst = !OursFirst;
        State.SetIterationTime(OurMs / 1000);
    }
    CloseBare(Bare);
}

// Full-screen presents: the window paints all of itself and the frame is on the server.
void BM_OurFullScreenPresents(benchmark::State& State)
{
    int Shown = 0;
    RegisterClass(TWndClass{0, [&Shown](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        if (M != WM_PAINT)
            return DefWindowProc(W, M, WP, LP);
        TPaintStruct P;
        HDC DC = BeginPaint(W, P);
        HBRUSH Brush = CreateSolidBrush(Colors[Shown]);
        FillRect(DC, P.rcPaint, Brush);
        DeleteObject(Brush);
        EndPaint(W, P);
        return 0;
    }, 0, 0, "DesktopPresentBench"});
    HWND Wnd = CreateWindowEx(0, "DesktopPresentBench", u"", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr, 0, nullptr,
                              nullptr);
    UpdateWindow(Wnd);
    Desktop->Settle();
    for (auto _ : State) {
        Shown ^= 1;
        InvalidateRect(Wnd, nullptr, false);
        UpdateWindow(Wnd);
        Desktop->Settle();
    }
    if (!Shows(960, 540, Colors[Shown]))
        State.SkipWithError("the last frame was not shown");
    DestroyWindow(Wnd);
    UnregisterClass("DesktopPresentBench");
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareFullScreenPresents(benchmark::State& State)
{
    TBareWindow* Bare = OpenBare({0, 0, 1920, 1080});
    cairo_surface_t* Frames[2];
    for (int I = 0; I < 2; ++I) {
        Frames[I] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
        cairo_t* Cr = cairo_create(Frames[I]);
        cairo_set_source_rgb(Cr, (Colors[I] & 0xFF) / 255.0, (Colors[I] >> 8 & 0xFF) / 255.0, (Colors[I] >> 16 & 0xFF) / 255.0);
        cairo_paint(Cr);
        cairo_destroy(Cr);
    }
    auto Present = [Bare, &Frames] {
        Desktop->Display().Ask<bool>([Bare, &Frames] {
            Bare->Shown ^= 1;
            FillBare(*Bare, Frames[Bare->Shown]);
            gdk_display_sync(gdk_display_get_default());
            return true;
        });
    };
    // The first full-screen frame of a new window can take the server most of a second: left
    // in the timing, it made the library settle on one iteration.
    Present();
    for (auto _ : State)
        Present();
    if (!Shows(960, 540, Colors[Bare->Shown]))
        State.SkipWithError("the last frame was not shown");
    CloseBare(Bare);
    for (cairo_surface_t* F : Frames)
        cairo_surface_destroy(F);
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_InputToPaint)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurFullScreenPresents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFullScreenPresents)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string Name, Failure;
    const pid_t Server = StartXvfbServer(Name);
    if (Name.empty()) {
        std::printf("no Xvfb: the desktop benchmarks need an X server of their own\n");
        return 0;
    }
    setenv("DISPLAY", Name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    std::unique_ptr<gdkdesk::TGdkBackend> Backend = gdkdesk::TGdkBackend::Open(Failure);
    Input = XOpenDisplay(Name.c_str());
    if (Backend && Input) {
        Desktop = Backend.get();
        SetWindowBackend(std::move(Backend));
        TRatioReporter Reporter(TRatioReporter::ctReal);
        benchmark::RunSpecifiedBenchmarks(&Reporter);
        const double OurMedian = OurLatency.At(0.5), BareMedian = BareLatency.At(0.5);
        if (OurMedian > 0 && BareMedian > 0) {
            std::printf("ratio input_to_paint_mean_vs_bare_gdk: %.2f\n", OurLatency.Mean() / BareLatency.Mean());
            std::printf("input_to_paint median: ours %.3f ms, bare GDK %.3f ms, difference %.3f ms\n", OurMedian, BareMedian,
                        OurMedian - BareMedian);
            std::printf("input_to_paint p95: ours %.3f ms, bare GDK %.3f ms\n", OurLatency.At(0.95), BareLatency.At(0.95));
            std::printf("ratio input_to_paint_p95_vs_bare_gdk: %.2f\n", OurLatency.At(0.95) / BareLatency.At(0.95));
            // Not a ratio: how many milliseconds our median click is slower than the bare one's.
            std::printf("ratio input_to_paint_median_excess_ms: %.3f\n", OurMedian - BareMedian);
        }
        Reporter.PrintRatio("full_screen_present_time_vs_bare_gdk", "BM_OurFullScreenPresents/real_time",
                            "BM_BareFullScreenPresents/real_time");
        SetWindowBackend(std::make_unique<THeadlessBackend>());
    } else {
        std::printf("the desktop backend could not open %s: %s\n", Name.c_str(), Failure.c_str());
    }
    if (Input)
        XCloseDisplay(Input);
    kill(Server, SIGTERM);
    waitpid(Server, nullptr, 0);
    benchmark::Shutdown();
}
