/*
 * Passes the finishing steps of a render on to the track recording and the mixer tracks, holding
 * MixLock while a track's data is ended and its file closed.
 */
#include "engine/mixer/RenderTrackFiles.h"

#include "Units/base/ParallelFileStream.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/FXTrackRecording.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"

bool TRenderTrackFiles::FinishTrackData(int32_t Track)
{
    TPICriticalSectionLock Lock(FMixer.Hosting.Mix.MixLock);
    return FRecording.FinishFXTrackRecording(Track, false);
}

TStream& TRenderTrackFiles::TrackFile(int32_t Track)
{
    // The stream is dereferenced unchecked, so the track must still have its file open.
    return *FMixer.Track(Track).WAVStream;
}

std::u16string TRenderTrackFiles::CloseTrackFile(int32_t Track)
{
    std::u16string Failure;
    {
        // The inner block ends the lock's life before FinishOutsideMixLock runs. Failure stays
        // empty unless the recording writes a text into it.
        TPICriticalSectionLock Lock(FMixer.Hosting.Mix.MixLock);
        FRecording.AfterFXTrackRecording(Track, false, false, &Failure);
    }
    FRecording.FinishOutsideMixLock();
    return Failure;
}

std::u16string TRenderTrackFiles::TrackName(int32_t Track)
{
    return GetFXTrackName(FMixer.Hosting, Track, false);
}

bool TRenderTrackFiles::TrackArmed(int32_t Track)
{
    return FMixer.Track(Track).RecEnabled;
}

void TRenderTrackFiles::DisarmTrack(int32_t Track)
{
    FRecording.ArmRecording(Track, false, false);
}
