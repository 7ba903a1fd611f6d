/*
 * Loads the Elastique library on demand and drives one of its two engine generations to change the
 * length and pitch of audio. The factories sit in one binding shared under a lock. A
 * TTimeStretcher gets its engine from CreateInstance; TimeStretchWave_32F then alternates
 * FeedBlock, which fills the planes and processes them in place, with copying the output, and
 * flushes the engine once the source is used up. Output the engine does not deliver is zeroed, so
 * without an engine the result is silence.
 */
#include "Units/audio/TimeStretcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFrameOps.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/QVLibrary.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

// Indexed by mode. A code can occur more than once, since UsesElastiqueV2 decides separately which
// generation receives it.
constexpr int8_t ModeCodes[10] = {-1, 0, 3, 0, -1, -1, 0, 2, 4, 5};

// One instance serves the whole process. Functions that read or change its fields hold Lock while
// they do.
struct TElastiqueBinding {
    std::mutex Lock; // the first load happens once even when two threads ask together
    void* Handle = nullptr;
    bool Installed = false; // factories put in place by InstallElastiqueFactories
    TElastiqueFactories Factories;

    ~TElastiqueBinding() { UnloadLocked(); }

    // The caller holds Lock, except in the destructor. It must not lock here itself, as std::mutex
    // cannot be taken twice by one thread.
    void UnloadLocked()
    {
        FreeSharedDLL(Handle);
        Handle = nullptr;
        Installed = false;
        Factories = {};
    }
};

TElastiqueBinding& Binding()
{
    static TElastiqueBinding B;
    return B;
}

// The factories after a successful load, or none.
TElastiqueFactories Factories()
{
    // LoadElastique takes Lock itself, so it has to finish before the guard below does the same.
    if (!LoadElastique())
        return {};
    auto& B = Binding();
    std::lock_guard<std::mutex> G(B.Lock);
    return B.Factories;
}

} // namespace

int8_t ElastiqueModeCode(int32_t Mode) { return Mode >= 0 && Mode <= 9 ? ModeCodes[Mode] : -1; }

bool UsesElastiqueV2(int32_t Mode) { return Mode >= TS_E2Generic && Mode <= TS_E2Speech; }

bool LoadElastique()
{
    auto& B = Binding();
    std::lock_guard<std::mutex> G(B.Lock);
    // Installed factories take precedence; the DLL is not looked for while they are in place.
    if (B.Installed)
        return true;
    if (!B.Handle) {
        B.Handle = LoadSharedDLL(u"Elastique.dll", true);
        if (!B.Handle)
            return false;
        auto& F = B.Factories;
        BindEntry(B.Handle, "ElPro_CreateInstance", F.ElPro);
        BindEntry(B.Handle, "ElProDirect_CreateInstance", F.ElProDirect);
        BindEntry(B.Handle, "ElProV3_CreateInstance", F.ElProV3);
        BindEntry(B.Handle, "ElProV3Direct_CreateInstance", F.ElProV3Direct);
        BindEntry(B.Handle, "ElResampleSource_CreateInstance", F.ElResampleSource);
        // These four are required: if one is missing the library is let go, and the next call
        // tries again. ElResampleSource may be absent.
        if (!F.ElPro || !F.ElProDirect || !F.ElProV3 || !F.ElProV3Direct)
            B.UnloadLocked();
    }
    return B.Handle != nullptr;
}

void UnloadElastique()
{
    auto& B = Binding();
    std::lock_guard<std::mutex> G(B.Lock);
    B.UnloadLocked();
}

void InstallElastiqueFactories(const TElastiqueFactories* Factories)
{
    auto& B = Binding();
    std::lock_guard<std::mutex> G(B.Lock);
    // Drops the DLL as well as earlier installed factories. With a null argument the binding stays
    // empty, and the next LoadElastique turns to the DLL again.
    B.UnloadLocked();
    if (Factories) {
        B.Factories = *Factories;
        B.Installed = true;
    }
}

