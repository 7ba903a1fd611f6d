// Effect: multiplies by parameter 0 (65536 = 1.0); its state is that gain.
#include "TestPlug.h"

// Stereo gain held as one integer, which ProcessParam and a state restore write and Eff_Render
// reads afresh for each block.
class TGainPlug : public TTestPlug {
public:
    TGainPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, 0, 1) {}
    int32_t ProcessParam(int32_t Index, int32_t Value, int32_t RECFlags) override
    {
        return Index == 0 ? UpdateParam(FGain, Value, RECFlags) : 0;
    }
    void SaveRestoreState(IStream* Stream, LongBool Save) override
    {
        // On restore the gain changes only when all four bytes arrive, so a short or failing read
        // keeps the old value.
        uint32_t Done = 0;
        if (Save)
            Stream->Write(&FGain, sizeof(FGain), &Done);
        else if (int32_t Gain = 0; Stream->Read(&Gain, sizeof(Gain), &Done) == 0 && Done == sizeof(Gain))
            FGain = Gain;
    }
    void Eff_Render(PWAV32FS SourceBuffer, PWAV32FS DestBuffer, int32_t Length) override
    {
        // A stored 32768 gives 0.5; Length counts frames, hence Length * 2 samples.
        const float Gain = float(FGain) / 65536.0f;
        for (int32_t I = 0; I < Length * 2; ++I)
            DestBuffer[I] = SourceBuffer[I] * Gain;
    }
private:
    int32_t FGain = 65536;
};

VN_EXPORT_TEST_PLUG(TGainPlug)
