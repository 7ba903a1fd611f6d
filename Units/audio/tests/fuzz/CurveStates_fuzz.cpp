// LFO, map and articulator states from outside: loading must never crash or half-load, and
// whatever loads must evaluate in bounded time. Seeds: tests/corpus/CurveStates_fuzz, written by
// tests/data/make_curve_state_seeds.py.
#include <cstddef>
#include <cstdint>

#include "Units/audio/Articulator.h"
#include "Units/audio/MMap.h"
#include "platform/vcl/Classes.h"

namespace {

template <typename T>
bool Load(T& Object, const uint8_t* Data, size_t Size)
{
    TReadMemoryStream Stream(Data, static_cast<int64_t>(Size));
    try {
        Object.SaveRestoreState(Stream, false);
    } catch (const EReadError&) {
        return false;
    }
    TMemoryStream Saved;
    Object.SaveRestoreState(Saved, true);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TMLFO LFO;
    if (Load(LFO, Data, Size)) {
        TMEnvParams P;
        LFO.Params_Init(P);
        for (int I = 0; I < 32; ++I)
            LFO.Params_Process(P, 0.3);
        LFO.Params_JumpTo(P, 7.5);
    }
    TMMap Map;
    Map.CacheLength = 64;
    if (Load(Map, Data, Size)) {
        float Buffer[16];
        Map.ProcessBuffer_32FM(Buffer, 16, 0);
        TMEnvParams P;
        Map.Params_JumpTo(P, 0.5);
    }
    TArticulator Art;
    if (Load(Art, Data, Size)) {
        Art.Envelope->Enabled = Art.LFO->Enabled = true;
        TArtParams P;
        Art.Params_Init(P);
        for (int I = 0; I < 32; ++I)
            Art.Params_Process(P, 0.25);
    }
    return 0;
}
