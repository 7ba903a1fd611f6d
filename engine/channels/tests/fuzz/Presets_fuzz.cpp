// Raw bytes read as a bass-synth preset and as a humanize preset. A preset too short must be
// refused; every humanize value must land inside its row's range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/channels/HumanizePreset.h"
#include "engine/channels/KV720Preset.h"
#include "engine/channels/StepLines.h"
#include "platform/win/CodePage.h"
#include "platform/win/PICriticalSection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > 1 << 16)
        return 0;
    TKV720Params Params;
    if (ReadKV720Preset(Data, Size, Params) != (Size >= KV720PresetSize))
        std::abort();

    TPICriticalSection NotesLock;
    TStepLines Lines(NotesLock);
    ApplyHumanizePreset(Utf8ToUtf16(std::string(reinterpret_cast<const char*>(Data), Size)), Lines, 3);
    const TStepLine* Line = Lines.Line(3);
    if (!Line)
        std::abort();
    for (int32_t Row = 0; Row < StepParamCount; ++Row)
        for (int32_t Step = 0; Step < StepLineSteps; ++Step)
            if (Line->FXT[size_t(Row)][size_t(Step)] > StepParams()[size_t(Row)].MaxVal)
                std::abort();
    return 0;
}
