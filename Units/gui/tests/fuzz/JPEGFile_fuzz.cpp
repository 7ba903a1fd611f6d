// JPEG files from outside. Seeds: a 16 x 8 gradient saved by PIL at quality 75, baseline,
// progressive and grey (Image.save(..., quality=75[, progressive=True])).
#include "Units/gui/tests/fuzz/PictureFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    LoadPictureFile(Data, Size, ".jpg");
    return 0;
}
