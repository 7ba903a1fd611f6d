#include "platform/elastique/AubioLibrary.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace {

const char* const AubioFileName = "libaubio.so.5";

template <typename T>
void Bind(void* Handle, T& Function, const char* Name)
{
    Function = reinterpret_cast<T>(dlsym(Handle, Name));
    if (!Function)
        throw std::runtime_error(std::string("The analysis library ") + AubioFileName + " has no " + Name + ".");
}

TAubioLibrary LoadAubio()
{
    void* Handle = dlopen(AubioFileName, RTLD_NOW | RTLD_LOCAL);
    if (!Handle) {
        const char* Reason = dlerror();
        throw std::runtime_error(std::string("The analysis library ") + AubioFileName + " could not be loaded: " +
                                 (Reason ? Reason : "unknown reason"));
    }
    // Kept loaded for the life of the process: analysers may run until exit.
    TAubioLibrary L;
    Bind(Handle, L.NewFVec, "new_fvec");
    Bind(Handle, L.DelFVec, "del_fvec");
    Bind(Handle, L.NewTempo, "new_aubio_tempo");
    Bind(Handle, L.DelTempo, "del_aubio_tempo");
    Bind(Handle, L.TempoDo, "aubio_tempo_do");
    Bind(Handle, L.TempoGetLast, "aubio_tempo_get_last");
    Bind(Handle, L.TempoGetBPM, "aubio_tempo_get_bpm");
    Bind(Handle, L.TempoGetConfidence, "aubio_tempo_get_confidence");
    Bind(Handle, L.NewOnset, "new_aubio_onset");
    Bind(Handle, L.DelOnset, "del_aubio_onset");
    Bind(Handle, L.OnsetDo, "aubio_onset_do");
    Bind(Handle, L.OnsetSetSilence, "aubio_onset_set_silence");
    Bind(Handle, L.OnsetGetDescriptor, "aubio_onset_get_descriptor");
    Bind(Handle, L.OnsetGetThresholdedDescriptor, "aubio_onset_get_thresholded_descriptor");
    Bind(Handle, L.NewPitch, "new_aubio_pitch");
    Bind(Handle, L.DelPitch, "del_aubio_pitch");
    Bind(Handle, L.PitchDo, "aubio_pitch_do");
    Bind(Handle, L.PitchSetUnit, "aubio_pitch_set_unit");
    Bind(Handle, L.PitchSetSilence, "aubio_pitch_set_silence");
    Bind(Handle, L.PitchGetConfidence, "aubio_pitch_get_confidence");
    return L;
}

} // namespace

const TAubioLibrary& Aubio()
{
    // A failed load raises each time it is asked for, so every caller hears why.
    static const TAubioLibrary Library = LoadAubio();
    return Library;
}
