/*
 * Connects the GUI refresh to the running engine and its windows. Calls arrive through the
 * installed links, mostly from the frame timer and its message queue, and are forwarded to the
 * transport, mixer, channel rack, project commands or MIDI controllers. The targets are looked up
 * on each call and tested for null, so a refresh that comes before a window or the engine exists,
 * or after it is gone, is dropped. No state is kept here apart from the pointer to the links in
 * use.
 */
#include "engine/mainwindow/GUIRefreshLinks.h"

#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/host/engine/PluginForm.h"
#include "Units/host/engine/PluginKeyboard.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/Transport.h"
#include "engine/app/TransportLinks.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/vcl/Controls.h"

namespace {

// The transport's part goes to the engine's transport, the mixer's to the mixer window through
// the track table's window hooks, the channel lamps to the rack, a channel's played keys to its
// window's keyboard and the controller devices' feedback to the MIDI devices; the rest does
// nothing yet.
class TTransportRefreshLinks final : public TGUIRefreshLinks {
public:
    void SetTransportPlaying(int32_t State, int32_t Flags) override
    {
        if (EngineObjects)
            EngineObjects->Transport().SetTransportPlaying(State, Flags);
    }
    void PanicReset() override
    {
        if (EngineObjects)
            EngineObjects->Transport().PanicReset();
    }
    void MergeRecordedEvents() override
    {
        if (EngineObjects)
            EngineObjects->Transport().Links().MergeRecordedEvents();
    }
    void UpdateRecordingState() override
    {
        if (EngineObjects)
            EngineObjects->Transport().UpdateRecordingState();
    }
    void UpdateLiveTrackStates() override
    {
        if (EngineObjects)
            EngineObjects->Transport().Links().AdvanceLiveTrackStates();
    }
    void FlushLivePlaylistRecording() override
    {
        if (EngineObjects)
            EngineObjects->Transport().Links().FlushLivePlaylistRecording();
    }
    void UpdateMRU() override
    {
        // The cast gives null when the form is absent or of another type, and ProjectCommands is
        // tested separately because the form can exist without it.
        if (auto* Main = dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm)); Main && Main->ProjectCommands)
            Main->ProjectCommands->UpdateMRU();
    }
    void UpdateAutoSaveTimer() override
    {
        if (auto* Main = dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm)); Main && Main->ProjectCommands)
            Main->ProjectCommands->AutoSave.UpdateAutoSaveTimer();
    }
    // Refresh kinds 18 and 24 both end in the same full refresh of the mixer controls.
    void UpdatePluginSlots() override { RefreshMixerWindow(); }
    void UpdateMixerWindow() override { RefreshMixerWindow(); }
    void UpdateFXMeters() override
    {
        if (EngineObjects)
            EngineObjects->Mixer().Links.UpdateMixerControls();
    }
    void ChannelKey(int32_t Channel, int32_t Note, bool Down) override
    {
        if (!EngineObjects)
            return;
        // Channel must be a valid rack index, since the result of GetChannel is used at once;
        // ProcessVisMsg checks the range before calling. The cast gives null for a channel without
        // an editor or with another kind of form.
        auto* Window = dynamic_cast<TPluginForm*>(EngineObjects->Rack().ChanList.GetChannel(Channel)->EditorForm.get());
        if (Window && Window->Visible())
            Window->ChannelControls().Keyboard().ShowPlayedKey(Note, Down);
    }
    void RepaintChannelLamp(int32_t Channel) override
    {
        if (StepSeqForm)
            StepSeqForm->RepaintChannelLamp(Channel);
    }
    void SetStepLEDs(int32_t Step) override
    {
        if (!StepSeqForm)
            return;
        // Stored before the update, because UpdateLeds takes no step argument.
        StepSeqForm->Layout.PlayStep = Step;
        StepSeqForm->UpdateLeds();
    }
    void RepaintRackPositions(int32_t Tick) override
    {
        // Without any grid rows there is no play line to repaint.
        if (StepSeqForm && EngineObjects && !StepSeqForm->Layout.PRGridList.empty())
            InvalidatePlayPosLeds(StepSeqForm->Layout, EngineObjects->Rack(), Tick);
    }
    // The editors and the playlist are not built; the slider follows unless the user holds it.
    void ShowPlayPosition(int32_t Tick) override
    {
        if (!EngineObjects)
            return;
        if (auto* Main = dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm));
            Main && GetCaptureControl() != Main->SongPosSlider)
            EngineObjects->Transport().Links().PutSongPosSlider(Tick);
        // Runs even while the user drags the slider, so the time display keeps up.
        EngineObjects->Song().UpdateTimeDisplayValues();
    }
    void NotifyControllersStateChanged() override
    {
        if (EngineObjects)
            EngineObjects->MIDIDevices().Controllers().NotifyControllersStateChanged();
    }
    void UpdateControllerLiveMode() override
    {
        if (EngineObjects)
            EngineObjects->MIDIDevices().Controllers().UpdateControllerLiveMode(1, 199);
    }
    void IdleControllerDevices() override
    {
        if (EngineObjects)
            EngineObjects->MIDIDevices().Controllers().IdleControllerDevices();
    }
    void UpdateControllerMeters() override
    {
        if (EngineObjects)
            EngineObjects->MIDIDevices().Controllers().UpdateControllerMeters();
    }
    void UpdateControllerBeat(int32_t Code) override
    {
        if (EngineObjects)
            EngineObjects->MIDIDevices().Controllers().UpdateControllerBeat(Code);
    }

private:
    static void RefreshMixerWindow()
    {
        if (EngineObjects)
            EngineObjects->Mixer().Links.RefreshMixerControls();
    }
};

// Defined before the pointer that starts out at it. It holds no data, so the one object can serve
// every caller.
TTransportRefreshLinks EngineLinks;
TGUIRefreshLinks* InstalledLinks = &EngineLinks;

} // namespace

TGUIRefreshLinks& GUIRefreshLinks() { return *InstalledLinks; }

// The caller keeps ownership, so Links must stay alive while it is installed. A TGUIRefresh holds
// the reference it was built with; installing other links later does not redirect it, so install
// them before the main window makes its refresh.
void InstallGUIRefreshLinks(TGUIRefreshLinks* Links) { InstalledLinks = Links ? Links : &EngineLinks; }
