#pragma once
// The stretch engines of our stretching library, standing on Rubber Band: the version-3 engine
// on its finer engine, version 2 on its faster one. Every ProcessData gives exactly the block
// size asked for at creation; FlushBuffer gives what is left, a block at a time, then 0.
// Operations are declared in the slot order the program's binding expects; flags are 32-bit.
#include <cstdint>

struct TVSTInput {
    float* Left;
    float* Right; // unused by a mono engine
};

using TElBool = int32_t;

class TElastiqueProIf {
public:
    virtual void DestroyObject() = 0;
    virtual int32_t ProcessData(TVSTInput* ppInSampleData, int32_t iNumOfInFrames, TVSTInput* ppOutSampleData) = 0;
    virtual int32_t GetFramesNeededMod(int32_t iOutBufferSize) = 0;
    virtual int32_t GetFramesNeeded() = 0;
    virtual int32_t SetStretchQPitchFactor_Old(float& fStretchFactor, float fPitchFactor) = 0;
    virtual int32_t SetStretchPitchQFactor_Old(float fStretchFactor, float& fPitchFactor) = 0;
    virtual void Reset() = 0;
    virtual int32_t FlushBuffer(TVSTInput* ppfOutSampleData) = 0;
    virtual int32_t GetFramesBuffered() = 0;
    virtual int32_t SetStereoInputMode(int32_t eStereoInputMode) = 0;
    virtual int32_t SetEnvelopeFactor(float fShiftFactor) = 0;
    virtual int32_t SetEnvelopeOrder(int32_t iOrder) = 0;
    virtual const char* GetVersionString() = 0;
    virtual const char* GetBuildDateString() = 0;
    virtual int32_t GetMaxFramesNeeded(float fMinStretchFactor, float fMinPitchFactor) = 0;
    virtual double GetCurrentTimePos() = 0;
    virtual int32_t SetStretchQPitchFactor(float& fStretchFactor, float fPitchFactor, TElBool UsePitchSync) = 0;
    virtual int32_t SetStretchPitchQFactor(float fStretchFactor, float& fPitchFactor, TElBool UsePitchSync) = 0;

protected:
    ~TElastiqueProIf() = default; // DestroyObject frees
};

class TElastiqueProV3Intf {
public:
    virtual void DestroyObject() = 0;
    virtual const char* GetVersion(int32_t versionIdx) = 0;
    virtual const char* GetBuildDate() = 0;
    virtual int32_t ProcessData(TVSTInput* ppInSampleData, int32_t iNumOfInFrames, TVSTInput* ppOutSampleData) = 0;
    virtual int32_t GetFramesNeeded2(int32_t iOutBufferSize) = 0;
    virtual int32_t GetFramesNeeded() = 0;
    virtual int32_t GetMaxFramesNeeded() = 0;
    virtual int32_t SetStretchQPitchFactor(float& fStretchFactor, float fPitchFactor, TElBool bUsePitchSync) = 0;
    virtual int32_t SetStretchPitchQFactor(float fStretchFactor, float& fPitchFactor, TElBool bUsePitchSync) = 0;
    virtual int32_t SetEnvelopeFactor(float fShiftFactor) = 0;
    virtual int32_t SetEnvelopeOrder(int32_t iOrder) = 0;
    virtual void Reset() = 0;
    virtual int32_t FlushBuffer(TVSTInput* ppfOutSampleData) = 0;
    virtual int32_t GetFramesBuffered() = 0;
    virtual int32_t SetStereoInputMode(int32_t eStereoInputMode) = 0;
    virtual double GetCurrentTimePos() = 0;
    virtual int32_t SetHold(TElBool bSetHold, TElBool bKeepTime) = 0;

protected:
    ~TElastiqueProV3Intf() = default;
};

class TElastiqueResampleSourceIf {
public:
    virtual void destroyObject() = 0;
    virtual void setSpeedPitch(double fSpeed, double fPitch) = 0;
    virtual double getPosition() = 0;
    virtual void setPosition(double fPosition) = 0;
    virtual int32_t process(float** arrayOfChannels, int32_t iNumFrames) = 0;

protected:
    ~TElastiqueResampleSourceIf() = default;
};

// The factories the binding looks up by name. A mode code the engine does not know counts as
// generic; none comes back for a bad block size, channel count or rate.
using TElPro_CreateInstance = TElastiqueProIf* (*)(int32_t BlockSize, int32_t NumChannels, float SampleRate,
                                                   int8_t ModeCode);
using TElProV3_CreateInstance = TElastiqueProV3Intf* (*)(int32_t BlockSize, int32_t NumChannels,
                                                         float SampleRate, int8_t ModeCode, float MinFactor);
using TElResampleSource_CreateInstance = TElastiqueResampleSourceIf* (*)(void* Source, int32_t NumChannels,
                                                                         double SourceRate, double DestRate);

extern "C" {
TElastiqueProIf* ElPro_CreateInstance(int32_t BlockSize, int32_t NumChannels, float SampleRate, int8_t ModeCode);
TElastiqueProIf* ElProDirect_CreateInstance(int32_t BlockSize, int32_t NumChannels, float SampleRate, int8_t ModeCode);
TElastiqueProV3Intf* ElProV3_CreateInstance(int32_t BlockSize, int32_t NumChannels, float SampleRate,
                                            int8_t ModeCode, float MinFactor);
TElastiqueProV3Intf* ElProV3Direct_CreateInstance(int32_t BlockSize, int32_t NumChannels, float SampleRate,
                                                  int8_t ModeCode, float MinFactor);
// We have no resample source: always none.
TElastiqueResampleSourceIf* ElResampleSource_CreateInstance(void* Source, int32_t NumChannels, double SourceRate,
                                                            double DestRate);
}
