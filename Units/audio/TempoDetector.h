#pragma once
// Tempo and beat marks of material whose tempo may vary, through the stretching library's beat
// tracker: the whole sample is fed, then its onsets or beats become regions, or its first
// beat of a bar the sample's first downbeat; the tempo written is the mean of the beats'.
#include <cstdint>

#include "platform/elastique/AufTakt.h"

class TWAVSample;

// The tracker's factory from the library, or none when the library is missing.
TAuftakt_CreateInstance LoadAufTAKT();

class TTempoDetector {
public:
    // No tracker when the library is missing; Process then leaves the sample as it is.
    explicit TTempoDetector(TWAVSample* SetWAVSample);
    ~TTempoDetector();
    TTempoDetector(const TTempoDetector&) = delete;
    TTempoDetector& operator=(const TTempoDetector&) = delete;

    // 1: the onsets become regions; 2: the beats become regions named bar:beat; 3: sets the
    // first downbeat. Each writes the tempo.
    void Process(int32_t Mode);

    TAufTAKT* AufTakt = nullptr;
    TWAVSample* WAVSample = nullptr; // not owned

private:
    void Feed();
};
