// PNG files from outside. Seeds: the PNG fixtures of tests/data/make_picture_fixtures.py.
#include "Units/gui/tests/fuzz/PictureFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    LoadPictureFile(Data, Size, ".png");
    return 0;
}
