// Rectangle fills and copies of the bitmap core against pixman doing the same work on the same
// 3840 x 2160 surface, and the 32-bit rectangle copy against a memcpy of its rows.
#include <pixman.h>

#include <cstring>
#include <vector>

#include "Units/gui/DIBKernels.h"
#include "Units/gui/DIBmp.h"
#include "bench/RatioReporter.h"

namespace {

// Pairs of functions send the same full-surface rectangle through the bitmap's own call and
// through pixman or memcpy, all writing into one shared destination that is built on first use and
// keeps its pixels from one benchmark to the next. The copies and per-pixel blends read a second
// shared surface, filled once. main runs whatever is registered and then names the pairs to
// compare, so the strings given to PrintRatio have to match the function names.
constexpr int32_t W = 3840, H = 2160;

TDIB& Target()
{
    static TDIB B(W, H, 32, true);
    return B;
}

// The pixman image borrows the bitmap's pixels: unref frees the wrapper alone, and the bitmap must
// outlive it.
pixman_image_t* Wrap(TDIB& B)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, B.Width(), B.Height(), reinterpret_cast<uint32_t*>(B.ImagePBits()),
                                    int(B.Stride()));
}

void BM_FillRectOpaque(benchmark::State& State)
{
    for (auto _ : State) {
        Target().FillRect(Target().GetRect(), 0xFF336699, 256);
        // Makes the compiler assume that memory is read here, so a fill overwritten by the next
        // pass is not dropped as a dead store.
        benchmark::ClobberMemory();
    }
}

void BM_PixmanFill(benchmark::State& State)
{
    for (auto _ : State) {
        // pixman_fill counts its stride in 32-bit words, where pixman_image_create_bits takes
        // bytes: a row of 15360 bytes is passed as 3840.
        pixman_fill(reinterpret_cast<uint32_t*>(Target().ImagePBits()), int(Target().Stride() / 4), 32, 0, 0, W, H,
                    0xFF336699);
        benchmark::ClobberMemory();
    }
}

void BM_FillRectAlpha128(benchmark::State& State)
{
    for (auto _ : State) {
        Target().FillRect(Target().GetRect(), 0xFF336699, 128);
        benchmark::ClobberMemory();
    }
}

void BM_PixmanOverSolid(benchmark::State& State)
{
    pixman_image_t* Dest = Wrap(Target());
    // Half-opaque premultiplied colour, as FillRect at opacity 128 blends it.
    const pixman_color_t Color{0x1999, 0x3333, 0x4CCC, 0x8000};
    // Color holds red, green, blue and alpha in 16 bits each, already multiplied by the alpha: red
    // 0x33 widens to 0x3333 and halves to 0x1999, blue 0x99 widens to 0x9999 and halves to 0x4CCC.
    pixman_image_t* Solid = pixman_image_create_solid_fill(&Color);
    for (auto _ : State) {
        pixman_image_composite32(PIXMAN_OP_OVER, Solid, nullptr, Dest, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(Solid);
    pixman_image_unref(Dest);
}

TDIB& Source()
{
    static TDIB B(W, H, 32, true);
    static const bool Filled = [] {
        // x * 7 + y is odd just when x + y is, which gives a checkerboard: (0, 0) is opaque
        // 0xFF336699, (1, 0) yields 7 and the half-opaque 0x80402010. The latter's colour bytes
        // stay below its alpha 0x80, as premultiplied pixels require.
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                B.DrawPixel(x, y, (x * 7 + y) & 1 ? 0x80402010u : 0xFF336699u);
        return true;
    }();
    (void)Filled;
    return B;
}

void BM_BlendPremulRow(benchmark::State& State)
{
    for (auto _ : State) {
        BlendPremulRow(Source().ImagePBits(), Target().ImagePBits(), W, H, Source().Stride(), Target().Stride());
        benchmark::ClobberMemory();
    }
}

void BM_PixmanOver(benchmark::State& State)
{
    pixman_image_t* Dest = Wrap(Target());
    pixman_image_t* Src = Wrap(Source());
    for (auto _ : State) {
        pixman_image_composite32(PIXMAN_OP_OVER, Src, nullptr, Dest, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(Src);
    pixman_image_unref(Dest);
}

void BM_DrawPart32(benchmark::State& State)
{
    for (auto _ : State) {
        Source().DrawPart(Target(), 0, 0, Source().GetRect());
        benchmark::ClobberMemory();
    }
}

void BM_RowMemcpy(benchmark::State& State)
{
    for (auto _ : State) {
        // One pass moves 2160 rows of 15360 bytes; taking each row's address from GetScanLine
        // keeps the loop independent of the stride.
        for (int32_t y = 0; y < H; ++y)
            std::memcpy(Target().GetScanLine(y), Source().GetScanLine(y), size_t(W) * 4);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_FillRectOpaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRectAlpha128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanOverSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendPremulRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPart32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowMemcpy)->Unit(benchmark::kMillisecond);

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("FillRect_opaque_vs_pixman_fill", "BM_FillRectOpaque", "BM_PixmanFill");
    Reporter.PrintRatio("FillRect_alpha128_vs_pixman_over", "BM_FillRectAlpha128", "BM_PixmanOverSolid");
    Reporter.PrintRatio("BlendPremulRow_vs_pixman_over", "BM_BlendPremulRow", "BM_PixmanOver");
    Reporter.PrintRatio("DrawPart32_vs_row_memcpy", "BM_DrawPart32", "BM_RowMemcpy");
    return 0;
}
