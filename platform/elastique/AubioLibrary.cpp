/*
 * Fills a table of aubio function pointers from the shared library on the first call of Aubio, and
 * hands the same table to later callers. A missing library or function ends the load with an
 * exception, so callers never see a partly filled table.
 */
#include "platform/elastique/AubioLibrary.h"

#include "platform/dynlib/OnDemandLibrary.h"

namespace {

TAubioLibrary LoadAubio()
{
    // Lib goes out of scope here while the pointers live on; they stay valid because
    // TOnDemandLibrary does not close its handle.
    const TOnDemandLibrary Lib("libaubio.so.5", "The analysis library");
    // The fields start uninitialised, so a field added to the struct needs its own Bind.
    TAubioLibrary L;
    Lib.Bind(L.NewFVec, "new_fvec");
    Lib.Bind(L.DelFVec, "del_fvec");
    Lib.Bind(L.NewTempo, "new_aubio_tempo");
    Lib.Bind(L.DelTempo, "del_aubio_tempo");
    Lib.Bind(L.TempoDo, "aubio_tempo_do");
    Lib.Bind(L.TempoGetLast, "aubio_tempo_get_last");
    Lib.Bind(L.TempoGetBPM, "aubio_tempo_get_bpm");
    Lib.Bind(L.TempoGetConfidence, "aubio_tempo_get_confidence");
    Lib.Bind(L.NewOnset, "new_aubio_onset");
    Lib.Bind(L.DelOnset, "del_aubio_onset");
    Lib.Bind(L.OnsetDo, "aubio_onset_do");
    Lib.Bind(L.OnsetSetSilence, "aubio_onset_set_silence");
    Lib.Bind(L.OnsetGetDescriptor, "aubio_onset_get_descriptor");
    Lib.Bind(L.OnsetGetThresholdedDescriptor, "aubio_onset_get_thresholded_descriptor");
    Lib.Bind(L.NewPitch, "new_aubio_pitch");
    Lib.Bind(L.DelPitch, "del_aubio_pitch");
    Lib.Bind(L.PitchDo, "aubio_pitch_do");
    Lib.Bind(L.PitchSetUnit, "aubio_pitch_set_unit");
    Lib.Bind(L.PitchSetSilence, "aubio_pitch_set_silence");
    Lib.Bind(L.PitchGetConfidence, "aubio_pitch_get_confidence");
    return L;
}

} // namespace

const TAubioLibrary& Aubio()
{
    // A failed load raises each time it is asked for, so every caller hears why.
    static const TAubioLibrary Library = LoadAubio();
    return Library;
}
