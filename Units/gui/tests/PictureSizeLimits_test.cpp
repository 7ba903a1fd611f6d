// Pictures whose headers declare more than their bytes can hold: each load fails at once with
// the program's error, and nothing near the declared size is reserved on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/jpeg.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

// The sanitizer runtime reports every allocation, the C libraries' as well as ours.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

namespace {

// Holds the largest single request, not a running total, so many small allocations never add up to
// a failure. It is atomic because the hook can be called from whichever thread allocates.
std::atomic<size_t> LargestAllocation{0};

// Runs inside the allocator, so it touches only the atomic and must not allocate memory itself.
void NoteAllocation(const volatile void*, size_t Size)
{
    size_t Seen = LargestAllocation.load(std::memory_order_relaxed);
    // A failed exchange reloads Seen, so the size is weighed again against the newer value. With
    // Seen 100 and Size 200, another thread storing 300 makes the exchange fail, and 200 > 300
    // then ends the loop with 300 kept.
    while (Size > Seen && !LargestAllocation.compare_exchange_weak(Seen, Size, std::memory_order_relaxed)) {
    }
}

void NoteFree(const volatile void*) {}

// A file that cannot be opened gives an empty vector, not an error, so callers check the size.
std::vector<uint8_t> ReadBytes(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Works bit by bit without a table. The term 0u - (C & 1) is all ones when the low bit is set and
// zero otherwise, so the constant is mixed in only for a set bit.
uint32_t Crc32(const uint8_t* P, size_t N)
{
    uint32_t C = 0xFFFFFFFFu;
    for (size_t i = 0; i < N; ++i) {
        C ^= P[i];
        for (int k = 0; k < 8; ++k)
            C = C >> 1 ^ (0xEDB88320u & (0u - (C & 1)));
    }
    return ~C;
}

void PutBE32(uint8_t* P, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        P[i] = uint8_t(V >> (24 - 8 * i));
}

// The length counts the data alone, while the checksum covers the type and the data, hence the
// separate Covered buffer. Empty data still gives 12 bytes: length, type and checksum. Type must
// have at least four characters.
void AppendPNGChunk(std::vector<uint8_t>& File, const char* Type, const std::vector<uint8_t>& Data)
{
    uint8_t Head[8];
    PutBE32(Head, uint32_t(Data.size()));
    std::memcpy(Head + 4, Type, 4);
    File.insert(File.end(), Head, Head + 8);
    File.insert(File.end(), Data.begin(), Data.end());
    std::vector<uint8_t> Covered(Head + 4, Head + 8);
    Covered.insert(Covered.end(), Data.begin(), Data.end());
    uint8_t Crc[4];
    PutBE32(Crc, Crc32(Covered.data(), Covered.size()));
    File.insert(File.end(), Crc, Crc + 4);
}

// An RGBA PNG of the given size with a valid header chunk and an IDAT of a few bytes.
std::vector<uint8_t> PNGClaiming(uint32_t W, uint32_t H)
{
    std::vector<uint8_t> File = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> Header(13);
    PutBE32(Header.data(), W);
    PutBE32(Header.data() + 4, H);
    Header[8] = 8;
    Header[9] = 6;
    AppendPNGChunk(File, "IHDR", Header);
    AppendPNGChunk(File, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    AppendPNGChunk(File, "IEND", {});
    return File;
}

// Makes 70 bytes whatever the size claimed: 14 of file header, 40 of info header and 16 more,
// which is also the image size written at offset 34.
std::vector<uint8_t> BMPClaiming(int32_t W, int32_t H, uint16_t Bits, uint32_t Compression)
{
    std::vector<uint8_t> File(14 + 40 + 16, 0);
    File[0] = 'B', File[1] = 'M';
    PutLE32(File.data() + 14, 40);
    PutLE32(File.data() + 18, uint32_t(W));
    PutLE32(File.data() + 22, uint32_t(H));
    PutLE16(File.data() + 26, 1);
    PutLE16(File.data() + 28, Bits);
    PutLE32(File.data() + 30, Compression);
    PutLE32(File.data() + 34, 16);
    PutLE32(File.data() + 46, 1); // one colour
    return File;
}

std::vector<uint8_t> TGAClaiming(uint8_t Type, uint16_t W, uint16_t H, uint8_t Bits)
{
    std::vector<uint8_t> File(18 + 6, 0);
    File[2] = Type;
    PutLE16(File.data() + 12, W);
    PutLE16(File.data() + 14, H);
    File[16] = Bits;
    return File;
}

// The seed JPEG with its frame header claiming W x H.
std::vector<uint8_t> JPEGClaiming(const std::vector<uint8_t>& Seed, uint16_t W, uint16_t H)
{
    std::vector<uint8_t> File = Seed;
    // The bound keeps i + 8 inside the file. Height comes before width, high byte first: 60000 is
    // 0xEA60, stored as EA 60. Only the first match is changed, and a seed without one comes back
    // as it was.
    for (size_t i = 0; i + 9 < File.size(); ++i)
        if (File[i] == 0xFF && File[i + 1] == 0xC0) {
            File[i + 5] = uint8_t(H >> 8), File[i + 6] = uint8_t(H);
            File[i + 7] = uint8_t(W >> 8), File[i + 8] = uint8_t(W);
            break;
        }
    return File;
}

} // namespace

TEST(PictureSizeLimits, DeclaredSizesBeyondTheFileFailBeforeAnythingIsReserved)
{
    if (!__sanitizer_install_malloc_and_free_hooks)
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    static const bool Installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    ASSERT_TRUE(Installed);

    const std::string Corpus = std::string(VN_TEST_DATA) + "/../corpus/";
    const std::vector<uint8_t> SmallJPEG = ReadBytes(Corpus + "JPEGFile_fuzz/small.jpg");
    ASSERT_FALSE(SmallJPEG.empty());
    // The claims dwarf the files: 20000 x 20000 at 24 bits would be 1.2 GB. The PNG of 40000 x 1
    // needs only 160,000 bytes at four per pixel, under the allocation limit, so that case rests
    // on the exception.
    const struct {
        const char* Name;
        const char* Extension;
        std::vector<uint8_t> File;
    } Cases[] = {
        {"TGA claiming 32896 x 14848 x 32 in 24 bytes", ".tga", ReadBytes(Corpus + "TGAFile_fuzz/24_bytes_claims_32896x14848x32.tga")},
        {"uncompressed TGA without its pixels", ".tga", TGAClaiming(2, 20000, 20000, 24)},
        {"run-length TGA of 400 million pixels", ".tga", TGAClaiming(10, 20000, 20000, 8)},
        {"PNG text chunk claiming 1.39 GB", ".png", ReadBytes(Corpus + "PNGFile_fuzz/143_bytes_tEXt_length_1392508965.png")},
        {"PNG of 30000 x 30000 from a few bytes", ".png", PNGClaiming(30000, 30000)},
        {"PNG of 40000 x 1", ".png", PNGClaiming(40000, 1)},
        {"JPEG of 60000 x 60000", ".jpg", JPEGClaiming(SmallJPEG, 60000, 60000)},
        {"uncompressed BMP without its pixels", ".bmp", BMPClaiming(20000, 20000, 32, 0)},
        {"RLE8 BMP of 1.6 GB", ".bmp", BMPClaiming(40000, 40000, 8, 1)},
        {"RLE4 BMP of 64 million pixels", ".bmp", BMPClaiming(8000, 8000, 4, 2)},
        {"bit-field masks of 31 bits each", ".bmp", ReadBytes(Corpus + "DIBStream_fuzz/bitfields_31bit_masks.bmp")},
        {"bit-field masks past 16 bits", ".bmp", ReadBytes(Corpus + "DIBStream_fuzz/bitfields_76_bytes.bmp")},
    };
    vntest::TTempFolder Folder;
    InitJpegUnit();
    for (const auto& Case : Cases) {
        // A missing corpus file reads as empty and would be refused for the wrong reason, so it
        // has to stop the test here.
        ASSERT_GT(Case.File.size(), 8u) << Case.Name;
        const std::string Path = Folder.Path(std::string("p") + Case.Extension);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the load opens it.
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char*>(Case.File.data()), std::streamsize(Case.File.size()));
        TDIB B;
        // Reset after the file is written, so that neither the writing nor an earlier case counts
        // towards this load.
        LargestAllocation = 0;
        EXPECT_THROW(B.LoadFromFile(Utf8ToUtf16(Path)), EInvalidGraphic) << Case.Name;
        EXPECT_LT(LargestAllocation.load(), size_t(1) << 20) << Case.Name;
    }
    FinalizeJpegUnit();
}
