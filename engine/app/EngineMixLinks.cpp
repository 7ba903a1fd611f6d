/*
 * Passes the mix resources' requests on to the engine object that does the work. The objects are
 * fetched through E at the time of the call, because these links are built before them.
 */
#include "engine/app/EngineMixLinks.h"

#include "Units/host/BrivoHost.h"
#include "engine/app/EngineObjects.h"
#include "engine/mixer/ASIOOutput.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/KV720Tables.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/PluginRacks.h"

bool TEngineMixLinks::IsOutputASIO() { return E.Output().OutputDeviceKind == OutputKind_ASIO; }

void TEngineMixLinks::StopASIO()
{
    // The driver stops before its buffers go; StartASIO sets the buffers up before it starts the
    // driver.
    E.ASIO().StopASIO();
    E.ASIO().DisposeASIOBuffers();
}

void TEngineMixLinks::StartASIO()
{
    E.ASIO().SetupASIOBuffers(false);
    E.ASIO().StartASIO();
}

void TEngineMixLinks::SuspendAudioOutput() { E.Output().SuspendAudioOutput(); }
void TEngineMixLinks::ResumeAudioOutput() { E.Output().ResumeAudioOutput(); }
void TEngineMixLinks::ApplyDeviceBufferLength() { E.Output().ApplyDeviceBufferLength(false); }

void TEngineMixLinks::SetNativePluginsEnabled(bool Enabled) { SetEnabledStateAllPlugins(E.Hosting(), Enabled ? 1 : 0); }
void TEngineMixLinks::UpdatePluginBlockSizes() { UpdateBlockSizeAllPlugins(E.Hosting()); }

void TEngineMixLinks::SetHostTempBuffers(float* const* Buffers)
{
    // Only the pointers are stored, so the buffers must stay valid while the host uses them.
    if (BrivoPlugHost)
        for (int32_t I = 0; I < 4; ++I)
            BrivoPlugHost->TempBuffers[I] = Buffers[I];
}

void TEngineMixLinks::RebuildBassSynthTables() { RebuildKV720Tables(E.Mix().MixSampleRate); }
void TEngineMixLinks::UpdateDelayCompensation() { E.Delays().UpdateFXTrackDelays(); }
TSTBTaskProc TEngineMixLinks::MixTaskLoop() { return {TMixRoutine::MixTaskLoop, &E.Routine()}; }

void TEngineMixLinks::ReleaseTrackRenderers()
{
    // Shutdown sets Mixer to null before it frees the processing, so a late call finds nothing to
    // do.
    if (TMixerProcessing* Tracks = E.Routine().Mixer)
        Tracks->FreeThreadingMap();
}
