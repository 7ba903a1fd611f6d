#pragma once
// aubio is opened on first use rather than linked: its codec dependencies (some sixty libraries)
// would otherwise load into every process of ours, analysing sound or not.
#include <aubio/aubio.h>

struct TAubioLibrary {
    decltype(&new_fvec) NewFVec;
    decltype(&del_fvec) DelFVec;
    decltype(&new_aubio_tempo) NewTempo;
    decltype(&del_aubio_tempo) DelTempo;
    decltype(&aubio_tempo_do) TempoDo;
    decltype(&aubio_tempo_get_last) TempoGetLast;
    decltype(&aubio_tempo_get_bpm) TempoGetBPM;
    decltype(&aubio_tempo_get_confidence) TempoGetConfidence;
    decltype(&new_aubio_onset) NewOnset;
    decltype(&del_aubio_onset) DelOnset;
    decltype(&aubio_onset_do) OnsetDo;
    decltype(&aubio_onset_set_silence) OnsetSetSilence;
    decltype(&aubio_onset_get_descriptor) OnsetGetDescriptor;
    decltype(&aubio_onset_get_thresholded_descriptor) OnsetGetThresholdedDescriptor;
    decltype(&new_aubio_pitch) NewPitch;
    decltype(&del_aubio_pitch) DelPitch;
    decltype(&aubio_pitch_do) PitchDo;
    decltype(&aubio_pitch_set_unit) PitchSetUnit;
    decltype(&aubio_pitch_set_silence) PitchSetSilence;
    decltype(&aubio_pitch_get_confidence) PitchGetConfidence;
};

// The library, loaded once; raises std::runtime_error naming what is missing.
const TAubioLibrary& Aubio();
