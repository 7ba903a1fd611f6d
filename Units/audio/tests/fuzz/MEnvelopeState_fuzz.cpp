// Envelope states from outside: loading must never crash, and whatever loads must evaluate in
// bounded time without touching memory outside the curve. Seeds: the older-version fixtures of
// tests/data and a saved version-3 state with a sustain loop and arpeggio breaks.
#include <cstddef>
#include <cstdint>

#include "Units/audio/MEnvelope.h"
#include "platform/vcl/Classes.h"

namespace {

class TVolMapCurve : public TCustomMEnvelope {
public:
    TVolMapCurve() { ID = meidVolMap; Default(); }
};

void LoadAndRun(TCustomMEnvelope& Env, const uint8_t* Data, size_t Size)
{
    TReadMemoryStream Stream(Data, static_cast<int64_t>(Size));
    try {
        Env.SaveRestoreState(Stream, false);
    } catch (const EReadError&) {
        return;
    }
    TMEnvParams P;
    Env.Params_Init(P);
    P.ArpIndex = 0;
    P.ArpCount = 2;
    for (int I = 0; I < 64; ++I) {
        Env.Params_Process(P, 0.37);
        if (I == 40)
            Env.Params_Release(P);
    }
    Env.Params_JumpTo(P, 5.5);
    float Buffer[16];
    Env.ProcessBuffer_32FM(Buffer, 16, 0);
    Env.ProcessBufferAt_32FM(Buffer, 16, 3.5, 9);
    TMemoryStream Saved;
    Env.SaveRestoreState(Saved, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TMEnvelope Envelope;
    LoadAndRun(Envelope, Data, Size);
    TMEnvelope Limited; // a curve with a maximum time rescales what it loads
    Limited.MaxTime = 1;
    Limited.FCaps = MEC_SpecialPoints | MEC_Arp;
    LoadAndRun(Limited, Data, Size);
    TVolMapCurve Map;
    LoadAndRun(Map, Data, Size);
    return 0;
}
