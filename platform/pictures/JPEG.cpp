/*
 * Decodes a JPEG held in memory into tightly packed rows through libjpeg-turbo. DecodeJPEG owns
 * the C++ objects and runs Create, ReadHeader and ReadRows in that order on one shared context. A
 * decoder error jumps back into the step that is running, which returns false, and DecodeJPEG then
 * throws with the message left in the context.
 */
#include "platform/pictures/JPEG.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "platform/pictures/PictureLimits.h"
#include "platform/vcl/Graphics.h"

namespace {

// Everything the C frames touch: plain data only.
struct TJPEGContext {
    jpeg_decompress_struct Info{};
    jpeg_error_mgr Errors{};
    std::jmp_buf Jump{};
    char Message[JMSG_LENGTH_MAX] = "JPEG is invalid";
};

void OnError(j_common_ptr Info)
{
    // The library passes back only the address of Info, so the enclosing context is found by
    // stepping back over the member's offset.
    auto* Context = reinterpret_cast<TJPEGContext*>(reinterpret_cast<char*>(Info) - offsetof(TJPEGContext, Info));
    Info->err->format_message(Info, Context->Message);
    std::longjmp(Context->Jump, 1);
}

// Warnings about damaged data are dropped here, so a picture the library can still patch up
// decodes instead of failing.
void OnMessage(j_common_ptr, int) {}

bool Create(TJPEGContext& C)
{
    if (setjmp(C.Jump))
        return false;
    jpeg_create_decompress(&C.Info);
    return true;
}

bool ReadHeader(TJPEGContext& C, const uint8_t* Data, size_t Size)
{
    // Each step sets the jump point again, because a jump into a function that has already
    // returned is undefined.
    if (setjmp(C.Jump))
        return false;
    jpeg_mem_src(&C.Info, Data, static_cast<unsigned long>(Size));
    jpeg_read_header(&C.Info, TRUE);
    // Starting the decoder reserves buffers of the declared size.
    if (CompressedPictureTooLarge(C.Info.image_width, C.Info.image_height)) {
        std::snprintf(C.Message, sizeof C.Message, "JPEG is too large");
        return false;
    }
    // Must stand between the two calls: reading the header sets a default output format, and
    // starting the decoder fixes it.
    C.Info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&C.Info);
    return true;
}

bool ReadRows(TJPEGContext& C, uint8_t* First, size_t Stride)
{
    if (setjmp(C.Jump))
        return false;
    while (C.Info.output_scanline < C.Info.output_height) {
        // The library advances output_scanline with each row it delivers, so it serves as both
        // loop counter and row index.
        JSAMPROW Row = First + C.Info.output_scanline * Stride;
        jpeg_read_scanlines(&C.Info, &Row, 1);
    }
    jpeg_finish_decompress(&C.Info);
    return true;
}

} // namespace

TJPEGImage DecodeJPEG(const uint8_t* Data, size_t Size)
{
    if (!Data || Size == 0)
        throw EInvalidGraphic("JPEG is invalid");
    TJPEGContext C;
    C.Info.err = jpeg_std_error(&C.Errors);
    C.Errors.error_exit = OnError;
    C.Errors.emit_message = OnMessage;
    if (!Create(C))
        throw EInvalidGraphic(C.Message);
    struct TRelease {
        TJPEGContext& C;
        ~TRelease() { jpeg_destroy_decompress(&C.Info); }
    } Release{C};
    if (!ReadHeader(C, Data, Size))
        throw EInvalidGraphic(C.Message);
    TJPEGImage Image;
    Image.Width = int32_t(C.Info.output_width);
    Image.Height = int32_t(C.Info.output_height);
    const size_t Stride = size_t(Image.Width) * 3;
    // Stride assumes three bytes a pixel, so another component count is refused before the buffer
    // is sized from it.
    if (C.Info.output_components != 3 || uint64_t(Stride) * uint64_t(Image.Height) > INT32_MAX)
        throw EInvalidGraphic("JPEG is invalid");
    Image.Pixels.resize(Stride * size_t(Image.Height));
    if (!ReadRows(C, Image.Pixels.data(), Stride))
        throw EInvalidGraphic(C.Message);
    return Image;
}
