// Resampling and constant-opacity blending of the bitmap core against pixman doing the same
// work: a Lanczos halving of 2048 x 2048 against pixman's separable convolution, a bilinear
// enlargement by 1.5 against its bilinear filter, AlphaBlend_Alt at 128 against OVER through a
// constant mask. Stretches after the first allocate nothing: the allocations per call are printed.
#include <pixman.h>

#include <cstdio>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"
#include "bench/HeapCounter.h"
#include "bench/RatioReporter.h"

namespace {

// Random pixel images of fixed sizes are made once per run, each with its own seed, and shared by
// the two sides of a comparison. The bitmap's calls work on them directly, while pixman gets
// wrappers around the same memory, with scale and filter set before timing. Half is both the
// halving's destination and the enlargement's source, so its contents depend on what ran before.
// main touches all five images first, runs the benchmarks, prints the ratios and last counts heap
// allocations.
TDIB& Random(int32_t W, int32_t H, uint32_t Seed)
{
    auto* B = new TDIB(W, H, 32, true); // lives for the run
    FillRandom(*B, Seed);
    return *B;
}

// The wrapper does not own the pixels, so dropping it leaves the bitmap as it was.
pixman_image_t* Wrap(TDIB& B)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, B.Width(), B.Height(), reinterpret_cast<uint32_t*>(B.ImagePBits()),
                                    int(B.Stride()));
}

// The static reference is bound on the first call, so later calls return the same image. The sizes
// fix the factors: 2048 to 1024 halves, 1024 to 1536 enlarges by 1.5.
TDIB& Big() { static TDIB& B = Random(2048, 2048, 1); return B; }
TDIB& Half() { static TDIB& B = Random(1024, 1024, 2); return B; }
TDIB& Enlarged() { static TDIB& B = Random(1536, 1536, 3); return B; }
TDIB& Layer() { static TDIB& B = Random(1920, 1080, 4); return B; }
TDIB& Back() { static TDIB& B = Random(1920, 1080, 5); return B; }

// pixman's transform leads from destination to source, so Scale is the inverse of the enlargement:
// 2 halves, and 1 / 1.5 takes destination column 1536 to about source column 1024. T can be a
// local because pixman copies it.
void Scaled(pixman_image_t* Src, double Scale)
{
    pixman_transform_t T;
    pixman_transform_init_scale(&T, pixman_double_to_fixed(Scale), pixman_double_to_fixed(Scale));
    pixman_image_set_transform(Src, &T);
    // Samples beyond the border repeat the edge pixels; by default pixman would read them as
    // transparent and darken the rim.
    pixman_image_set_repeat(Src, PIXMAN_REPEAT_PAD);
}

void BM_LanczosHalf(benchmark::State& State)
{
    for (auto _ : State) {
        Big().Stretch(Half(), Big().GetRect(), Half().GetRect(), 16);
        benchmark::ClobberMemory();
    }
}

void BM_PixmanSeparableHalf(benchmark::State& State)
{
    pixman_image_t* Src = Wrap(Big());
    pixman_image_t* Dest = Wrap(Half());
    Scaled(Src, 2);
    int Count = 0;
    // The Lanczos kernel, six pixels wide, is stretched by the factor 2 to span 12 source pixels
    // on each axis. The closing 1, 1 are subsample bits, giving two precomputed phases per axis.
    // Count receives the length of the returned array.
    pixman_fixed_t* Params = pixman_filter_create_separable_convolution(
        &Count, pixman_double_to_fixed(2), pixman_double_to_fixed(2), PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_LANCZOS3, PIXMAN_KERNEL_LANCZOS3, 1, 1);
    pixman_image_set_filter(Src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, Params, Count);
    for (auto _ : State) {
        pixman_image_composite32(PIXMAN_OP_SRC, Src, nullptr, Dest, 0, 0, 0, 0, 0, 0, 1024, 1024);
        benchmark::ClobberMemory();
    }
    // The array comes from malloc and belongs to the caller; set_filter took its own copy, which
    // goes with Src.
    free(Params);
    pixman_image_unref(Src);
    pixman_image_unref(Dest);
}

void BM_BilinearUp(benchmark::State& State)
{
    for (auto _ : State) {
        Half().Stretch(Enlarged(), Half().GetRect(), Enlarged().GetRect(), 2);
        benchmark::ClobberMemory();
    }
}

void BM_PixmanBilinearUp(benchmark::State& State)
{
    pixman_image_t* Src = Wrap(Half());
    pixman_image_t* Dest = Wrap(Enlarged());
    Scaled(Src, 1 / 1.5);
    // The bilinear filter has no parameters, hence the null array and zero count.
    pixman_image_set_filter(Src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : State) {
        pixman_image_composite32(PIXMAN_OP_SRC, Src, nullptr, Dest, 0, 0, 0, 0, 0, 0, 1536, 1536);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(Src);
    pixman_image_unref(Dest);
}

void BM_AlphaBlendAlt128(benchmark::State& State)
{
    for (auto _ : State) {
        Layer().AlphaBlend_Alt(Back(), 0, 0, Layer().GetRect(), 128);
        benchmark::ClobberMemory();
    }
}

void BM_PixmanOverConstMask(benchmark::State& State)
{
    pixman_image_t* Src = Wrap(Layer());
    pixman_image_t* Dest = Wrap(Back());
    // Only the alpha counts in such a mask: 0x8000 of 0xFFFF scales the source's colour and alpha
    // by about one half before OVER, and the zero colour parts have no effect.
    const pixman_color_t Half{0, 0, 0, 0x8000};
    pixman_image_t* Mask = pixman_image_create_solid_fill(&Half);
    for (auto _ : State) {
        pixman_image_composite32(PIXMAN_OP_OVER, Src, Mask, Dest, 0, 0, 0, 0, 0, 0, 1920, 1080);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(Mask);
    pixman_image_unref(Src);
    pixman_image_unref(Dest);
}

} // namespace

BENCHMARK(BM_LanczosHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanSeparableHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanBilinearUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaBlendAlt128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanOverConstMask)->Unit(benchmark::kMillisecond);

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    // The images are made before timing starts, not inside the first benchmark that uses them.
    for (TDIB* B : {&Big(), &Half(), &Enlarged(), &Layer(), &Back()})
        benchmark::DoNotOptimize(B);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("Lanczos_half_vs_pixman_separable", "BM_LanczosHalf", "BM_PixmanSeparableHalf");
    Reporter.PrintRatio("Bilinear_up_vs_pixman_bilinear", "BM_BilinearUp", "BM_PixmanBilinearUp");
    Reporter.PrintRatio("AlphaBlend_Alt128_vs_pixman_over_mask", "BM_AlphaBlendAlt128", "BM_PixmanOverConstMask");
    // Not a ratio: heap allocations per stretch once warm, for the halving and the layered
    // animation's kind of stretch (a shifted, fractional factor).
    std::printf("ratio StretchEx_allocations_per_call_after_warm_up: %.2f\n",
                AllocationsPerCall([] {
                    // Both stretches make up one counted call, so an allocation in either shows in
                    // the figure. The images already exist by now, and their own buffers are not
                    // counted.
                    Big().Stretch(Half(), Big().GetRect(), Half().GetRect(), 16);
                    Layer().StretchEx(Back(), {0, 0, 960, 540}, Back().GetRect(), 1.7, 1.7, 3.25, 1.5, 2);
                }, 5));
    return 0;
}
