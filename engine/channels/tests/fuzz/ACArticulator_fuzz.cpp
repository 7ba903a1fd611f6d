// Raw bytes read as an automation clip's articulator state. A read that fails must leave the
// articulator as it was; one that succeeds must save a state that reads back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/channels/ACArticulator.h"
#include "engine/channels/tests/ArticulatorState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > 1 << 20)
        return 0;
    TACArticulator A;
    const std::string Before = SavedArticulatorState(A);
    if (!ReadArticulatorState(A, Data, Size)) {
        if (SavedArticulatorState(A) != Before)
            std::abort();
        return 0;
    }
    const std::string After = SavedArticulatorState(A);
    TACArticulator B;
    if (!ReadArticulatorState(B, After.data(), After.size()) || SavedArticulatorState(B) != After)
        std::abort();
    return 0;
}
