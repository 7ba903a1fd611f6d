/*
 * Decodes PNG data from memory into rows the caller supplies, and encodes the caller's rows into
 * an open file, both through libpng. One context travels through the callbacks with the read
 * position or the file descriptor and the last error message. ReadHeader, ReadPixels and
 * WritePixels each set their own jump point for libpng errors, while the entry points hold the row
 * vectors and release the libpng structs. Decoding checks signature and chunk lengths first, then
 * reads the header, asks Target for the rows and fills them.
 */
#include "platform/pictures/PNG.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/pictures/PictureLimits.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/FileWrite.h"

namespace {

// Everything the C frames touch: plain data only.
struct TPNGContext {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Pos = 0;
    int Fd = -1;
    char Message[160] = "PNG is invalid";
};

void OnError(png_structp Png, png_const_charp Message)
{
    auto* Context = static_cast<TPNGContext*>(png_get_error_ptr(Png));
    // The text is copied, cut to 159 characters if longer, so that it outlasts the frames the jump
    // abandons.
    std::snprintf(Context->Message, sizeof Context->Message, "%s", Message ? Message : "PNG is invalid");
    png_longjmp(Png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp Png, png_bytep To, png_size_t Count)
{
    auto* Context = static_cast<TPNGContext*>(png_get_io_ptr(Png));
    // Pos grows only after this check and so never passes Size; the subtraction cannot wrap,
    // whereas Pos + Count could.
    if (Count > Context->Size - Context->Pos)
        png_error(Png, "PNG data ends early");
    std::memcpy(To, Context->Data + Context->Pos, Count);
    Context->Pos += Count;
}

void WriteToFile(png_structp Png, png_bytep From, png_size_t Count)
{
    auto* Context = static_cast<TPNGContext*>(png_get_io_ptr(Png));
    if (!WriteAllBytes(Context->Fd, From, Count))
        png_error(Png, "PNG could not be written");
}

// Given to libpng instead of null, for which it would install its own stdio flush and take the
// context for a FILE.
void NoFlush(png_structp) {}

// libpng reserves what a chunk's length claims before it reads the chunk: every chunk up to the
// end chunk must lie inside the data.
bool ChunksInsideData(const uint8_t* Data, size_t Size)
{
    constexpr size_t ChunkFrame = 12; // length, type, CRC
    // Starts behind the 8-byte signature; the caller must have made sure of those 8 bytes, or Size
    // - Pos would wrap.
    for (size_t Pos = 8; Size - Pos >= ChunkFrame;) {
        const uint32_t Length = GetBE32(Data + Pos);
        // With 100 bytes in all, the chunk at 8 may claim up to 100 - 8 - 12 = 80; exactly 80
        // moves Pos to 100 and ends the loop.
        if (Length > Size - Pos - ChunkFrame)
            return false;
        if (std::memcmp(Data + Pos + 4, "IEND", 4) == 0)
            return true;
        Pos += ChunkFrame + Length;
    }
    // Data that stops without an end chunk passes here; ReadFromMemory reports the early end once
    // libpng asks for more.
    return true;
}

// The header and the transforms; false after a decoder error.
bool ReadHeader(TPNGContext& C, TPNGInfo& Out)
{
    if (setjmp(png_jmpbuf(C.Png)))
        return false;
    png_set_read_fn(C.Png, &C, ReadFromMemory);
    png_read_info(C.Png, C.Info);
    // png_error goes through OnError to the jump point above, so this refusal leaves the same way
    // as libpng's own errors.
    if (CompressedPictureTooLarge(png_get_image_width(C.Png, C.Info), png_get_image_height(C.Png, C.Info)))
        png_error(C.Png, "PNG is too large");
    const int Type = png_get_color_type(C.Png, C.Info), Depth = png_get_bit_depth(C.Png, C.Info);
    // Only this kind keeps its alpha; the transforms below bring the others towards three bytes a
    // pixel.
    Out.RGBA = Type == PNG_COLOR_TYPE_RGB_ALPHA && Depth == 8;
    if (!Out.RGBA) {
        if (Type == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(C.Png);
        if (Type == PNG_COLOR_TYPE_GRAY && Depth < 8)
            png_set_expand_gray_1_2_4_to_8(C.Png);
        if (Depth == 16)
            png_set_strip_16(C.Png);
        if (Type == PNG_COLOR_TYPE_GRAY || Type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(C.Png);
        if (Type & PNG_COLOR_MASK_ALPHA)
            png_set_strip_alpha(C.Png);
    }
    png_set_bgr(C.Png);
    png_set_interlace_handling(C.Png);
    // Must follow the transforms and precede the row-size query, which would otherwise describe
    // the rows as stored in the file.
    png_read_update_info(C.Png, C.Info);
    // Target sizes its rows by the RGBA flag: 100 pixels mean 400 or 300 bytes. A longer decoded
    // row would write past them.
    if (png_get_rowbytes(C.Png, C.Info) != png_get_image_width(C.Png, C.Info) * (Out.RGBA ? 4u : 3u))
        png_error(C.Png, "PNG pixel layout not supported");
    Out.Width = int32_t(png_get_image_width(C.Png, C.Info));
    Out.Height = int32_t(png_get_image_height(C.Png, C.Info));
    png_uint_32 X = 0, Y = 0;
    int Unit = 0;
    // A pHYs chunk with an unknown unit gives only an aspect ratio, so HasPhys stays false for it.
    if (png_get_pHYs(C.Png, C.Info, &X, &Y, &Unit) && Unit == PNG_RESOLUTION_METER) {
        Out.HasPhys = true;
        Out.XPixelsPerMetre = X;
        Out.YPixelsPerMetre = Y;
    }
    return true;
}

bool ReadPixels(TPNGContext& C, png_bytep* Rows)
{
    if (setjmp(png_jmpbuf(C.Png)))
        return false;
    png_read_image(C.Png, Rows);
    // Reads on to the end chunk, so an error behind the pixels fails the decoding too.
    png_read_end(C.Png, nullptr);
    return true;
}

bool WritePixels(TPNGContext& C, png_bytep* Rows, int32_t W, int32_t H, int BytesPerPixel, uint32_t PPM,
                 int Level)
{
    if (setjmp(png_jmpbuf(C.Png)))
        return false;
    png_set_write_fn(C.Png, &C, WriteToFile, NoFlush);
    png_set_IHDR(C.Png, C.Info, png_uint_32(W), png_uint_32(H), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(C.Png, C.Info, PPM, PPM, PNG_RESOLUTION_METER);
    if (Level >= 0)
        png_set_compression_level(C.Png, Level);
    png_write_info(C.Png, C.Info);
    // The header is already written as plain RGB; this and the filler describe only how the
    // caller's rows lie in memory.
    png_set_bgr(C.Png);
    if (BytesPerPixel == 4)
        png_set_filler(C.Png, 0, PNG_FILLER_AFTER);
    // For writing, the filler setting makes libpng skip the fourth byte of each pixel.
    png_write_image(C.Png, Rows);
    png_write_end(C.Png, nullptr);
    return true;
}

} // namespace

void DecodePNG(const uint8_t* Data, size_t Size, const std::function<TPNGRows(const TPNGInfo&)>& Target)
{
    TPNGContext C;
    C.Data = Data;
    C.Size = Data ? Size : 0;
    // The length test has to come first, as both checks after it rely on 8 bytes being there.
    if (C.Size < 8 || png_sig_cmp(Data, 0, 8) != 0 || !ChunksInsideData(Data, C.Size))
        throw EInvalidGraphic("PNG is invalid");
    C.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &C, OnError, OnWarning);
    C.Info = C.Png ? png_create_info_struct(C.Png) : nullptr;
    // Declared before the null check, so a reader whose info struct could not be created is
    // released as well.
    struct TRelease {
        TPNGContext& C;
        ~TRelease() { png_destroy_read_struct(&C.Png, &C.Info, nullptr); }
    } Release{C};
    if (!C.Info)
        throw EInvalidGraphic("PNG decoder could not start");
    TPNGInfo Info;
    if (!ReadHeader(C, Info))
        throw EInvalidGraphic(C.Message);
    // Called outside any jump frame, so an exception from Target unwinds normally and Release
    // still runs.
    const TPNGRows To = Target(Info);
    std::vector<png_bytep> Rows(static_cast<size_t>(Info.Height));
    // Stride is signed, so bottom-up pictures work: with -300, row 2 lies 600 bytes before First.
    for (int32_t y = 0; y < Info.Height; ++y)
        Rows[size_t(y)] = To.First + y * To.Stride;
    if (!ReadPixels(C, Rows.data()))
        throw EInvalidGraphic(C.Message);
}

bool EncodePNG(int Fd, const uint8_t* First, int64_t Stride, int32_t Width, int32_t Height, int BytesPerPixel,
               uint32_t PixelsPerMetre, int Level)
{
    TPNGContext C;
    C.Fd = Fd;
    C.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &C, OnError, OnWarning);
    C.Info = C.Png ? png_create_info_struct(C.Png) : nullptr;
    struct TRelease {
        TPNGContext& C;
        ~TRelease() { png_destroy_write_struct(&C.Png, &C.Info); }
    } Release{C};
    if (!C.Info || Width <= 0 || Height <= 0)
        return false;
    std::vector<png_bytep> Rows(static_cast<size_t>(Height));
    for (int32_t y = 0; y < Height; ++y)
        Rows[size_t(y)] = const_cast<png_bytep>(First + y * Stride);
    // The caller learns only success or failure; the message in the context is not passed on.
    return WritePixels(C, Rows.data(), Width, Height, BytesPerPixel, PixelsPerMetre, Level);
}