TElastiqueProIf* CreateElastiqueV2(int32_t BlockSize, int32_t NumChannels, float SampleRate, int8_t ModeCode)
{
    const TElastiqueFactories F = Factories();
    if (!F.ElPro)
        return nullptr;
    TElastiqueProIf* E = F.ElPro(BlockSize, NumChannels, SampleRate, ModeCode);
    ResetFPU();
    ResetMXCSR();
    return E;
}

TElastiqueProV3Intf* CreateElastiqueV3(int32_t BlockSize, int32_t NumChannels, float SampleRate, int8_t ModeCode)
{
    const TElastiqueFactories F = Factories();
    if (!F.ElProV3)
        return nullptr;
    TElastiqueProV3Intf* E = F.ElProV3(BlockSize, NumChannels, SampleRate, ModeCode, 0.1f);
    // The engine is foreign code that may leave the floating-point state changed, so it is reset
    // after the call.
    ResetFPU();
    ResetMXCSR();
    return E;
}

TElastiqueResampleSourceIf* CreateElastiqueResampleSource(void*, int32_t, double, double) { return nullptr; }

double ClampStretchFactors(double& Time, double& Pitch)
{
    // Time is limited first because the range for Pitch depends on it: their product has to stay
    // within 0.1 to 10. Time = 4 with Pitch = 4 would make 16, so Pitch drops to 2.5.
    Time = std::clamp(Time, 0.1, 10.0);
    Pitch = std::clamp(Pitch, 0.1 / Time, 10.0 / Time);
    Pitch = std::clamp(Pitch, 0.25, 4.0);
    return Pitch;
}

TTimeStretcher::~TTimeStretcher()
{
    if (Elastique3)
        Elastique3->DestroyObject();
    if (Elastique2)
        Elastique2->DestroyObject();
    // Right points into the same block and is not freed on its own.
    std::free(StretchInBuffer.Left);
}

// On success one of the two engine pointers is set, and the other methods choose the engine by
// which one it is. Returns 0 on success and 1 when no engine could be made. Call it once per
// object, before stretching.
int32_t TTimeStretcher::CreateInstance(int32_t OutputBufferSize, int32_t NumChannels, double SampleRate, int32_t Mode)
{
    const int8_t Code = ElastiqueModeCode(Mode);
    if (UsesElastiqueV2(Mode))
        Elastique2 = CreateElastiqueV2(OutputBufferSize, NumChannels, float(SampleRate), Code);
    else
        Elastique3 = CreateElastiqueV3(OutputBufferSize, NumChannels, float(SampleRate), Code);
    if (!Elastique2 && !Elastique3)
        return 1;
    OutLength = OutputBufferSize;
    GrowBuffer(OutputBufferSize);
    return 0;
}

void TTimeStretcher::SetFormantPreservation(double Factor, int32_t Order)
{
    if (Elastique3) {
        Elastique3->SetEnvelopeFactor(float(Factor));
        Elastique3->SetEnvelopeOrder(Order);
    } else if (Elastique2) {
        Elastique2->SetEnvelopeFactor(float(Factor));
        Elastique2->SetEnvelopeOrder(Order);
    }
}

// Both planes share one block, so Right is worked out anew after each realloc: n = 2000 gives
// planes of 3024 frames, with Right at offset 3024. Right's old contents do not move to its new
// place, so grow before filling. If realloc fails, Left still holds the old block for the
// destructor to free.
void TTimeStretcher::GrowBuffer(int32_t n)
{
    if (n <= StretchTempBufferSize)
        return;
    const int32_t Size = n + 1024;
    auto* P = static_cast<float*>(std::realloc(StretchInBuffer.Left, size_t(Size) * 2 * sizeof(float)));
    if (!P)
        throw std::bad_alloc();
    StretchInBuffer.Left = P;
    StretchInBuffer.Right = P + Size;
    StretchTempBufferSize = Size;
}

