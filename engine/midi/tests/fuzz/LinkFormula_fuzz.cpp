// Formula texts as projects and mapping files carry them: any text compiles or is refused with
// a message and a position inside it, and a compiled one evaluates to a finite value or stays
// passive, sharing and releasing cleanly.
#include "engine/midi/LinkFormulas.h"
#include "platform/win/CodePage.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::u16string Text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    std::u16string Message;
    int32_t Pos = -7;
    TFormulaEval* F = CompileLinkFormula(Text, Message, Pos);
    if (!F) {
        if (IsCustomLinkFormula(Text) && (Message.empty() || Pos < 0 || Pos > int32_t(Text.size())))
            std::abort();
        return 0;
    }
    TFormulaEval* Shared = CompileLinkFormula(Text);
    if (Shared != F)
        std::abort();
    for (float X : {0.0f, 0.5f, 1.0f})
        if (!std::isfinite(EvaluateLinkFormula(F, X)))
            std::abort();
    ReleaseLinkFormula(Shared);
    ReleaseLinkFormula(F);
    return 0;
}
