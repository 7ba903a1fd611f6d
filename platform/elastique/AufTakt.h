#pragma once
// The beat tracker of our stretching library, standing on aubio. A pre-analysis is fed block by
// block (onsets, aubio's beats, a first tempo estimate); Process makes the beat marks from
// them: from aubio's first beat on an onset, a beat a period on from the last, on the onset
// nearest to it, to both ends of what was fed. Positions are frames counted from the first
// frame fed; tempos are in BPM.
// Operations are declared in the slot order the program's binding expects; flags are 32-bit.
#include <cstdint>

#include "platform/elastique/ElastiqueStretch.h"

struct TAufTAKTOnset { // 16 bytes
    int32_t iPosition;
    float fStrength; // aubio's onset value where it was found
    int32_t iReserved[2];
};

struct TAufTAKTBeat {
    int32_t iPosition;
    float fTempo; // BPM
};

class TAufTAKT {
public:
    virtual void DestroyInstance() = 0;
    virtual void Reset() = 0;
    // Left only for a mono instance. 0, or -1 for a bad block.
    virtual int32_t PreAnalysis(TVSTInput* InputBuffer, int32_t NumOfFrames) = 0;
    virtual int32_t FinishPreAnalysis(TElBool DoInitialBPMEstimate) = 0;
    virtual TElBool IsBPMEstimateReady() = 0;
    // 0 while the tracker has not locked yet.
    virtual float CalculateInitialBPMEstimate() = 0;
    // The onsets and the tracked beats (before Process makes marks of them); both stay the
    // instance's. Lock is aubio's confidence.
    virtual int32_t GetPreAnalysisResult(TAufTAKTOnset*& OnsetInfo, int32_t& NumOfBeatInfoEntries,
                                         TAufTAKTBeat*& BeatTrackState, int32_t& piNumOfGridPoints,
                                         float& pfBeatTrackLock) = 0;
    // Puts a stored pre-analysis in place of what was fed.
    virtual int32_t SetPreAnalysisResult(const TAufTAKTOnset* OnsetInfo, int32_t NumOfBeatInfoEntries,
                                         const TAufTAKTBeat* pstBeatTrackState, int32_t NumOfGridPoints,
                                         float BeatTrackLock) = 0;
    virtual float GetInitialBPMEstimate() = 0;
    virtual int32_t SetInitialBPMEstimate(float InitialBPM) = 0;
    // Makes the beat marks. Without BPM adaption every mark carries the tempo of the whole grid;
    // with it, the tempo of the marks around it, fewer the higher AdaptSpeed (160 / AdaptSpeed
    // marks each side). A DownBeatPos above 0 fixes the downbeat at the mark nearest to it;
    // StartFromHere drops the marks before it.
    virtual int32_t Process(float AdaptSpeed, int32_t DownBeatPos, TElBool StartFromHere, TElBool UseBPMAdaption) = 0;
    virtual int32_t GetNumBeatMarks() = 0;
    virtual float GetOverallTempo() = 0;
    // Index (0..iBeatDivisor - 1) of the first mark on the bar's strongest beat.
    virtual int32_t GetFirstDownBeatEstimate(int32_t iBeatDivisor) = 0;
    // 0, or -1 for an index out of range.
    virtual int32_t GetBeatMark(TAufTAKTBeat* Beat, int32_t iIdx) = 0;
    // Always 0: four beats to the bar.
    virtual int32_t GetTimeSignatureIdx() = 0;

protected:
    ~TAufTAKT() = default; // DestroyInstance frees
};

// None for a rate below 8000 Hz or above 384000 Hz, or a channel count other than 1 or 2.
using TAuftakt_CreateInstance = TAufTAKT* (*)(int32_t SampleRate, int32_t NumChannels);

extern "C" {
TAufTAKT* Auftakt_CreateInstance(int32_t SampleRate, int32_t NumChannels);
}
