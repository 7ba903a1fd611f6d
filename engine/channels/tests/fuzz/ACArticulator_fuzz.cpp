// Raw bytes read as an automation clip's articulator state. A read that fails must leave the
// articulator as it was; one that succeeds must save a state that reads back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/channels/ACArticulator.h"
#include "platform/vcl/Classes.h"

namespace {

std::string Saved(TACArticulator& A)
{
    TMemoryStream Stream;
    A.SaveRestoreState(Stream, true);
    return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.GetSize()));
}

bool Read(TACArticulator& A, const void* Data, size_t Size)
{
    TMemoryStream Stream;
    Stream.Write(Data, int32_t(Size));
    Stream.SetPosition(0);
    try {
        A.SaveRestoreState(Stream, false);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > 1 << 20)
        return 0;
    TACArticulator A;
    const std::string Before = Saved(A);
    if (!Read(A, Data, Size)) {
        if (Saved(A) != Before)
            std::abort();
        return 0;
    }
    const std::string After = Saved(A);
    TACArticulator B;
    if (!Read(B, After.data(), After.size()) || Saved(B) != After)
        std::abort();
    return 0;
}
