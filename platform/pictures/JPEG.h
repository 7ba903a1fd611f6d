#pragma once
// JPEG pictures on libjpeg-turbo, errors raised as for PNG.h: never thrown through its C frames.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TJPEGImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels; // rows of blue, green, red, 3 x Width bytes each
};

// Decodes a JPEG held in memory; bad data raises EInvalidGraphic with the decoder's words.
TJPEGImage DecodeJPEG(const uint8_t* Data, size_t Size);