void TTimeStretcher::ReportProgress(int32_t Position)
{
    if (!ThreadProgressCallback)
        return;
    // The start offset turns a position within one piece into one within the whole job, so
    // progress runs on over several calls.
    const int32_t P = Position + CallBackStartPos;
    if (P > CallBackLastPos) {
        ThreadProgressCallback(this, std::min(P, CallBackTotal), CallBackTotal);
        // Holds the next threshold, not the last position: after a report at 10000 nothing is
        // reported up to 18192.
        CallBackLastPos = P + 8192;
    }
}

void TTimeStretcher::FactorsAt(int32_t OutputPosition, double PitchFactor, double& Stretch, double& Pitch) const
{
    const TWAVSample& F = *FactorsWAVSample;
    // The factor sample has one frame per output block: with OutLength = 256, output position 1024
    // reads frame 4. Past its end the last frame goes on applying. F must not be empty, which
    // FeedBlock checks.
    const int32_t Block = int32_t(std::clamp<int64_t>(Round(double(OutputPosition) / OutLength), 0, F.Length - 1));
    Stretch = F.GetSampleAt(Block, 0);
    Pitch = F.FNumChans > 1 ? F.GetSampleAt(Block, 1) : PitchFactor;
}

// One feed step; true when the source is used up (the loop then flushes).
bool TTimeStretcher::FeedBlock(const void* SourceBuffer, int32_t SourceLength, int32_t& InputPosition,
                               int32_t OutputPosition, double PitchFactor, int32_t nChans, TWAVFormat Format,
                               bool& Hold)
{
    if (FactorsWAVSample && FactorsWAVSample->Length > 0) {
        double Stretch, Pitch;
        FactorsAt(OutputPosition, PitchFactor, Stretch, Pitch);
        // Hold is the state last sent, so the engine hears of it only when the stretch crosses 6.
        if (Elastique3 && (Stretch > 6) != Hold) {
            Hold = Stretch > 6;
            Elastique3->SetHold(Hold, false);
        }
        float P = float(Pitch);
        if (Elastique2)
            Elastique2->SetStretchPitchQFactor(float(std::min(Stretch, 10.0)), P, false);
        else
            Elastique3->SetStretchPitchQFactor(float(Stretch), P, true);
    }
    const int32_t n = Elastique2 ? Elastique2->GetFramesNeeded() : Elastique3->GetFramesNeeded();
    // The engine may ask for more than the planes hold, so they grow before anything is written.
    GrowBuffer(n);
    // Zeros fill up the last block: with 100 source frames left and n = 600, the other 500 are
    // silence.
    ippsZero_32f(StretchInBuffer.Left, n);
    if (nChans > 1)
        ippsZero_32f(StretchInBuffer.Right, n);
    const int32_t Count = std::max(0, std::min(n, SourceLength - InputPosition));
    // There are only two planes, so nChans is 1 or 2, with stereo interleaved in the source.
    if (Format == WF_16I) {
        const int16_t* S = static_cast<const int16_t*>(SourceBuffer) + int64_t(InputPosition) * nChans;
        for (int32_t i = 0; i < Count; ++i) {
            StretchInBuffer.Left[i] = S[int64_t(i) * nChans] * (1.0f / 32768);
            if (nChans > 1)
                StretchInBuffer.Right[i] = S[int64_t(i) * 2 + 1] * (1.0f / 32768);
        }
    } else {
        const float* S = static_cast<const float*>(SourceBuffer) + int64_t(InputPosition) * nChans;
        if (nChans > 1) {
            float* const Planes[2] = {StretchInBuffer.Left, StretchInBuffer.Right};
            DeinterleaveFloat(S, 2, Planes, Count);
        } else {
            ippsMove_32f(S, StretchInBuffer.Left, Count);
        }
    }
    InputPosition += Count;
    // The output overwrites the input planes, where the caller then finds OutLength frames.
    // CreateInstance has made them at least that long.
    if (Elastique2)
        Elastique2->ProcessData(&StretchInBuffer, n, &StretchInBuffer);
    else
        Elastique3->ProcessData(&StretchInBuffer, n, &StretchInBuffer);
    // An empty source gives Count = 0 each time, so this stays false and silence is fed until the
    // destination is full.
    return Count > 0 && InputPosition >= SourceLength;
}

