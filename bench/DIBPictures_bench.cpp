// PNG loading and saving of bitmaps against libpng's own simplified reader and writer, and the
// 3 x 3 box blur of an 8-bit mask against pixman's convolution filter on an a8 image; 2048² each.
#include <png.h>
#include <pixman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "bench/RatioReporter.h"
#include "platform/win/CodePage.h"

namespace {

// A synthetic picture is written to one temporary PNG on first request, and the loading and saving
// benchmarks start from that file, so both sides decode the same stream. The savers write files of
// their own and delete them when their loops end, while main deletes the shared source after the
// last ratio. The blur pair needs no file: both masks are filled with the same seeded noise.
constexpr int Side = 2048;

// Files on tmpfs where there is one, so that the save's sync measures the encoder, not a disk.
std::string BenchPath(const char* Name)
{
    const std::filesystem::path Folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    // The process id in the name keeps two runs at the same time from overwriting each other's
    // files.
    return (Folder / (std::string("velvona-bench-") + std::to_string(getpid()) + "-" + Name)).string();
}

// A picture with smooth areas and some noise, RGBA in memory.
std::vector<uint8_t> TestPicture()
{
    // A fixed seed gives the same noise, and so the same picture to compress, on every run.
    std::mt19937 Rng(7);
    std::vector<uint8_t> Px(size_t(Side) * Side * 4);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            uint8_t* p = &Px[(size_t(y) * Side + x) * 4];
            // Dividing by 8 spreads the 2048 columns over the whole byte range: x = 2047 gives
            // 255.
            p[0] = uint8_t(x / 8);
            p[1] = uint8_t(y / 8);
            // The sum can pass 255 near the bottom right corner and then wraps: 4094 / 16 = 255,
            // plus 7 is 262, stored as 6.
            p[2] = uint8_t((x + y) / 16 + (Rng() & 7));
            // Alpha stays within 128 to 255; x = 5, y = 3 gives 5 ^ 3 = 6 and so 134.
            p[3] = uint8_t(128 + (x ^ y) % 128);
        }
    return Px;
}

const std::string& SourcePNG()
{
    // The static's initializer writes the file on the first call; later calls just return the
    // path.
    static const std::string Path = [] {
        const std::string P = BenchPath("source.png");
        const std::vector<uint8_t> Px = TestPicture();
        png_image Image{};
        Image.version = PNG_IMAGE_VERSION;
        Image.width = Side;
        Image.height = Side;
        Image.format = PNG_FORMAT_RGBA;
        // The zero row stride tells libpng that the rows are packed, here 8192 bytes each.
        png_image_write_to_file(&Image, P.c_str(), 0, Px.data(), 0, nullptr);
        return P;
    }();
    return Path;
}

void BM_LoadFromPNGFile(benchmark::State& State)
{
    // Asking for the path before the loop also gets the source file written outside the timed
    // part.
    const std::u16string Path = Utf8ToUtf16(SourcePNG());
    for (auto _ : State) {
        TDIB B;
        B.LoadFromPNGFile(Path);
        benchmark::DoNotOptimize(B.ImagePBits());
    }
}

void BM_LibpngFinishRead(benchmark::State& State)
{
    std::vector<uint8_t> Px(size_t(Side) * Side * 4);
    for (auto _ : State) {
        png_image Image{};
        Image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_file(&Image, SourcePNG().c_str());
        // Has to come between the two calls: begin_read sets the format found in the file, and
        // finish_read converts to whatever stands here.
        Image.format = PNG_FORMAT_RGBA;
        // finish_read also releases the reader's state, so the loop needs no png_image_free.
        png_image_finish_read(&Image, nullptr, Px.data(), 0, nullptr);
        benchmark::DoNotOptimize(Px.data());
    }
}

void BM_SaveToPNGFile(benchmark::State& State)
{
    TDIB B;
    B.LoadFromPNGFile(Utf8ToUtf16(SourcePNG()));
    const std::u16string Out = Utf8ToUtf16(BenchPath("ours.png"));
    for (auto _ : State)
        B.SaveToPNGFile(Out, 0);
    std::remove(Utf16ToUtf8(Out).c_str());
}

