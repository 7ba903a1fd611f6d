#pragma once
// What an offline render calls of the main window, the render dialog, the channels and the
// preview channel, built elsewhere. The defaults do what a headless engine can: nothing.
#include "Units/base/MessageBoxHook.h"
#include "engine/mixer/RenderFileChunks.h"

#include <cstdint>
#include <string>

class TRenderLinks {
public:
    virtual ~TRenderLinks() = default;

    // The project's texts for the files' tags.
    virtual TRenderProjectInfo ProjectInfo() { return {}; }

    // The render dialog: start button hidden, cancel button and gauge shown, the GUI refresh
    // off the animation clock (Running true); and all of it back, the dialog closed.
    virtual void ShowRenderRunning(bool /*Running*/) {}
    // The main window minimised for a background render comes back.
    virtual void RestoreApplication() {}

    // The main window's transport and options.
    virtual bool RemoteMIDIIn() { return false; }
    virtual void SetRemoteMIDIIn(bool /*On*/) {}
    virtual void ClearPlayStartMarker() {}
    virtual bool RememberSeekTime() { return false; }
    virtual void SetRememberSeekTime(bool /*On*/) {}
    virtual int32_t Synced() { return 0; }
    virtual void SetSynced(int32_t /*Value*/) {}
    virtual int32_t LoopTickPos() { return -1; }
    virtual void SetLoopTickPos(int32_t /*Tick*/) {}
    // The transport's buttons and the plugins follow playback starting or stopping.
    virtual void TransportChanged(bool /*Playing*/) {}
    virtual void RefreshMainWindow() {}

    // Channels: the interpolation every channel renders with (its quality flags to plugins,
    // the dither of 16-bit output), their reset, their level smoothers.
    virtual int32_t Interpolation() { return 0; }
    virtual void SetChannelInterpolation(int32_t /*Interpolation*/, int32_t /*QualityFlags*/, bool /*Dither*/) {}
    virtual void ResetAllChannels() {}
    virtual void ResetLevelSmoothers() {}

    // Plugin editors open now are hidden for the render and shown again after it.
    virtual void HidePluginEditors() {}
    virtual void ShowPluginEditors() {}
    // The mixer window after the device is back: current track, controls, its show step.
    virtual void RefreshMixerWindow() {}

    // A warning with a "do not show again" box; here a plain one.
    virtual void WarnWithDontShow(const std::u16string& Text) { HintMessageBox(Text, 0x30); }
    // The skin's sound, through the preview channel.
    virtual void PlaySkinSound(const std::u16string& /*Name*/) {}
};
