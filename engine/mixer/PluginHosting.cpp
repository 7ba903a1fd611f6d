/*
 * Sets up the state shared by the plugin slots, derives timing values from it, and supplies the
 * link defaults that need the desktop.
 */
#include "engine/mixer/PluginHosting.h"

#include "Units/base/MessageBoxHook.h"
#include "Units/base/NetTools.h"
#include "engine/mixer/MixResources.h"
#include "platform/win/WindowTree.h"

TPluginHosting::TPluginHosting(TMixResources& SetMix, TEngineGUIPosts& SetPosts, TPluginLinks& SetLinks)
    : Mix(SetMix), Posts(SetPosts), Links(SetLinks)
{
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        // Room for a full track up front, so refilling the list under the mixer lock does not
        // allocate.
        FXTracks[I].EnabledPluginsT.reserve(FXSlotCount);
        FXTracks[I].MixBuffers = &Mix.MixBlock.Tracks[I];
    }
}

double TPluginHosting::SamplesPerTick() const
{
    // Samples per minute over ticks per minute: 44100 Hz, 140 BPM and 96 PPQ give 2646000 / 13440
    // = 196.875.
    return Mix.MixSampleRate * 60.0 / (Song.Tempo * Song.PPQ);
}

int32_t TPluginHosting::SmartDisableSamples() const { return Mix.SmartDisableSamples; }

int32_t TPluginLinks::WarningWithButtons(const std::u16string& Text, const std::vector<std::u16string>&)
{
    HintMessageBox(Text, MB_OK);
    return -1;
}

void TPluginLinks::OpenWebPage(const std::u16string& URL) { ::OpenWebPage(URL); }

void TPluginLinks::OpenFileMaximized(const std::u16string& FileName) { ShellOpen(FileName, SW_SHOWMAXIMIZED); }