void BM_LibpngWriteToFile(benchmark::State& State)
{
    // The same colour bytes, without alpha as the bitmap's save writes them.
    TDIB B;
    B.LoadFromPNGFile(Utf8ToUtf16(SourcePNG()));
    // Keeps the first three bytes of every four: pixel 2 takes bytes 8 to 10 into 6 to 8 and skips
    // byte 11. The copy counts pixels straight through without using the stride, so it relies on
    // rows of exactly 8192 bytes.
    std::vector<uint8_t> Bgr(size_t(Side) * Side * 3);
    for (size_t i = 0; i < size_t(Side) * Side; ++i)
        for (int k = 0; k < 3; ++k)
            Bgr[i * 3 + k] = B.ImagePBits()[i * 4 + k];
    const std::string Out = BenchPath("libpng.png");
    for (auto _ : State) {
        png_image Image{};
        Image.version = PNG_IMAGE_VERSION;
        Image.width = Side;
        Image.height = Side;
        Image.format = PNG_FORMAT_BGR;
        png_image_write_to_file(&Image, Out.c_str(), 0, Bgr.data(), 0, nullptr);
    }
    std::remove(Out.c_str());
}

// Stride is in bytes. One number is drawn per pixel in row order, so two masks get the same noise
// even if their strides differ.
void FillNoise(uint8_t* Bits, int64_t Stride)
{
    std::mt19937 Rng(3);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            Bits[y * Stride + x] = uint8_t(Rng());
}

void BM_BlurRect8(benchmark::State& State)
{
    TDIB Mask(Side, Side, 8, true);
    FillNoise(Mask.ImagePBits(), Mask.Stride());
    for (auto _ : State) {
        Mask.BlurRect_8(Mask.GetRect(), {3, 3}, {1, 1});
        benchmark::DoNotOptimize(Mask.ImagePBits());
    }
}

void BM_Pixman3x3(benchmark::State& State)
{
    const int Stride = Side; // a multiple of 4
    std::vector<uint8_t> Src(size_t(Stride) * Side), Dst(size_t(Stride) * Side);
    FillNoise(Src.data(), Stride);
    pixman_image_t* From = pixman_image_create_bits(PIXMAN_a8, Side, Side, reinterpret_cast<uint32_t*>(Src.data()), Stride);
    pixman_image_t* To = pixman_image_create_bits(PIXMAN_a8, Side, Side, reinterpret_cast<uint32_t*>(Dst.data()), Stride);
    // pixman's convolution expects the kernel's width and height first, then its weights, all in
    // 16.16 fixed point: 2 + 9 = 11 values. Each 1/9 is cut to 7281 / 65536, so the nine add up to
    // 65529, just under one.
    pixman_fixed_t Params[2 + 9] = {pixman_int_to_fixed(3), pixman_int_to_fixed(3)};
    for (int i = 0; i < 9; ++i)
        Params[2 + i] = pixman_double_to_fixed(1.0 / 9);
    pixman_image_set_filter(From, PIXMAN_FILTER_CONVOLUTION, Params, 11);
    for (auto _ : State) {
        pixman_image_composite32(PIXMAN_OP_SRC, From, nullptr, To, 0, 0, 0, 0, 0, 0, Side, Side);
        benchmark::DoNotOptimize(Dst.data());
    }
    pixman_image_unref(From);
    pixman_image_unref(To);
}

} // namespace

BENCHMARK(BM_LoadFromPNGFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngFinishRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToPNGFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngWriteToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurRect8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixman3x3)->Unit(benchmark::kMillisecond);

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("LoadFromPNGFile_vs_png_image_finish_read", "BM_LoadFromPNGFile", "BM_LibpngFinishRead");
    Reporter.PrintRatio("SaveToPNGFile_vs_png_image_write_to_file", "BM_SaveToPNGFile", "BM_LibpngWriteToFile");
    Reporter.PrintRatio("BlurRect_8_3x3_vs_pixman_convolution", "BM_BlurRect8", "BM_Pixman3x3");
    // Must stay after the last use of the source, since the cached path is handed out again
    // without checking that the file exists.
    std::remove(SourcePNG().c_str());
    return 0;
}
