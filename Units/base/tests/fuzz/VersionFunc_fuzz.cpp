// Version texts are read from any file asked about: no bytes may read outside the file.
#include <cstdint>
#include <string>
#include <string_view>

#include "Units/base/VersionFunc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    std::string Text;
    FindVersionText(Bytes, "FileVersion", Text);
    FindVersionText(Bytes, "", Text);
    return 0;
}
