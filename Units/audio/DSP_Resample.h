#pragma once
// TResampler reads a sample at any speed and writes 32-bit float frames: every voice, scope,
// stretcher and whole-sample rate change reads through one. It keeps the read position, the
// play zone and the loop, and feeds the interpolation kernels the frames around each output
// position, building a small edge buffer where those frames would cross a zone or loop edge.
#include <cstdint>

#include "Units/audio/DSP_IPKernels.h"
#include "Units/audio/WAVLockData.h"
#include "Units/audio/WAVTypes.h"
#include "Units/base/AllTools_Arith.h"

class TAudioRenderer;
class TWAVSample;

class TResampler : public TIPKernelState {
public:
    TResampler();
    ~TResampler();
    TResampler(const TResampler&) = delete;
    TResampler& operator=(const TResampler&) = delete;

    double Pos = 0;              // read position in frames
    double Step = 0;             // frames advanced per output frame
    double Pitch = 1.0;
    int32_t FMode = 0;
    uint8_t* WAVP = nullptr;     // frame 0 of the data read
    int32_t FrameShift = 0;      // log2 of the bytes per frame
    int32_t ZoneX1 = 0, ZoneX2 = 0;  // play zone, end exclusive
    int32_t LoopX1 = 0, LoopX2 = 0;  // loop, end exclusive; the zone when not looped
    int32_t FLoopCount = 0;      // passes of the loop end since binding
    bool FLooped = false;
    bool FCanCopy = false;       // step exactly 1 at an integral position: plain copy
    bool FZeroOutside = false;   // frames outside the zone read as silence, not the edge frame
    bool FFullProcess = false;   // a block that reaches the end is still filled to its length
    TWAVSample* FWAVSample = nullptr;
    TWAVLockData LockData;
    int32_t NumChans = 1;
    TWAVFormat Format = WF_16I;
    TGrowBuffer LocalGrowBuffer;
    TGrowBuffer* FGrowBuffer = &LocalGrowBuffer;
    TAudioRenderer* FAudioRenderer = nullptr;
    int32_t ReadX1 = 0, ReadX2 = 0;  // frames the kernels may read: the zone and the loop, within the data
    int64_t HotX1 = 0, HotX2 = 0;          // frames whose whole kernel neighbourhood is data
    int64_t SafeHotX1 = 0, SafeHotX2 = 0;  // the same narrowed by 3 frames each side
    bool FIPFilter = true;       // band-limit the sinc kernel when reading faster than 1
    int32_t MinIPNumPoints = 0;  // points per side asked for
    TIPProc IPProc = nullptr;
    TIPSteppedProc SteppedIPProc = nullptr;  // the same inside the hot zone, where it has one
    uint8_t* FakeBuffer = nullptr;     // the edge buffer, room for 2 x 512 frames of any format
    uint8_t* FakeBufferMid = nullptr;  // its frame 0
    int32_t FakeBufferLength = 0;

    // Binds a sample (not owned); the four frame indexes have inclusive ends, -1 for the default.
    void SetWAVSample(TWAVSample* WAVSample, bool SetLooped, int32_t SetZoneX1 = -1, int32_t SetZoneX2 = -1,
                      int32_t SetLoopX1 = -1, int32_t SetLoopX2 = -1);
    // Loop set to X1..X2 (inclusive); with NoBleeding the zone too, so nothing outside is read.
    void SetZone(int32_t SetZoneX1, int32_t SetZoneX2, bool NoBleeding);
    void PrepareTempBuffers(int32_t MaxLength);

    void SetStep(double SpeedValue);
    double GetSpeed() const { return Step; }
    // Pitch in cents and the ratio of sample rate to output rate.
    void SetPitch(double SetPitch, double SmpRateConv);
    void Advance(double Value) { Pos += Step * Value; }
    double GetPosition() const { return Pos; }
    void SetPosition(double Value);
    double GetClippedPosition() const;
    void SetClippedPosition(double Value) { SetPosition(Value); }
    bool GetLooped() const { return FLooped; }
    void SetLooped(bool Value);
    void ResetLoopCount();

    void SetIPMethod(TIPMethod Value);
    void SetIPNumPoints(int32_t Value);
    int32_t GetIPNumPoints() const { return FIPNumPoints; }

    // Each returns the frames written (stereo interleaved when the data is stereo or NeedStereo
    // is set); reaching the zone end with FullProcess set returns the index of the first frame
    // at or past the end instead.
    int32_t Process_32F(float* DestBuffer, int32_t Length, bool NeedStereo);
    // The same for any sample, also one kept on disk: its frames are read through LockData.
    int32_t ProcessFileMap_32F(float* DestBuffer, int32_t Length, bool NeedStereo);
    // The same as Process_32F, with the rules for negative steps.
    int32_t ProcessEx_32F(float* DestBuffer, int32_t Length, bool NeedStereo);
    // One frame for each of the Length positions the caller wrote into IPBuffer.Pos after
    // PrepareTempBuffers(Length).
    int32_t ProcessRand_32F(float* DestBuffer, int32_t Length, bool NeedStereo);

private:
    void UpdateHotZone();
    void UpdateCanCopy();
    void ApplyNumPoints(int32_t N);
    void BindFormat(int32_t SetNumChans, TWAVFormat SetFormat);
    void KeepLoopInOrder();
    void FillEdgeBuffer(int64_t L);
    int32_t Render(float* DestBuffer, int32_t Length, bool NeedStereo, bool Backward);
    int32_t ChannelsOut(bool NeedStereo) const { return NeedStereo || NumChans == 2 ? 2 : 1; }
    void Widen(float* DestBuffer, int32_t Done, bool NeedStereo) const;
};
