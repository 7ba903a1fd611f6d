// Generator with voices: each triggered voice is a sine (A4 moved by InitLevels.Pitch cents, at
// InitLevels.Vol) added into the voice buffer until it is released or killed. While parameter 0
// is not 0, and when all 32 voices play, TriggerVoice refuses (-1).
#include <array>
#include <cmath>

#include "TestPlug.h"

class TVoicesPlug : public TTestPlug {
public:
    TVoicesPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, PlugFlag_Generator, 1) {}
    int32_t ProcessParam(int32_t Index, int32_t Value, int32_t RECFlags) override
    {
        return Index == 0 ? UpdateParam(FRefuse, Value, RECFlags) : 0;
    }
    intptr_t TriggerVoice(PVoiceParams VoiceParams, intptr_t) override
    {
        if (FRefuse != 0)
            return -1;
        for (size_t I = 0; I < FVoices.size(); ++I) {
            TVoice& V = FVoices[I];
            if (V.Playing)
                continue;
            V = {true, false, 0, 2 * M_PI * 440 * std::exp2(VoiceParams->InitLevels.Pitch / 1200) / SampleRate,
                 VoiceParams->InitLevels.Vol};
            return intptr_t(I);
        }
        return -1;
    }
    void Voice_Release(intptr_t Handle) override
    {
        if (TVoice* V = Find(Handle))
            V->Released = true;
    }
    void Voice_Kill(intptr_t Handle) override
    {
        if (TVoice* V = Find(Handle))
            V->Playing = false;
    }
    // A released voice renders one more block, then ends.
    int32_t Voice_Render(intptr_t Handle, PWAV32FS DestBuffer, int32_t& Length) override
    {
        TVoice* V = Find(Handle);
        if (!V) {
            Length = 0;
            return 1;
        }
        for (int32_t I = 0; I < Length; ++I) {
            const float S = float(V->Vol * std::sin(V->Phase));
            DestBuffer[I * 2] += S;
            DestBuffer[I * 2 + 1] += S;
            V->Phase = std::fmod(V->Phase + V->Step, 2 * M_PI);
        }
        if (!V->Released)
            return 0;
        V->Playing = false;
        return 1;
    }
private:
    struct TVoice {
        bool Playing = false;
        bool Released = false;
        double Phase = 0;
        double Step = 0;
        double Vol = 0;
    };
    TVoice* Find(intptr_t Handle)
    {
        if (Handle < 0 || Handle >= intptr_t(FVoices.size()) || !FVoices[size_t(Handle)].Playing)
            return nullptr;
        return &FVoices[size_t(Handle)];
    }
    std::array<TVoice, 32> FVoices{};
    int32_t FRefuse = 0;
};

VN_EXPORT_TEST_PLUG(TVoicesPlug)