void TTimeStretcher::TimeStretchWave_32F(const void* SourceBuffer, float* DestBuffer, int32_t SourceLength,
                                         int32_t DestLength, double PitchFactor, int32_t nChans, TWAVFormat Format)
{
    if (DestLength <= 0)
        return;
    int32_t OutputPosition = 0;
    if (Elastique2 || Elastique3) {
        try {
            // The first call finds a fresh engine. Later calls must reset it, or the end of the
            // previous piece would sound in this one; SliceStretch sends many pieces through one
            // stretcher.
            if (NeedReset) {
                if (Elastique2)
                    Elastique2->Reset();
                else
                    Elastique3->Reset();
            } else {
                NeedReset = true;
            }
            SourceLength = std::max(SourceLength, 0);
            // A source of no frames stretches by the largest factor: silence until the end.
            double Time = SourceLength > 0 ? double(DestLength) / SourceLength : 10.0;
            double Pitch = PitchFactor;
            // Limiting Time does not change DestLength: at a ratio of 20 the engine stretches by
            // 10, and roughly the second half is zeroed at the end.
            ClampStretchFactors(Time, Pitch);
            // With a factor sample, FeedBlock sets the factors before each block instead.
            if (!FactorsWAVSample) {
                float P = float(Pitch);
                if (Elastique2)
                    Elastique2->SetStretchPitchQFactor(float(Time), P, false);
                else
                    Elastique3->SetStretchPitchQFactor(float(Time), P, true);
            }
            enum { Done = 0, Flush = 2, Feed = 3 } State = Feed;
            int32_t InputPosition = 0;
            bool Hold = false;
            while (State != Done) {
                int32_t Available;
                if (State == Feed) {
                    if (FeedBlock(SourceBuffer, SourceLength, InputPosition, OutputPosition, Pitch, nChans, Format,
                                  Hold))
                        State = Flush;
                    Available = OutLength;
                } else {
                    // Draws out what the engine still holds; 0 or less means it has nothing left.
                    const int32_t m = Elastique2 ? Elastique2->FlushBuffer(&StretchInBuffer)
                                                 : Elastique3->FlushBuffer(&StretchInBuffer);
                    if (m <= 0)
                        break;
                    Available = std::min(m, OutLength);
                }
                // Cuts the last block to the room left: of 1000 frames in blocks of 256, the
                // fourth copies only 232.
                const int32_t Count = std::min(Available, DestLength - OutputPosition);
                float* Dest = DestBuffer + int64_t(OutputPosition) * nChans;
                if (nChans > 1) {
                    const float* const Planes[2] = {StretchInBuffer.Left, StretchInBuffer.Right};
                    ippsInterleave_32f(Planes, 2, Count, Dest);
                } else {
                    ippsMove_32f(StretchInBuffer.Left, Dest, Count);
                }
                OutputPosition += Count;
                if (OutputPosition >= DestLength)
                    State = Done;
                ReportProgress(OutputPosition);
            }
        } catch (...) {
            // the engine gave up: the rest stays silent
        }
        // Placed after the catch, so the state is also reset when the engine throws.
        ResetFPU();
        ResetMXCSR();
    }
    // Covers a missing engine, an exception and a flush that ran dry early.
    if (OutputPosition < DestLength)
        ippsZero_32f(DestBuffer + int64_t(OutputPosition) * nChans, (DestLength - OutputPosition) * nChans);
}
