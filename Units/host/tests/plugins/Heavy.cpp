// Effect: passes its input through after parameter 0 rounds of arithmetic per frame, so that
// tests can give a plugin a known processing cost.
#include "TestPlug.h"

class THeavyPlug : public TTestPlug {
public:
    THeavyPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, 0, 1) {}
    int32_t ProcessParam(int32_t Index, int32_t Value, int32_t RECFlags) override
    {
        return Index == 0 ? UpdateParam(FCost, Value, RECFlags) : 0;
    }
    void Eff_Render(PWAV32FS SourceBuffer, PWAV32FS DestBuffer, int32_t Length) override
    {
        float Work = 0;
        for (int32_t I = 0; I < Length; ++I) {
            for (int32_t Round = 0; Round < FCost; ++Round)
                Work = Work * 0.999f + SourceBuffer[I * 2] + 1e-7f;
            DestBuffer[I * 2] = SourceBuffer[I * 2];
            DestBuffer[I * 2 + 1] = SourceBuffer[I * 2 + 1];
        }
        FSink = Work;
    }
private:
    int32_t FCost = 0;
    volatile float FSink = 0; // keeps the work from being optimised away
};

VN_EXPORT_TEST_PLUG(THeavyPlug)
