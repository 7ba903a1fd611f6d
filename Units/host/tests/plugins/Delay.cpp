// Effect: delays by parameter 0 frames (default 32) and tells the host that this is its latency;
// its state is that delay.
#include <vector>

#include "TestPlug.h"

// Keeps the last MaxDelay + 1 stereo frames in a ring, left and right interleaved. Each rendered
// frame is written at FWrite and the output is taken FDelay frames behind it.
class TDelayPlug : public TTestPlug {
public:
    static constexpr int32_t MaxDelay = 65536;
    static constexpr intptr_t HostSetLatency = 30;

    // FDelay already holds its default of 32 when the body runs, so the host learns the latency
    // before any parameter arrives.
    TDelayPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, 0, 1), FRing(size_t(MaxDelay + 1) * 2)
    {
        PlugHost->Dispatcher(HostTag, HostSetLatency, 0, FDelay);
    }
    int32_t ProcessParam(int32_t Index, int32_t Value, int32_t RECFlags) override
    {
        if (Index != 0)
            return 0;
        if ((RECFlags & REC_UpdateValue) && Value >= 0 && Value <= MaxDelay && Value != FDelay) {
            FDelay = Value;
            PlugHost->Dispatcher(HostTag, HostSetLatency, 0, FDelay);
        }
        return FDelay;
    }
    void SaveRestoreState(IStream* Stream, LongBool Save) override
    {
        uint32_t Done = 0;
        if (Save) {
            Stream->Write(&FDelay, sizeof(FDelay), &Done);
            return;
        }
        int32_t Delay = 0;
        // A short or failed read keeps the current delay. A full one goes through ProcessParam, so
        // a stored value gets the same range check and the host hears of the change.
        if (Stream->Read(&Delay, sizeof(Delay), &Done) == 0 && Done == sizeof(Delay))
            ProcessParam(0, Delay, REC_UpdateValue);
    }
    void Eff_Render(PWAV32FS SourceBuffer, PWAV32FS DestBuffer, int32_t Length) override
    {
        const int32_t Size = MaxDelay + 1;
        for (int32_t I = 0; I < Length; ++I) {
            FRing[size_t(FWrite) * 2] = SourceBuffer[I * 2];
            FRing[size_t(FWrite) * 2 + 1] = SourceBuffer[I * 2 + 1];
            // Adding Size keeps the remainder from going negative: with FWrite 10 and FDelay 32
            // this reads slot 65515. The input is stored first, so a delay of 0 returns the
            // current frame, and the extra slot keeps a delay of 65536 from wrapping onto it.
            const int32_t Read = (FWrite - FDelay + Size) % Size;
            DestBuffer[I * 2] = FRing[size_t(Read) * 2];
            DestBuffer[I * 2 + 1] = FRing[size_t(Read) * 2 + 1];
            FWrite = (FWrite + 1) % Size;
        }
    }
private:
    std::vector<float> FRing;
    int32_t FWrite = 0;
    int32_t FDelay = 32;
};

VN_EXPORT_TEST_PLUG(TDelayPlug)
