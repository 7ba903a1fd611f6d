/*
 * Loads and saves pictures as BMP streams, TGA files and clipboard blocks. A BMP stream is a
 * 14-byte file header followed by the form that ReadData and WriteData handle; the clipboard uses
 * that form alone. Declared sizes are checked against limits and against the bytes left before
 * pixel memory is reserved. ReadData builds a separate image and attaches it when complete, so a
 * failed load keeps the current picture, whereas LoadFromTGAFile clears the picture first and
 * reads straight into the new store.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/GlobalMemoryStream.h"
#include "platform/pictures/PictureLimits.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace {

constexpr int32_t FileHeaderSize = 14;

[[noreturn]] void InvalidDIB() { throw EInvalidGraphic("DIB is invalid"); }

// Exactly Count bytes, or the DIB is invalid.
void ReadExactly(TStream& Stream, void* To, int64_t Count)
{
    // A Count of zero passes without touching the stream, as for a picture without a colour table.
    if (Count > 0 && Stream.Read(To, int32_t(Count)) != Count)
        InvalidDIB();
}

int64_t Remaining(TStream& Stream) { return Stream.GetSize() - Stream.GetPosition(); }

bool ValidBitCount(uint32_t Bits) { return Bits == 1 || Bits == 4 || Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32; }

// The compressions each bit count may carry: RLE8 at 8 bits, RLE4 at 4, bit fields at 16 or 32.
bool ValidCompression(uint32_t Compression, uint32_t Bits)
{
    switch (Compression) {
    case 0: return true;
    case 1: return Bits == 8;
    case 2: return Bits == 4;
    case 3: return Bits == 16 || Bits == 32;
    default: return false;
    }
}

} // namespace

// BMP streams.

void TDIB::LoadFromStream(TStream& Stream)
{
    uint8_t Header[FileHeaderSize];
    const int32_t Got = Stream.Read(Header, FileHeaderSize);
    // An empty stream is no error and leaves the picture as it is; a partial header throws.
    if (Got == 0)
        return;
    // 0x4D42 is "BM" read low byte first. The header's pixel offset is not used: pixels are
    // expected right after the masks and colour table.
    if (Got < FileHeaderSize || GetLE16(Header) != 0x4D42)
        InvalidDIB();
    ReadData(Stream);
}

void TDIB::SaveToStream(TStream& Stream)
{
    if (GetEmpty())
        return;
    uint8_t Header[FileHeaderSize] = {'B', 'M'};
    // Offset 2 holds the size of the whole file, offset 10 the place where the pixels start.
    PutLE32(Header + 2, uint32_t(FileHeaderSize + FImage->FBitmapInfoSize + FImage->FSize));
    PutLE32(Header + 10, uint32_t(FileHeaderSize + FImage->FBitmapInfoSize));
    Stream.WriteBuffer(Header, FileHeaderSize);
    WriteData(Stream);
}

void TDIB::ReadData(TStream& Stream)
{
    uint8_t Info[40] = {};
    const int32_t Got = Stream.Read(Info, 4);
    if (Got == 0)
        return;
    if (Got < 4)
        InvalidDIB();
    const uint32_t HeaderSize = GetLE32(Info);
    int64_t Width = 0, Height = 0;
    uint32_t Bits = 0, Compression = 0, ImageSize = 0, ColorsUsed = 0;
    // The 12-byte header has 16-bit sizes and 3-byte colour entries, the 40-byte one 32-bit sizes
    // and 4-byte entries. Fields that the short form lacks keep their zeros, so it is uncompressed
    // with a full colour table.
    if (HeaderSize == 12) {
        ReadExactly(Stream, Info + 4, 8);
        Width = GetLE16(Info + 4);
        Height = int16_t(GetLE16(Info + 6));
        Bits = GetLE16(Info + 10);
    } else if (HeaderSize == 40) {
        ReadExactly(Stream, Info + 4, 36);
        Width = int32_t(GetLE32(Info + 4));
        Height = int32_t(GetLE32(Info + 8));
        Bits = GetLE16(Info + 14);
        Compression = GetLE32(Info + 16);
        ImageSize = GetLE32(Info + 20);
        ColorsUsed = GetLE32(Info + 32);
    } else {
        InvalidDIB();
    }
    // Sizes the store refuses, and bit counts or compressions that do not go together.
    const int64_t Rows = Height < 0 ? -Height : Height;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8 units, 32
    // bytes.
    const int64_t Stride = (Width * Bits + 31) / 32 * 4;
    // Dividing the limit by Rows avoids an overflowing product, and the earlier test of Rows rules
    // out a division by zero.
    if (Width <= 0 || Rows <= 0 || Rows > INT32_MAX || !ValidBitCount(Bits) || !ValidCompression(Compression, Bits) ||
        Stride > MaxStoreBytes / Rows)
        InvalidDIB();

    TDIBPixelFormat Format = PixelFormatFromCounts(Bits == 16 ? 5 : 8, Bits == 16 ? 5 : 8, Bits == 16 ? 5 : 8);
    // The three masks sit between the header and the colour table, so they must be read at this
    // point.
    if (Compression == 3) {
        uint8_t Masks[12];
        ReadExactly(Stream, Masks, 12);
        const uint32_t R = GetLE32(Masks), G = GetLE32(Masks + 4), B = GetLE32(Masks + 8);
        // The fields are packed side by side: together they must fit in the pixel.
        if (MaskBitCount(R) + MaskBitCount(G) + MaskBitCount(B) > Bits)
            InvalidDIB();
        Format = PixelFormatFromMasks(R, G, B);
    }
    // Zero stands for a full table at 8 bits or fewer, such as 16 entries at 4 bits. Entries
    // declared at higher bit counts are read too, since the pixels follow them.
    uint32_t Colors = ColorsUsed;
    if (Colors == 0 && Bits <= 8)
        Colors = 1u << Bits;
    Colors = std::min<uint32_t>(Colors, 256);
    TRGBQuads Table{};
    const int32_t EntrySize = HeaderSize == 12 ? 3 : 4;
    if (int64_t(Colors) * EntrySize > Remaining(Stream))
        InvalidDIB();
    uint8_t Entries[256 * 4];
    ReadExactly(Stream, Entries, int64_t(Colors) * EntrySize);
    for (uint32_t i = 0; i < Colors; ++i) {
        const uint8_t* e = Entries + i * EntrySize;
        // The first byte becomes the lowest: 10, 20, 30 in hexadecimal give 0x302010. Three-byte
        // entries get a zero top byte.
        Table[i] = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | (EntrySize == 4 ? uint32_t(e[3]) << 24 : 0);
    }

    TDIBSharedImage* Image;
    if (Compression == 1 || Compression == 2) {
        // A few RLE bytes may declare any size; expanding reserves all of it.
        if (CompressedPictureTooLarge(Width, Rows))
            InvalidDIB();
        // RLE data as the header sizes it, but never more than the stream holds.
        const int64_t Size = std::min<int64_t>(ImageSize, Remaining(Stream));
        std::vector<uint8_t> Data(static_cast<size_t>(std::max<int64_t>(Size, 0)));
        ReadExactly(Stream, Data.data(), int64_t(Data.size()));
        Image = TDIBSharedImage::MakeCompressed(int32_t(Width), int32_t(Rows), int32_t(Bits), Table, Data.data(),
                                                int32_t(Data.size()));
    } else {
        // Tested before Make, so that a short stream declaring a large picture reserves nothing.
        if (Stride * Rows > Remaining(Stream))
            InvalidDIB();
        Image = TDIBSharedImage::Make(int32_t(Width), int32_t(Rows), int32_t(Bits), Format, Table,
                                      FImage->FMemoryImage, false);
        try {
            // A negative height marks rows stored top first, the order of the store, so they are
            // read in one piece. Otherwise the last row comes first and the loop fills the store
            // from the bottom up.
            if (Height < 0) {
                ReadExactly(Stream, Image->FPBits, Stride * Rows);
            } else {
                for (int64_t y = Rows - 1; y >= 0; --y)
                    ReadExactly(Stream, Image->FPBits + y * Stride, Stride);
            }
        } catch (...) {
            // The image does not belong to this bitmap until AttachNewImage, so a failed read has
            // to release it here.
            Image->Release();
            throw;
        }
    }
    AttachNewImage(Image);
    Changed();
}

void TDIB::WriteData(TStream& Stream)
{
    if (GetEmpty())
        return;
    Stream.WriteBuffer(FImage->FBitmapInfo.data(), FImage->FBitmapInfoSize);
    Stream.WriteBuffer(FImage->FPBits, FImage->FSize);
}

void TDIB::SaveBMPFile(const std::u16string& Filename)
{
    // The file is composed in memory first, so an error while composing it leaves the disk
    // untouched.
    TMemoryStream Bytes;
    SaveToStream(Bytes);
    if (!SaveFileThroughTemp(Utf16ToUtf8(Filename), Bytes.Memory(), size_t(Bytes.GetSize())))
        throw EFCreateError("Cannot create file \"" + Utf16ToUtf8(Filename) + "\". " + std::strerror(errno));
}

// TGA files: uncompressed true colour, rows bottom-up, the pixels right after the 18-byte header.

void TDIB::LoadFromTGAFile(const std::u16string& Filename)
{
    // Cleared before the file is opened: after a failed open the picture is empty, not the
    // previous one.
    Clear();
    TFileStream File(Filename, fmOpenRead | fmShareDenyNone);
    uint8_t Header[18];
    if (File.Read(Header, 18) != 18)
        InvalidDIB();
    const int32_t Type = Header[2], Width = GetLE16(Header + 12), Height = GetLE16(Header + 14);
    int32_t Bits = Header[16];
    if (Bits != 8 && Bits != 15 && Bits != 16 && Bits != 24 && Bits != 32)
        InvalidDIB();
    // Uncompressed pixels must all be in the file; other types are not decoded, and keep no more
    // than a compressed picture may declare.
    const int64_t PixelBytes = int64_t(Width) * Height * ((Bits + 7) / 8);
    const bool Backed = Type == 2 ? 18 + PixelBytes <= File.GetSize() : !CompressedPictureTooLarge(Width, Height);
    if (PixelBytes > MaxStoreBytes || !Backed)
        InvalidDIB();
    // SetSize goes by the PixelFormat member, so 5/5/5 is put there for the call and the former
    // value restored after it. Bits becomes 16 to give two bytes a pixel in the row size below.
    if (Bits == 15) {
        // Two bytes a pixel in the file, as 5/5/5.
        const TDIBPixelFormat Kept = PixelFormat;
        PixelFormat = PixelFormatFromCounts(5, 5, 5);
        SetSize(Width, Height, 16);
        PixelFormat = Kept;
        Bits = 16;
    } else {
        SetSize(Width, Height, Bits);
    }
    if (GetEmpty())
        return;
    // The store is made ready for writing before its bytes are touched. Zeroing it matters for
    // types other than 2, whose pixels are never read.
    PrepareWrite(true);
    std::memset(FImage->FPBits, 0, size_t(FImage->FSize));
    if (Type == 2) {
        // Rows in the file have no padding, while the store steps by FWidthBytes: 10 pixels at 24
        // bits are 30 bytes read for each row.
        const int32_t RowBytes = Width * (Bits / 8);
        for (int32_t y = Height - 1; y >= 0; --y)
            if (File.Read(FImage->FPBits + y * FWidthBytes, RowBytes) != RowBytes)
                break; // the file shrank since its size was read: the remaining rows stay black
    }
    Changed();
}

// The clipboard form.

void TDIB::LoadFromClipboardFormat(uint16_t, HGLOBAL AData, HPALETTE)
{
    // The block starts at the info header, without the 14-byte file header.
    TGlobalMemoryStream Stream(AData);
    ReadData(Stream);
}

void TDIB::SaveToClipboardFormat(uint16_t& AFormat, HGLOBAL& AData, HPALETTE& APalette)
{
    TMemoryStream Bytes;
    WriteData(Bytes);
    HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(Bytes.GetSize()));
    if (!Block)
        throw std::bad_alloc();
    // A movable block has to be locked to get an address. An empty picture writes no bytes, so the
    // copy is skipped.
    if (Bytes.GetSize() > 0) {
        std::memcpy(GlobalLock(Block), Bytes.Memory(), size_t(Bytes.GetSize()));
        GlobalUnlock(Block);
    }
    AFormat = CF_DIB;
    // The caller receives the block and has to see to its release or hand it on.
    AData = Block;
    APalette = nullptr;
}
