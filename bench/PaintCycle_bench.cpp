// One paint cycle of a window: invalidate, WM_PAINT through the message loop, 200 rectangles
// filled through the window's DC into its back buffer, and the present of what changed; for a
// full-screen window and for a small 48 x 48 invalidation. The reference fills the same
// rectangles with cairo into an ARGB32 image surface of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <random>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

namespace {

// Measures what the window system adds to plain rectangle filling, for a full and a small repaint.
// Fills supplies one list of rectangles to both sides: TPaintedWindow draws it when WM_PAINT
// arrives, and CairoFill draws it straight into an image. Each window benchmark invalidates an
// area and then pumps messages, since the paint only happens while they are dispatched. The cairo
// pair mirrors this with and without a clip.
constexpr int32_t ScreenW = 1920, ScreenH = 1080;
constexpr TRect Small{600, 400, 648, 448};

struct TFill {
    TRect R;
    COLORREF Color;
};

// Built once from a fixed seed, so every benchmark in a run draws the same rectangles in the same
// order.
const std::vector<TFill>& Fills()
{
    static const std::vector<TFill> List = [] {
        std::mt19937 Random(200);
        std::uniform_int_distribution<int32_t> X(0, ScreenW - 1), Y(0, ScreenH - 1), W(8, 400), H(8, 300), C(0, 255);
        std::vector<TFill> L;
        for (int32_t I = 0; I < 200; ++I) {
            const int32_t Left = X(Random), Top = Y(Random);
            // A rectangle may reach past the right or bottom edge, such as one from 1900 to 2300
            // on a screen 1920 wide, so both sides have clipping to do.
            L.push_back({{Left, Top, Left + W(Random), Top + H(Random)},
                         RGB(uint8_t(C(Random)), uint8_t(C(Random)), uint8_t(C(Random)))});
        }
        return L;
    }();
    return List;
}

struct TPaintedWindow {
    HWND Wnd = nullptr;
    std::vector<HBRUSH> Brushes;
    int64_t Paints = 0;
    TPaintedWindow()
    {
        // One brush per rectangle, in list order, so the same index serves both while painting.
        // Creating them here keeps that cost out of the paint.
        for (const TFill& F : Fills())
            Brushes.push_back(CreateSolidBrush(F.Color));
        // The handler captures this, so the object must stay at its address until the window and
        // class are gone. The class has to be registered before the window is created from it.
        RegisterClass(TWndClass{0, [this](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
            if (M != WM_PAINT)
                return DefWindowProc(W, M, WP, LP);
            TPaintStruct P;
            // BeginPaint marks the invalid area as handled; without it WM_PAINT would keep coming
            // and Pump would not end.
            HDC DC = BeginPaint(W, P);
            for (size_t I = 0; I < Brushes.size(); ++I)
                FillRect(DC, Fills()[I].R, Brushes[I]);
            EndPaint(W, P);
            ++Paints;
            return 0;
        }, 0, 0, "PaintCycleBench"});
        Wnd = CreateWindowEx(0, "PaintCycleBench", u"", WS_POPUP | WS_VISIBLE, 0, 0, ScreenW, ScreenH, nullptr, 0,
                             nullptr, nullptr);
        // Handles the messages and first paint caused by creating the window, before any timing
        // starts.
        Pump();
    }
    // The window goes first, then its class, and the brushes last, because the handler draws with
    // them.
    ~TPaintedWindow()
    {
        DestroyWindow(Wnd);
        UnregisterClass("PaintCycleBench");
        for (HBRUSH B : Brushes)
            DeleteObject(B);
    }
    static void Pump()
    {
        TMsg Msg;
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
    }
};

void BM_PaintCycleFull(benchmark::State& State)
{
    TPaintedWindow W;
    for (auto _ : State) {
        // A null rectangle means the whole window, and false asks for no background erase.
        InvalidateRect(W.Wnd, nullptr, false);
        TPaintedWindow::Pump();
    }
    benchmark::DoNotOptimize(W.Paints);
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintCycleFull)->Unit(benchmark::kMillisecond);

void BM_PaintCycleSmall(benchmark::State& State)
{
    TPaintedWindow W;
    for (auto _ : State) {
        // All 200 rectangles are still submitted by the handler, though only this 48 x 48 area is
        // invalid.
        InvalidateRect(W.Wnd, &Small, false);
        TPaintedWindow::Pump();
    }
    benchmark::DoNotOptimize(W.Paints);
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintCycleSmall)->Unit(benchmark::kMicrosecond);

void CairoFill(cairo_t* Cr)
{
    // SOURCE overwrites the pixels and doesn't blend with what is there.
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    for (const TFill& F : Fills()) {
        // A COLORREF holds red in its lowest byte, then green, then blue: 0x00FF8040 gives red 64,
        // green 128 and blue 255, each divided by 255 for cairo.
        cairo_set_source_rgb(Cr, (F.Color & 0xFF) / 255.0, (F.Color >> 8 & 0xFF) / 255.0, (F.Color >> 16 & 0xFF) / 255.0);
        cairo_rectangle(Cr, F.R.Left, F.R.Top, F.R.Right - F.R.Left, F.R.Bottom - F.R.Top);
        cairo_fill(Cr);
    }
}

void BM_CairoFull(benchmark::State& State)
{
    cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ScreenW, ScreenH);
    cairo_t* Cr = cairo_create(S);
    for (auto _ : State) {
        CairoFill(Cr);
        // Finishes any pending drawing within the timed part.
        cairo_surface_flush(S);
    }
    benchmark::DoNotOptimize(cairo_image_surface_get_data(S));
    cairo_destroy(Cr);
    cairo_surface_destroy(S);
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CairoFull)->Unit(benchmark::kMillisecond);

void BM_CairoSmall(benchmark::State& State)
{
    cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ScreenW, ScreenH);
    cairo_t* Cr = cairo_create(S);
    for (auto _ : State) {
        // Clips only ever shrink by intersection, so the state is saved and restored to give each
        // pass a fresh one.
        cairo_save(Cr);
        cairo_rectangle(Cr, Small.Left, Small.Top, Small.Right - Small.Left, Small.Bottom - Small.Top);
        cairo_clip(Cr);
        CairoFill(Cr);
        cairo_restore(Cr);
        cairo_surface_flush(S);
    }
    // Handing the pixels to DoNotOptimize makes the drawing count as used.
    benchmark::DoNotOptimize(cairo_image_surface_get_data(S));
    cairo_destroy(Cr);
    cairo_surface_destroy(S);
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CairoSmall)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("paint_cycle_full_vs_cairo", "BM_PaintCycleFull", "BM_CairoFull");
    // Both small benchmarks report microseconds and both full ones milliseconds, so each ratio
    // compares like units.
    Reporter.PrintRatio("paint_cycle_small_vs_cairo", "BM_PaintCycleSmall", "BM_CairoSmall");
    benchmark::Shutdown();
}
