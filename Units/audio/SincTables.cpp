/*
 * Builds and hands out the precomputed sinc taps for the tabled kernel widths. Each width has a
 * static slot whose State decides who builds it and when it may be read: PrepareSincTables fills a
 * slot once, and SincTablesFor returns pointers only after that is complete.
 */
#include "Units/audio/SincTables.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// The widths the quality settings choose (default 12); wider kernels evaluate their taps.
constexpr int32_t TabledWidths[] = {8, 12, 16, 32};
constexpr int32_t WidestTabled = 32;
constexpr int32_t Rows = SincTablePhases + 1;

// Sized for the widest kernel; a smaller N packs its rows of 2N taps at the front, so the row
// stride is 2N and not the array's full width.
struct TWidthTables {
    std::atomic<int> State{0};  // 0 none, 1 being built, 2 ready
    alignas(32) float FullBand[Rows * 2 * WidestTabled];
    alignas(32) float Windowed[Rows * 2 * WidestTabled];
};

TWidthTables Tables[std::size(TabledWidths)];

int Slot(int32_t N)
{
    for (int I = 0; I < int(std::size(TabledWidths)); ++I)
        if (TabledWidths[I] == N)
            return I;
    return -1;
}

void Build(TWidthTables& T, int32_t N)
{
    const int32_t Taps = 2 * N;
    for (int32_t R = 0; R < Rows; ++R) {
        const double P = double(R) / SincTablePhases;
        for (int32_t K = 0; K < Taps; ++K) {
            // J runs from -(N - 1) to N, which puts the position P between taps 0 and 1.
            const int32_t J = K - (N - 1);
            const double D = P - J, C = std::cos(Pi * D / N);
            // The window is 1 at distance 0 (C = 1) and falls to 0 at distance N (C = -1).
            const double Window = 0.5 * (0.36 + C + 0.64 * C * C);
            float& Full = T.FullBand[R * Taps + K];
            float& Windowed = T.Windowed[R * Taps + K];
            const bool Nearest = J == 0 || J == 1;
            Windowed = float(Nearest ? Window / Pi : Window / (Pi * D));
            // At whole distances the sine is 0 (or the tap 1): exact, so whole positions give
            // the source frames.
            if (D == 0)
                Full = float(Window);
            else if (R == 0 || R == SincTablePhases)
                Full = 0;
            else
                Full = float(std::sin(Pi * D) / (Pi * D) * Window);
        }
    }
}

} // namespace

bool HasSincTables(int32_t N) { return Slot(N) >= 0; }

void PrepareSincTables(int32_t N)
{
    const int I = Slot(N);
    if (I < 0)
        return;
    TWidthTables& T = Tables[I];
    int Expected = 0;
    // Only the thread that moves State from 0 to 1 builds; later calls return here, whether the
    // tables are ready or not.
    if (!T.State.compare_exchange_strong(Expected, 1, std::memory_order_acquire))
        return;
    Build(T, N);
    // Release pairs with the acquire load in SincTablesFor: a reader that sees 2 also sees the
    // finished taps.
    T.State.store(2, std::memory_order_release);
}

TSincTables SincTablesFor(int32_t N)
{
    const int I = Slot(N);
    if (I < 0 || Tables[I].State.load(std::memory_order_acquire) != 2)
        return {};
    return {Tables[I].FullBand, Tables[I].Windowed};
}
