#pragma once
// PNG files on libpng. Decoder errors never cross libpng's C frames as exceptions: its error
// handler jumps back to a frame of ours holding no C++ objects, and the error is raised there.
#include <cstddef>
#include <cstdint>
#include <functional>

struct TPNGInfo {
    int32_t Width = 0;
    int32_t Height = 0;
    bool RGBA = false; // 8 bits a channel with alpha: rows of blue, green, red, alpha
    bool HasPhys = false; // a physical-size chunk in pixels per metre
    uint32_t XPixelsPerMetre = 0;
    uint32_t YPixelsPerMetre = 0;
};

// Where decoded rows go: the first row and the distance between rows.
struct TPNGRows {
    uint8_t* First = nullptr;
    int64_t Stride = 0;
};

// Decodes a PNG held in memory. Target gets the header once and gives the rows; they arrive as
// blue, green, red, alpha for 8-bit RGBA files, and as blue, green, red for every other kind
// (palettes and grey expanded, 16-bit channels cut to 8, transparency dropped). Bad data raises
// EInvalidGraphic with the decoder's words; an exception of Target passes on.
void DecodePNG(const uint8_t* Data, size_t Size, const std::function<TPNGRows(const TPNGInfo&)>& Target);

// Writes an 8-bit RGB PNG into the open file: rows of blue, green, red (BytesPerPixel 3) or
// with a fourth byte that is left out (4); the physical-size chunk PixelsPerMetre both ways;
// Level is zlib's level, or -1 for its default. False when writing or encoding fails.
bool EncodePNG(int Fd, const uint8_t* First, int64_t Stride, int32_t Width, int32_t Height, int BytesPerPixel,
               uint32_t PixelsPerMetre, int Level);
