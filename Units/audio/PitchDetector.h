#pragma once
// The pitch of a monophonic sample through the stretching library's pitch analyser: the pitch
// of its longest note, and regions named after its notes.
#include <cstdint>
#include <string>

#include "platform/elastique/SoloistPitch.h"

class TWAVSample;

class TPitchDetector {
public:
    // No analysis when the library is missing; Process then answers -1.
    explicit TPitchDetector(TWAVSample* SetWAVSample);
    ~TPitchDetector();
    TPitchDetector(const TPitchDetector&) = delete;
    TPitchDetector& operator=(const TPitchDetector&) = delete;

    // The note number of the longest note minus 12 (A 440 Hz gives 57), -13 when no note was
    // found, -1 when the analysis failed. Mode 1 replaces the regions by one per note.
    float Process(int32_t Mode);

    TSoloistPitchAnalysisIf* Analysis = nullptr;
    TPitchMarksIf* pm = nullptr;
    TWAVSample* WAVSample = nullptr;               // not owned
    TPitchSegmentationResult* SegResults = nullptr; // the analysis's own
    int32_t SegResultsCount = 0;
    float AvgPitchDeviation = 0;

private:
    void Feed();
};

// "C5" for note 60.
std::string PitchDetectorNoteName(int32_t Note);
