/*
 * Turns a controller's reports into calls on the owning plugin once Initialized is set. A restart
 * that touches properties re-reads them before the notices go out.
 */
#include "Units/host/VST3ComponentHandler.h"

#include "Units/host/VST3Plugin.h"

tresult TVST3ComponentHandler::queryInterface(const TUID iid, void** obj) { return Plugin->QueryInterface(iid, obj); }

tresult TVST3ComponentHandler::performEdit(ParamID id, ParamValue valueNormalized)
{
    if (Initialized)
        Plugin->PerformEdit(id, valueNormalized);
    return kResultOk;
}

tresult TVST3ComponentHandler::restartComponent(int32_t flags)
{
    if (!Initialized)
        return kResultOk;
    if (flags & (kReloadComponent | kIoChanged | kParamValuesChanged | kParamTitlesChanged))
        Plugin->RetrieveProperties();
    // The test above already covers a reload; widened here, kReloadComponent alone leads to the
    // I/O, latency and parameter notices in turn.
    if (flags & kReloadComponent)
        flags |= kIoChanged | kParamValuesChanged | kLatencyChanged | kParamTitlesChanged;
    if (flags & kIoChanged)
        Plugin->DoIOChanged();
    if (flags & kLatencyChanged) {
        Plugin->PluginLatency = Plugin->LatencySamples();
        Plugin->DoLatencyChanged(false);
    }
    // Titles and values share one notice, so both flags together send it once.
    if (flags & (kParamTitlesChanged | kParamValuesChanged))
        Plugin->DoStuffChanged(scParameters, true);
    return kResultOk;
}
