/*
 * Handles what the mix routine needs from the rest of the engine while it runs: transport state,
 * recorded notes, event seeking, render capture, input fetching and delay lines. Calls are
 * forwarded at once to the object concerned, and those that work on a slice of audio pass its
 * length along.
 */
#include "engine/app/EngineRoutineLinks.h"

#include "Units/audio/Envelope.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EventSeek.h"
#include "engine/app/RecordedNotes.h"
#include "engine/app/Transport.h"
#include "engine/mixer/ASIOOutput.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/KV720Voices.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

void TEngineRoutineLinks::PrecountEnded() { E.Transport().PrecountEnded(); }
bool TEngineRoutineLinks::IsRecording() { return E.Transport().IsRecording(); }

void TEngineRoutineLinks::PlaybackStopped()
{
    // The flag is cleared first because the update below is given the same hosting object and has
    // to find the song stopped.
    E.Hosting().Song.Playing = false;
    UpdatePlayingAllPlugins(E.Hosting());
}

void TEngineRoutineLinks::CloseRecordedNotes() { CloseOpenRecordedNotes(E.Song()); }

// The leading :: picks the free function, which shares its name with this method.
void TEngineRoutineLinks::SeekAllEventChannels(int32_t SongPos) { ::SeekAllEventChannels(E, SongPos, false, true); }

void TEngineRoutineLinks::AddSliceMarker(const std::u16string& Name) { E.Render().AddRegionMarker(Name); }
void TEngineRoutineLinks::BeginRenderCapture() { E.Render().BeginRenderCapture(); }

void TEngineRoutineLinks::AdvanceTempoSyncedModulation() { AdvanceGlobalLFOs(); }

void TEngineRoutineLinks::FetchASIOInputs(int32_t, int32_t)
{
    // Inputs are fetched only while ASIO is the chosen output and its device is open; with another
    // output kind the call does nothing. The two arguments are not used.
    if (E.Output().OutputDeviceKind == OutputKind_ASIO && E.ASIO().IsOpen())
        E.ASIO().FetchASIOInputs();
}

void TEngineRoutineLinks::RenderBassSynthVoices(int32_t SliceLength)
{
    // Without bass synths there is nothing to add to the slice; otherwise their voices render
    // through the main renderer.
    if (BassSynths)
        RenderKV720Voices(*BassSynths, E.Mix().MainRenderer, SliceLength);
}

void TEngineRoutineLinks::RunInputDelayLines(int32_t SliceLength) { E.Delays().RunPreDelayLines(SliceLength); }

void TEngineRoutineLinks::StartMasterGainRamp(float Goal, int32_t SliceLength)
{
    E.Output().StartMainVolumeRamp(Goal, SliceLength);
}
