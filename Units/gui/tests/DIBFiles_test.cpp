/*
 * Checks that bitmaps survive loading and saving as BMP, PNG, TGA and JPEG, through files, streams
 * and the clipboard. The PictureFiles tests compare against raw pixel dumps that a Python script
 * writes once per suite beside its pictures; the DIBStreams tests build their input in memory or
 * take it from a corpus folder. Bad data is expected to raise EInvalidGraphic, and outside TGA the
 * bitmap must then still hold the same shared image, which is tested by its address.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/GlobalMemoryStream.h"
#include "Units/gui/jpeg.h"
#include "Units/gui/tests/DIBTestHelpers.h"
#include "platform/pictures/PNG.h"
#include "platform/win/ByteOrder.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& Path)
{
    // A file that cannot be opened gives an empty vector, which the size check in ExpectRGB then
    // reports.
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded straight away.
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// The fixtures of tests/data/make_picture_fixtures.py, made once for the suite.
class PictureFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Folder = new vntest::TTempFolder;
        const std::string Script = std::string(VN_TEST_DATA) + "/make_picture_fixtures.py";
        // The outcome is only stored here; SetUp asserts it, so every test of the suite fails with
        // a clear message if the script did not exit with 0.
        Made = std::system(("/usr/bin/python3 " + Script + " " + Folder->Folder + " 2>&1").c_str()) == 0;
    }
    static void TearDownTestSuite() { delete Folder; }
    void SetUp() override
    {
        // Stands before the check of Made, so lacking tools are dealt with ahead of the script's
        // result.
        VN_REQUIRE_TOOLS("python3-PIL", "convert-im6.q16");
        ASSERT_TRUE(Made) << "the fixture script failed";
    }
    static std::string Path(const std::string& Name) { return Folder->Path(Name); }

    // Pixel (x, y) of B as R, G, B bytes (24 or 32 bits) against Want's bytes at Index.
    static void ExpectRGB(const TDIB& B, const std::vector<uint8_t>& Want, int Channels, int Tolerance,
                          const std::string& What)
    {
        // Keeps the reads from Want below in range. A failed ASSERT leaves only this helper, and
        // the calling test goes on.
        ASSERT_EQ(Want.size(), size_t(B.Width()) * B.Height() * Channels) << What;
        int Bad = 0;
        for (int32_t y = 0; y < B.Height(); ++y)
            for (int32_t x = 0; x < B.Width(); ++x) {
                // Pixels are stored as B, G, R and the dumps as R, G, B, hence p[2 - k] against
                // w[k].
                const uint8_t* p = B.ImagePBits() + y * B.Stride() + x * B.ByteCount();
                const uint8_t* w = Want.data() + (size_t(y) * B.Width() + x) * Channels;
                // Only three channels are compared, so alpha is not covered even when Channels is
                // 4. Bad grows only on a mismatch, and reports stop after five so that a wholly
                // wrong picture does not flood the log.
                for (int k = 0; k < 3; ++k)
                    if (std::abs(int(p[2 - k]) - int(w[k])) > Tolerance && Bad++ < 5)
                        ADD_FAILURE() << What << " at " << x << "," << y << " channel " << k << ": " << int(p[2 - k])
                                      << " vs " << int(w[k]);
            }
    }

    static vntest::TTempFolder* Folder;
    static bool Made;
};
vntest::TTempFolder* PictureFiles::Folder = nullptr;
bool PictureFiles::Made = false;

// A BMP file made of a 40-byte header, a table and rows, for the hand-made bad cases.
std::vector<uint8_t> SmallBMP(int32_t W, int32_t H, uint32_t Bits, uint32_t Compression, uint32_t HeaderSize = 40)
{
    // A 14-byte file header followed by a 40-byte info header, zeroed so that fields not set below
    // are 0.
    std::vector<uint8_t> F(14 + 40, 0);
    F[0] = 'B';
    F[1] = 'M';
    // Only the stated size changes: the buffer keeps 40 bytes of info header whatever HeaderSize
    // says.
    PutLE32(F.data() + 14, HeaderSize);
    PutLE32(F.data() + 18, uint32_t(W));
    PutLE32(F.data() + 22, uint32_t(H));
    PutLE16(F.data() + 26, 1);
    PutLE16(F.data() + 28, Bits);
    PutLE32(F.data() + 30, Compression);
    // Adds 64 + 1024 = 1088 filler bytes, enough for a 256-entry colour table and a few small
    // rows, but far less than the 16384 bytes that a 64 x 64 picture at 32 bits needs.
    F.resize(F.size() + 4 * 4 * 4 + 1024, 0x5A);
    return F;
}

} // namespace

TEST_F(PictureFiles, BMPKindsLoadAsPILDecodesThem)
{
    for (const char* Name : {"b1.bmp", "b4.bmp", "b8.bmp", "b24.bmp", "b32.bmp", "rle4.bmp", "rle8.bmp", "b565.bmp",
                             "b555.bmp", "core.bmp"}) {
        TDIB B;
        B.LoadFromFile(Folder->Path16(Name));
        ASSERT_EQ(B.Width(), 13) << Name;
        // Run-length packed pixels have to be unpacked first, and shallow depths widened to 24
        // bits, because ExpectRGB reads three bytes per pixel.
        B.Decompress();
        if (B.BitCount() < 24)
            B.SetBitCount(24);
        std::vector<uint8_t> Want = ReadBytes(Path(Name) + ".rgb");
        const std::string N = Name;
        if (N == "b565.bmp" || N == "b555.bmp") {
            // PIL spreads n-bit fields as v x 255 / (2^n - 1); the bitmap replicates the field's
            // top bits, (v << (8 - n)) | (v >> (2n - 8)).
            const int Bits[3] = {5, N == "b565.bmp" ? 6 : 5, 5};
            // Recovers the field value from PIL's byte and spreads it the bitmap's way. For a
            // 5-bit field a byte of 98 gives 98 x 31 / 255 = 11.9, so 12; shifted left by 3 it is
            // 96, and 96 | 96 >> 5 = 99.
            for (size_t i = 0; i < Want.size(); ++i) {
                const int n = Bits[i % 3];
                const uint32_t v = uint32_t(std::lround(Want[i] * ((1 << n) - 1) / 255.0)) << (8 - n);
                Want[i] = uint8_t(v | v >> n);
            }
        }
        ExpectRGB(B, Want, 3, 0, Name);
    }
}

TEST_F(PictureFiles, BMPRowOrdersAndSaving)
{
    // The top-down twin of the bottom-up 24-bit file: rows reversed, height negated.
    std::vector<uint8_t> File = ReadBytes(Path("b24.bmp"));
    const int32_t W = 13, H = 7;
    // Rows are padded to four bytes: 13 x 3 = 39 becomes 40. The field at byte 10 holds the offset
    // of the pixels.
    const size_t Stride = (W * 3 + 3) / 4 * 4, Pixels = GetLE32(File.data() + 10);
    std::vector<uint8_t> Twin = File;
    for (int32_t y = 0; y < H; ++y)
        std::copy_n(File.begin() + Pixels + (H - 1 - y) * Stride, Stride, Twin.begin() + Pixels + y * Stride);
    // A negative height marks the rows as running from top to bottom, which matches the reversed
    // copy above.
    PutLE32(Twin.data() + 22, uint32_t(-H));
    WriteBytes(Path("twin.bmp"), Twin);
    TDIB Up, Down;
    Up.LoadFromFile(Folder->Path16("b24.bmp"));
    Down.LoadFromFile(Folder->Path16("twin.bmp"));
    EXPECT_TRUE(SamePixels(Up, Down));

    // Our save is top-down and decodes in PIL to the same pixels; a ".dib" name saves BMP too.
    Down.SaveToFile(Folder->Path16("saved.DIB"));
    const std::vector<uint8_t> Saved = ReadBytes(Path("saved.DIB"));
    // The negative height in the saved header shows the top-down order directly, without relying
    // on our own loader.
    EXPECT_EQ(int32_t(GetLE32(Saved.data() + 22)), -H);
    // PIL reads the saved file in a separate process and dumps its RGB bytes, so an error shared
    // by our writer and reader would still show.
    EXPECT_EQ(std::system(("/usr/bin/python3 -c \"from PIL import Image; import sys; "
                           "open(sys.argv[2],'wb').write(Image.open(sys.argv[1]).convert('RGB').tobytes())\" " +
                           Path("saved.DIB") + " " + Path("saved.rgb"))
                              .c_str()),
              0);
    ExpectRGB(Up, ReadBytes(Path("saved.rgb")), 3, 0, "saved");
    TDIB Again;
    Again.LoadFromFile(Folder->Path16("saved.DIB"));
    EXPECT_TRUE(SamePixels(Again, Up));

    // A gap between the table and the pixels: the data offset is not used.
    std::vector<uint8_t> Gap = SmallBMP(2, 1, 24, 0);
    // The header points at byte 200, but the pixels are taken from byte 54, right behind the
    // header. The bytes 11 5A 5A read as 0x5A5A11; from byte 200 the result would have been
    // 0x5A5A5A.
    PutLE32(Gap.data() + 10, 200);
    Gap[54] = 0x11;
    TReadMemoryStream GapStream(Gap.data(), int64_t(Gap.size()));
    TDIB G;
    G.LoadFromStream(GapStream);
    EXPECT_EQ(StorePixel(G, 0, 0), 0x5A5A11u);

    // A save that cannot complete raises.
    EXPECT_THROW(Up.SaveToFile(Folder->Path16("no/such/folder/x.bmp")), EFCreateError);
}

TEST(DIBStreams, BadBMPDataRaisesAndKeepsTheStore)
{
    struct Case {
        const char* What;
        std::vector<uint8_t> File;
    };
    // The 65536 x 65536 case needs 2^34 bytes, a size that wraps to 0 in 32-bit arithmetic, so it
    // also catches a size check done in too narrow a type.
    std::vector<Case> Cases = {
        {"108-byte header", SmallBMP(2, 2, 24, 0, 108)},
        {"124-byte header", SmallBMP(2, 2, 24, 0, 124)},
        {"RLE8 at 24 bits", SmallBMP(2, 2, 24, 1)},
        {"RLE4 at 8 bits", SmallBMP(2, 2, 8, 2)},
        {"bit fields at 24 bits", SmallBMP(2, 2, 24, 3)},
        {"unknown compression", SmallBMP(2, 2, 24, 4)},
        {"7 bits", SmallBMP(2, 2, 7, 0)},
        {"width 0", SmallBMP(0, 2, 24, 0)},
        {"height -2^31", SmallBMP(2, INT32_MIN, 24, 0)},
        {"more rows than the stream", SmallBMP(64, 64, 32, 0)},
        {"a store above 2 GiB", SmallBMP(65536, 65536, 32, 0)},
        {"short file header", {'B', 'M', 0, 0}},
        {"not BM", SmallBMP(2, 2, 24, 0)},
    };
    // Spoils the signature of the last entry, so the "not BM" case has to stay at the end of the
    // list.
    Cases.back().File[1] = 'X';
    for (const Case& c : Cases) {
        TDIB B(3, 3, 32, true);
        // Image() returns a reference to the shared image, so an unchanged address after the
        // failed load means the bitmap still holds its old store.
        const TDIBSharedImage* Before = &B.Image();
        TReadMemoryStream Stream(c.File.data(), int64_t(c.File.size()));
        try {
            B.LoadFromStream(Stream);
            ADD_FAILURE() << c.What << " loaded";
        } catch (const EInvalidGraphic& E) {
            EXPECT_STREQ(E.what(), "DIB is invalid") << c.What;
        }
        EXPECT_EQ(&B.Image(), Before) << c.What;
    }
    // Nothing to read keeps the bitmap; an empty bitmap writes nothing.
    TDIB B(3, 3, 32, true);
    const TDIBSharedImage* Before = &B.Image();
    // A stream with no bytes is no error, unlike the four-byte file in the list above, which
    // raises.
    TReadMemoryStream Empty(nullptr, 0);
    B.LoadFromStream(Empty);
    EXPECT_EQ(&B.Image(), Before);
    TMemoryStream Out;
    TDIB().SaveToStream(Out);
    EXPECT_EQ(Out.GetSize(), 0);
}

TEST(DIBStreams, ClipboardRoundTrip)
{
    TDIB B(5, 3, 24, true);
    FillRandom(B, 8);
    uint16_t Format = 0;
    HGLOBAL Block = nullptr;
    // Starts as a non-null value so that the nullptr expected below proves the call sets it.
    HPALETTE Palette = reinterpret_cast<HPALETTE>(1);
    B.SaveToClipboardFormat(Format, Block, Palette);
    EXPECT_EQ(Format, CF_DIB);
    EXPECT_EQ(Palette, nullptr);
    ASSERT_NE(Block, nullptr);
    // GlobalLock is called twice here, once for each end of the range, and each call raises the
    // lock count; the two GlobalUnlock calls below balance them.
    std::vector<uint8_t> Bytes(static_cast<uint8_t*>(GlobalLock(Block)),
                               static_cast<uint8_t*>(GlobalLock(Block)) + GlobalSize(Block));
    GlobalUnlock(Block);
    GlobalUnlock(Block);
    // The bytes have been copied out, and the block is the caller's to free.
    GlobalFree(Block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_TRUE(SetClipboardData(CF_DIB, Bytes));
    std::vector<uint8_t> Back;
    ASSERT_TRUE(GetClipboardData(CF_DIB, Back));
    CloseClipboard();

    // As a desktop program gets it: the BMP file our stream writes.
    TMemoryStream File;
    B.SaveToStream(File);
    // A clipboard DIB is a BMP without the 14-byte file header. Putting that header in front must
    // give byte for byte what SaveToStream writes, and BMPFileToDIB must undo it.
    const std::vector<uint8_t> AsFile = DIBToBMPFile(Back);
    ASSERT_EQ(AsFile.size(), size_t(File.GetSize()));
    EXPECT_EQ(std::memcmp(AsFile.data(), File.Memory(), AsFile.size()), 0);
    std::vector<uint8_t> Dropped;
    ASSERT_TRUE(BMPFileToDIB(AsFile, Dropped));
    EXPECT_EQ(Dropped, Back);

    HGLOBAL In = GlobalAlloc(GMEM_MOVEABLE, Back.size());
    std::memcpy(GlobalLock(In), Back.data(), Back.size());
    GlobalUnlock(In);
    TDIB Pasted;
    Pasted.LoadFromClipboardFormat(CF_DIB, In, nullptr);
    // Freed before the pixels are compared, so Pasted must hold its own copy of them.
    GlobalFree(In);
    ASSERT_EQ(Pasted.Width(), 5);
    EXPECT_TRUE(SamePixels(Pasted, B));
}

TEST_F(PictureFiles, PNGKindsAndPhysicalSize)
{
    struct Case {
        const char* Name;
        int Bits;
        int32_t PPI;
    };
    for (const Case& c : {Case{"rgba.png", 32, 96}, Case{"rgb.png", 24, 96}, Case{"grey.png", 24, 96},
                          Case{"pal.png", 24, 300}}) {
        TDIB B;
        // Cleared so that the value checked below can only come from the load.
        B.PPI = 0;
        B.LoadFromFile(Folder->Path16(c.Name));
        ASSERT_EQ(B.BitCount(), c.Bits) << c.Name;
        EXPECT_EQ(B.PPI, c.PPI) << c.Name; // 2835 per metre is 72, raised to 96
        EXPECT_TRUE(B.Image().FMemoryImage);
        if (c.Bits == 24) {
            ExpectRGB(B, ReadBytes(Path(c.Name) + ".rgb"), 3, 0, c.Name);
            continue;
        }
        // PIL's RGBA, premultiplied here by (c x a + 127) / 255.
        std::vector<uint8_t> Want = ReadBytes(Path(c.Name) + ".rgba");
        // Premultiplies the three colour bytes by the alpha byte at i + 3. White at alpha 128
        // gives (255 x 128 + 127) / 255 = 128, which is the 0x80808080 expected at the first
        // pixel.
        for (size_t i = 0; i < Want.size(); i += 4)
            for (int k = 0; k < 3; ++k)
                Want[i + k] = uint8_t((Want[i + k] * Want[i + 3] + 127) / 255);
        ExpectRGB(B, Want, 4, 0, c.Name);
        EXPECT_EQ(StorePixel(B, 0, 0), 0x80808080u);
        TDIB Straight;
        // With premultiplying off the same pixel keeps its full white colour beside alpha 0x80.
        Straight.PremulAlpha = false;
        Straight.LoadFromPNGFile(Folder->Path16(c.Name));
        EXPECT_EQ(StorePixel(Straight, 0, 0), 0x80FFFFFFu);
    }

    // Saving: colour only, pHYs from PPI both ways, level 0 on flag 1.
    TDIB B;
    B.LoadFromFile(Folder->Path16("rgb.png"));
    // 192 per inch is 192 / 0.0254 = 7559.06 per metre, so the saved file should state 7559 in
    // both directions.
    B.PPI = 192;
    B.SaveToFile(Folder->Path16("out.PNG"));
    B.SaveToPNGFile(Folder->Path16("stored.png"), 1);
    const std::vector<uint8_t> Out = ReadBytes(Path("out.PNG"));
    // Built from iterators, so zero bytes in the PNG do not cut the text short before the chunk
    // name is found.
    const std::string Text(Out.begin(), Out.end());
    const size_t Phys = Text.find("pHYs");
    ASSERT_NE(Phys, std::string::npos);
    // The chunk's data follows its four-letter name: first the horizontal, then the vertical
    // density, each a big-endian 32-bit number.
    EXPECT_EQ(GetBE32(Out.data() + Phys + 4), 7559u);
    EXPECT_EQ(GetBE32(Out.data() + Phys + 8), 7559u);
    TDIB Flat(64, 64, 24, true);
    Flat.FillRect(Flat.GetRect(), 0xFF336699, 256);
    Flat.SaveToPNGFile(Folder->Path16("flat.png"), 0);
    Flat.SaveToPNGFile(Folder->Path16("flat0.png"), 1);
    // The raw pixels alone take 64 x 64 x 3 = 12288 bytes, so a larger file shows they were stored
    // uncompressed, while the same single-colour picture shrinks below 1000 bytes with flag 0.
    EXPECT_GT(ReadBytes(Path("flat0.png")).size(), 64u * 64 * 3);
    EXPECT_LT(ReadBytes(Path("flat.png")).size(), 1000u);
    for (const char* Name : {"out.PNG", "stored.png"}) {
        TDIB Back;
        Back.LoadFromFile(Folder->Path16(Name));
        // 7559 per metre comes back as 191.9986 per inch, so the loader has to round; cutting off
        // would give 191.
        EXPECT_EQ(Back.PPI, 192);
        EXPECT_TRUE(SamePixels(Back, B)) << Name;
    }
    // The script also asserts the mode RGB, so an alpha channel in the saved file would make it
    // exit with an error.
    EXPECT_EQ(std::system(("/usr/bin/python3 -c \"from PIL import Image; import sys; im=Image.open(sys.argv[1]); "
                           "assert im.mode=='RGB'; open(sys.argv[2],'wb').write(im.tobytes())\" " +
                           Path("out.PNG") + " " + Path("out.rgb"))
                              .c_str()),
              0);
    ExpectRGB(B, ReadBytes(Path("out.rgb")), 3, 0, "saved PNG");
    EXPECT_THROW(TDIB().SaveToPNGFile(Folder->Path16("empty.png"), 0), EInvalidGraphic);
}

TEST_F(PictureFiles, TGAOriginBitAndBadDepths)
{
    TDIB B;
    B.LoadFromFile(Folder->Path16("t24.tga"));
    ASSERT_EQ(B.BitCount(), 24);
    ExpectRGB(B, ReadBytes(Path("t24.tga.rgb")), 3, 0, "t24");
    TDIB A;
    A.LoadFromFile(Folder->Path16("t32.tga"));
    ASSERT_EQ(A.BitCount(), 32);
    // Alpha as stored, not premultiplied.
    const std::vector<uint8_t> Rgba = ReadBytes(Path("t32.tga.rgba"));
    ExpectRGB(A, Rgba, 4, 0, "t32");
    // ExpectRGB skips alpha, so the first pixel's alpha is checked on its own.
    EXPECT_EQ(StorePixel(A, 0, 0) >> 24, Rgba[3]);

    // The top-left origin bit is not used: the picture comes in upside down.
    std::vector<uint8_t> File = ReadBytes(Path("t24.tga"));
    File[17] |= 0x20;
    WriteBytes(Path("top.tga"), File);
    TDIB Top;
    Top.LoadFromTGAFile(Folder->Path16("top.tga"));
    EXPECT_TRUE(SamePixels(Top, B));

    // 15 bits reads two bytes a pixel as 5/5/5; other depths and files shorter than their pixels raise.
    std::vector<uint8_t> T15 = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 15, 0, 0x1F, 0x00, 0x00, 0x7C};
    WriteBytes(Path("t15.tga"), T15);
    TDIB F;
    F.LoadFromTGAFile(Folder->Path16("t15.tga"));
    ASSERT_EQ(F.BitCount(), 16);
    F.SetBitCount(24);
    EXPECT_EQ(StorePixel(F, 0, 0), 0x0000FFu); // blue
    EXPECT_EQ(StorePixel(F, 1, 0), 0xFF0000u); // red
    T15[16] = 12;
    WriteBytes(Path("t12.tga"), T15);
    EXPECT_THROW(F.LoadFromTGAFile(Folder->Path16("t12.tga")), EInvalidGraphic);
    // At 32 bits and a width of 100 the row needs 400 bytes, but only four follow the header.
    T15[16] = 32;
    T15[12] = 100;
    WriteBytes(Path("short.tga"), T15);
    EXPECT_THROW(F.LoadFromTGAFile(Folder->Path16("short.tga")), EInvalidGraphic);
}

TEST_F(PictureFiles, PictureRegistryAndJPEG)
{
    // Registers the JPEG class with TPicture, so it has to come before the lookups;
    // FinalizeJpegUnit at the end is its counterpart. The lookups mix upper and lower case on
    // purpose, as extensions must match either way.
    InitJpegUnit();
    EXPECT_EQ(TPicture::FileFormatClass(u"jpg"), &TinyGifImageClass);
    EXPECT_EQ(TPicture::FileFormatClass(u"JPEG"), &TinyGifImageClass);
    EXPECT_EQ(TPicture::FileFormatClass(u"Dib"), &DIBmpGraphicClass);
    EXPECT_EQ(TPicture::ClipboardFormatClass(CF_DIB), &DIBmpGraphicClass);

    // Copies under other extensions, so the loads below depend on the extension lookup and not on
    // the original names.
    std::filesystem::copy_file(Path("photo.jpg"), Path("photo.JPEG"));
    std::filesystem::copy_file(Path("b24.bmp"), Path("photo.dib"));
    TPicture P;
    P.LoadFromFile(Folder->Path16("photo.JPEG"));
    auto* Jpeg = dynamic_cast<TTinyGifImage*>(P.Graphic());
    ASSERT_NE(Jpeg, nullptr);
    // HIMETRIC units are hundredths of a millimetre: 25400 is 10 inches, which makes 960 pixels at
    // 96 per inch and 1920 at 192.
    EXPECT_EQ(Jpeg->HiMetricWidth(), 25400);
    EXPECT_EQ(Jpeg->HiMetricHeight(), 12700);
    EXPECT_EQ(Jpeg->GetWidth(), 960);
    EXPECT_EQ(Jpeg->GetHeight(), 480);
    EXPECT_EQ(TTinyGifImage::HiMetricToPixels(25400, 192), 1920);
    P.LoadFromFile(Folder->Path16("photo.dib"));
    EXPECT_NE(dynamic_cast<TDIBmp*>(P.Graphic()), nullptr);
    try {
        P.LoadFromFile(Folder->Path16("photo.xyz"));
        ADD_FAILURE() << "an unknown extension loaded";
    } catch (const EInvalidGraphic& E) {
        // The message has to name the extension that was not recognised.
        EXPECT_NE(std::string(E.what()).find(".xyz"), std::string::npos);
    }

    // Through the bitmap: the generic graphic path, 24 bits, PIL's decode within 1.
    TDIB B;
    B.LoadFromFile(Folder->Path16("photo.jpg"));
    ASSERT_EQ(B.BitCount(), 24);
    ASSERT_EQ(B.Width(), 960);
    ExpectRGB(B, ReadBytes(Path("photo.jpg.rgb")), 3, 1, "photo.jpg");
    TDIB D;
    D.LoadFromFile(Folder->Path16("photo.dib"));
    EXPECT_EQ(D.Width(), 13);
    EXPECT_THROW(B.LoadFromFile(Folder->Path16("missing.jpg")), EFOpenError);
    FinalizeJpegUnit();
}

TEST(DIBStreams, GlobalMemoryStreamPresentsTheWholeBlock)
{
    HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 6);
    static_cast<uint8_t*>(GlobalLock(Block))[5] = 9;
    GlobalUnlock(Block);
    {
        // The stream locks the block for as long as it lives, so the inner scope ends it before
        // the block is freed.
        TGlobalMemoryStream S(Block);
        EXPECT_EQ(S.GetSize(), 6);
        uint8_t Got[6] = {};
        S.ReadBuffer(Got, 6);
        EXPECT_EQ(Got[5], 9);
    }
    EXPECT_FALSE(GlobalUnlock(Block)); // the stream's lock is gone with it
    GlobalFree(Block);
}

TEST(DIBStreams, EveryPrefixAndBitFlipLoadsOrRaises)
{
    const std::string Corpus = std::string(VN_TEST_DATA) + "/../corpus/";
    vntest::TTempFolder Scratch;
    const struct {
        const char* Folder;
        const char* Extension; // empty: through a stream
    } Kinds[] = {{"DIBStream_fuzz", ""}, {"TGAFile_fuzz", ".tga"}, {"PNGFile_fuzz", ".png"}, {"JPEGFile_fuzz", ".jpg"}};
    for (const auto& Kind : Kinds)
        for (const auto& Entry : std::filesystem::directory_iterator(Corpus + Kind.Folder)) {
            const std::vector<uint8_t> Seed = ReadBytes(Entry.path().string());
            std::vector<std::vector<uint8_t>> Variants;
            // Cuts the seed at every length from 0 to one byte short of whole, so a truncation
            // inside each header field and data run is tried.
            for (size_t n = 0; n < Seed.size(); ++n)
                Variants.emplace_back(Seed.begin(), Seed.begin() + std::ptrdiff_t(n));
            // A TGA file's structure is its 18-byte header; the rest is raw pixels.
            const size_t Flips = std::string(Kind.Extension) == ".tga" ? std::min<size_t>(Seed.size(), 18) : Seed.size();
            for (size_t i = 0; i < Flips; ++i) {
                Variants.push_back(Seed);
                // Flips one bit per byte, moving through the bit positions: byte 10 gets bit 2
                // flipped, byte 15 gets bit 7.
                Variants.back()[i] ^= uint8_t(1 << (i % 8));
            }
            for (const std::vector<uint8_t>& V : Variants) {
                // A fresh small bitmap for every variant, whose image address shows whether a
                // failed load touched it.
                TDIB B(2, 2, 32, true);
                const TDIBSharedImage* Before = &B.Image();
                try {
                    if (!*Kind.Extension) {
                        TReadMemoryStream Stream(V.data(), int64_t(V.size()));
                        B.LoadFromStream(Stream);
                        // The product is taken in 64 bits, since flipped width and height fields
                        // could overflow 32; pictures above 2^20 pixels are loaded but not
                        // unpacked.
                        if (int64_t(B.Width()) * B.Height() <= 1 << 20) // flipped sizes can ask for 2 GiB
                            B.Decompress();
                    } else if (std::string(Kind.Extension) == ".tga") {
                        WriteBytes(Scratch.Path("v.tga"), V);
                        B.LoadFromTGAFile(Scratch.Path16("v.tga"));
                    } else if (std::string(Kind.Extension) == ".png") {
                        // The decoder alone: the file path around it is the same as for TGA.
                        std::vector<uint8_t> Rows;
                        // The decoder calls back with the picture's size, and the buffer is made
                        // then. It has room for four bytes per pixel either way, while the row
                        // step is 4 with alpha and 3 without.
                        DecodePNG(V.data(), V.size(), [&](const TPNGInfo& Info) {
                            Rows.resize(size_t(Info.Width) * size_t(Info.Height) * 4);
                            return TPNGRows{Rows.data(), int64_t(Info.Width) * (Info.RGBA ? 4 : 3)};
                        });
                    } else {
                        DecodeJPEG(V.data(), V.size());
                    }
                } catch (const EInvalidGraphic&) {
                    // EInvalidGraphic is the one accepted outcome besides success; any other
                    // exception leaves the loop and fails the test.
                    if (std::string(Kind.Extension) != ".tga") { // a TGA load clears first
                        ASSERT_EQ(&B.Image(), Before) << Entry.path() << " size " << V.size();
                    }
                }
            }
        }
}
