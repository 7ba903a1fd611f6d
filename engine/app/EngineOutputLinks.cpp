/*
 * Passes the audio output's requests on to the engine objects that carry them out: the transport,
 * the mixer, delay compensation, the multichannel output and the plugin device. Calls into the
 * engine fetch their target through E when they are made, so no pointers are kept here and the
 * engine object must outlive this one. Error text and device lists are filled in by the target
 * through the caller's references.
 */
#include "engine/app/EngineOutputLinks.h"

#include "Units/base/MessageBoxHook.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/Transport.h"
#include "engine/mixer/ASIOOutput.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginDevice.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/CodePage.h"

void TEngineOutputLinks::ShowErrorBox(const std::string& Text) { HintMessageBox(Utf8ToUtf16(Text), 0x10); }
void TEngineOutputLinks::PauseForDeviceChange() { E.Transport().PausePlaybackForChange(); }
void TEngineOutputLinks::ResumeAfterDeviceChange() { E.Transport().ResumePlaybackAfterChange(); }
void TEngineOutputLinks::ReleaseStartButton() { E.Transport().SetTransportPlaying(Transport_Pause, 0); }
void TEngineOutputLinks::RebuildMixerRouting() { E.Mixer().RebuildMixerRouting(); }
// The leading :: is needed: inside the class the plain name finds this method, which takes no
// arguments, and hides the free function.
void TEngineOutputLinks::UpdateLatencyAllPlugins() { ::UpdateLatencyAllPlugins(E.Hosting()); }
void TEngineOutputLinks::RecomputeOutputLatency() { E.Delays().UpdateTotalOutputLatency(); }

void TEngineOutputLinks::EnumerateAsioDevices(std::vector<TOutputBoxItem>& Box, std::vector<TOutputInfo>& List)
{
    E.ASIO().EnumerateAsioDevices(Box, List);
}

bool TEngineOutputLinks::OpenASIO(const TOutputInfo& Device, std::string& ErrorText)
{
    return E.ASIO().OpenASIO(Device, ErrorText);
}

void TEngineOutputLinks::StartASIO() { E.ASIO().StartASIO(); }
void TEngineOutputLinks::CloseASIO() { E.ASIO().CloseASIO(); }
void TEngineOutputLinks::SetupASIOBuffers(bool KeepBuffers) { E.ASIO().SetupASIOBuffers(KeepBuffers); }
bool TEngineOutputLinks::ASIORendersInBufferSwitch() { return E.ASIO().ASIORenderInCallback.load(); }
void TEngineOutputLinks::SilenceASIOBuffers() { E.ASIO().SilenceASIOOutputs(); }
bool TEngineOutputLinks::PluginMode() { return ::PluginMode; }

// Gives an empty string both when there is no host record and when the record holds a null name,
// since a std::string must not be built from a null pointer.
std::string TEngineOutputLinks::HostAudioDeviceName()
{
    return EngineHost && EngineHost->AudioDeviceName ? EngineHost->AudioDeviceName : "";
}

bool TEngineOutputLinks::LinkToHost(std::string& ErrorText) { return E.PluginDevice().LinkPluginOutput(ErrorText); }
void TEngineOutputLinks::SetPluginOutputActive(bool Active) { E.PluginDevice().SetPluginOutputActive(Active); }
void TEngineOutputLinks::SetPluginOutputLength() { E.PluginDevice().SetPluginOutputLength(); }
