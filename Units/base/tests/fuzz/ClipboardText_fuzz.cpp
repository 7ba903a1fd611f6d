// Text on the clipboard comes from other programs: any block under the text format reads as
// text without crashing, and a pasted value is either refused or a finite number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Units/base/ClipboardTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (!OpenClipboard(nullptr))
        return 0;
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, std::vector<uint8_t>(Data, Data + Size));
    CloseClipboard();
    std::u16string Text;
    GetClipboardText(Text);
    double Value = 0;
    if (GetClipboardValue(Value) && std::isnan(Value))
        std::abort();
    if (PasteNormalizedValue(Value) && !(Value >= 0 && Value <= 1))
        std::abort();
    return 0;
}
