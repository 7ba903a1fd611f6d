#pragma once
// The monophonic pitch analyser of our stretching library, standing on aubio's yinfast (its
// yinfft gives no confidence in aubio 0.4.9). The sound is fed block by block; every analysis
// hop gets a pitch (a note number with fraction, 69 = 440 Hz), and the pitch marks get one
// mark per pitch cycle (one per hop without a pitch). DoSegmentation cuts the pitched
// stretches into notes. Positions are frames from the first frame fed. Operations are
// declared in the slot order the program's binding expects; flags are 32-bit.
#include <cstdint>

#include "platform/elastique/ElastiqueStretch.h"

struct TPitchSegmentationResult { // 28 bytes
    float fPitch;    // median note number with fraction
    float fVelocity; // 0..1, from the note's peak level
    int32_t iLength; // frames
    int32_t iStartSamplePos;
    int32_t iEndSamplePos; // inclusive
    int32_t iStartIdx;     // pitch marks
    int32_t iStopIdx;
};

struct TPitch {
    float fPitch; // note number with fraction; 0 without a pitch
    float fVelocity;
    TElBool bValidPitch;
    int32_t iSamplePos;
};

// Marks of pitch cycles. A mark's pitch is a period in frames.
class TPitchMarksIf {
public:
    virtual void DestroyObject() = 0;
    virtual int32_t Reset() = 0;
    // Drops the marks before iIdx2FlushTo; returns how many are left.
    virtual int32_t FlushPitchMarks(int32_t iIdx2FlushTo) = 0;
    virtual int32_t GenerateInitialBuffers(int32_t iInitialSize) = 0;
    // Both return the new mark's index, or -1 for a mark not after the last one.
    virtual int32_t AddPitchMark(int32_t iNewMark, float fTonality, float fCycleEnergy, float fNewTransientVal,
                                 float fOnset) = 0;
    virtual int32_t AddPitchMark2(int32_t iNewMark, float fTonality, float fCycleEnergy, float fNewTransientVal,
                                  float fOnset, float fPitch) = 0;
    virtual int32_t RemoveLastMark() = 0;
    // Positions; -1 when there is no such mark.
    virtual int32_t GetLastPitchMark() = 0;
    virtual int32_t GetPitchMark(int32_t iIdx) = 0;
    // Frames to the next mark (0 at the last one), and the period the analyser gave the mark.
    virtual int32_t GetPitch(int32_t iIdx) = 0;
    virtual int32_t GetEstPitch(int32_t iIdx) = 0;
    virtual float GetTransientVal(int32_t iIdx) = 0;
    virtual float GetEnergy(int32_t iIdx) = 0;
    virtual float GetTonality(int32_t iIdx) = 0;
    virtual float GetOnset(int32_t iIdx) = 0;
    virtual int32_t GetNumOfMarks() = 0;
    // The marks' positions (the instance's own); returns their count.
    virtual int32_t GetPitchMarkBuffer(int32_t*& psPitchMarkBuffer) = 0;
    // From iStartIdx on, the mark nearest to iTimeStamp; -1 without marks.
    virtual int32_t GetClosestPitchMarkIdx(int32_t iStartIdx, int32_t iTimeStamp) = 0;
    // Frames from mark iStartIdx to the first mark at least iOffs frames later, which becomes
    // iStartIdx; -1 when there is none.
    virtual int32_t GetNextDist(int32_t& iStartIdx, int32_t iOffs) = 0;
    // Marks at these positions (ascending), in place of all others.
    virtual int32_t PutBuffers(const int32_t* psPitchMarkBuffer, int32_t iSize) = 0;

protected:
    ~TPitchMarksIf() = default; // DestroyObject frees
};

class TSoloistPitchAnalysisIf {
public:
    virtual void DestroyObject() = 0;
    // Left only for a mono instance. 0, or -1 for a bad block.
    virtual int32_t ProcessData(TVSTInput* ppSampleData, int32_t iNumOfFrames) = 0;
    // Analyses what is left of the last hop.
    virtual int32_t SetEOF() = 0;
    virtual int32_t Reset() = 0;
    // 0, or -1 when nothing was fed.
    virtual int32_t DoSegmentation() = 0;
    // The notes (the instance's own); returns their count.
    virtual int32_t GetSegmentationResult(TPitchSegmentationResult*& stSegmentationResults) = 0;
    // Median pitch and velocity of the hops between two pitch marks; -1 when none has a pitch.
    virtual int32_t GetPitchForSection(float& fPitch, float& fVelocity, int32_t iStartIdx, int32_t iEndIdx) = 0;
    // Not offered: -1.
    virtual int32_t ReAnalyseSection(TVSTInput* ppSampleData, int32_t iNumOfFrames, int32_t iStartIdx,
                                     float fDesiredPitch) = 0;
    // The pitch of every hop (the instance's own); returns their count.
    virtual int32_t GetPitchResult(TPitch*& stPitch) = 0;
    // How far the notes lie from the equal-tempered ones, in semitones (length-weighted mean).
    virtual float GetAvgPitchDeviation() = 0;
    // Not offered: -1.
    virtual int32_t GetKey(int32_t iKeyOffset) = 0;

protected:
    ~TSoloistPitchAnalysisIf() = default;
};

using TSolPitchAn_CreatePitchMarks = TPitchMarksIf* (*)();
// None without pitch marks, for a rate outside 8000..384000 Hz or a channel count other than 1 or 2.
using TSolPitchAn_CreateInstance = TSoloistPitchAnalysisIf* (*)(TPitchMarksIf* PitchMarks, float SampleRate,
                                                               int32_t NumChannels);

extern "C" {
TPitchMarksIf* SolPitchAn_CreatePitchMarks();
TSoloistPitchAnalysisIf* SolPitchAn_CreateInstance(TPitchMarksIf* PitchMarks, float SampleRate, int32_t NumChannels);
}
