/*
 * Owns the MIDI device lists and connects them to the settings, transport, windows and log. The
 * constructor installs the object as the program's MIDI and controller links, StartDevices then
 * fills the lists and opens the devices, and the destructor undoes both. The song, the dialogs and
 * the mappings are joined later by pointer, and calls that need one do nothing until it is set.
 * The output switches live in the settings, while the input switch and the sync state are members.
 */
#include "engine/app/EngineMIDIDevices.h"

#include "Units/base/MessageBoxHook.h"
#include "Units/base/WindowTools.h"
#include "engine/app/AppReady.h"
#include "engine/app/AppSettings.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineGenericLinkWindow.h"
#include "engine/app/EngineGenericMappings.h"
#include "engine/app/EngineLinkDialog.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineShutdown.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/MIDIInputHandler.h"
#include "engine/app/Transport.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixRoutine.h"
#include "platform/midi/MIDIPorts.h"
#include "platform/vcl/Forms.h"
#include "platform/win/CodePage.h"
#include "platform/win/WindowTree.h"

TEngineMIDIDevices::TEngineMIDIDevices(TRWLockRecord& OutLock, TMIDIOutList& OutPorts) : FLists(OutLock, OutPorts)
{
    InstallMIDIEngineLinks(this);
    InstallControllerLinkLinks(this);
}

TEngineMIDIDevices::~TEngineMIDIDevices()
{
    // Device change messages end first, so none arrives while the lists are taken down. The links
    // go last and stay installed while the devices close.
    SetMIDIDeviceChangeWindow(nullptr);
    FLists.DeInitMIDIDevices();
    InstallControllerLinkLinks(nullptr);
    InstallMIDIEngineLinks(nullptr);
}

void TEngineMIDIDevices::StartDevices(bool Sync, bool Input)
{
    // The lists must be filled before devices are opened from them.
    FLists.EnumerateMIDIDevices();
    FSynced = Sync ? 1 : 0;
    // The switches are passed their present values; the call is made because it also opens the
    // outputs.
    SetUseWAVMIDI(AudioOutputEnabled(), MIDIOutputEnabled());
    // Set before the inputs are opened, since their opening follows this switch.
    FMIDIInput = Input;
    FLists.OpenMIDIInputs(-1);
    SetMIDIDeviceChangeWindow(MainFormHandle());
}

void TEngineMIDIDevices::LoadGenericMappings()
{
    if (GenericMappings)
        GenericMappings->LoadGenericMappings(false);
}

// Without settings MIDI output counts as off, while audio output below counts as on.
bool TEngineMIDIDevices::MIDIOutputEnabled() { return AppSettings && AppSettings->UseMIDI != 0; }

bool TEngineMIDIDevices::AudioOutputEnabled() { return !AppSettings || AppSettings->UseWAV != 0; }

// The switches' engine part: the outputs follow the MIDI switch.
void TEngineMIDIDevices::SetUseWAVMIDI(bool Audio, bool MIDI)
{
    // Without settings the switches are not kept, but the outputs are still opened again.
    if (AppSettings) {
        AppSettings->UseWAV = Audio ? 1 : 0;
        AppSettings->UseMIDI = MIDI ? 1 : 0;
    }
    FLists.OpenMIDIOutputs(-1);
}

// A stopped transport is left alone: its stop command is also the panic, which the start-up
// and a rescan must not fire.
void TEngineMIDIDevices::StopTransport()
{
    if (!EngineObjects)
        return;
    TTransport& T = EngineObjects->Transport();
    // The song can be stopped while the transport still waits for input, and that wait has to be
    // ended too.
    if (EngineObjects->Song().PlayState != PlayState_Stopped || T.WaitForInputActive)
        T.SetTransportPlaying(Transport_Stop, 0);
}

bool TEngineMIDIDevices::PluginMode() { return ::PluginMode; }

std::string TEngineMIDIDevices::HostMIDIPortName()
{
    // The host and its port name can each be null, and a std::string must not be built from a null
    // pointer.
    return EngineHost && EngineHost->MIDIPortName ? EngineHost->MIDIPortName : "";
}

TQuickRegIniFile* TEngineMIDIDevices::Settings() { return AppSettingsFile; }

std::u16string TEngineMIDIDevices::DevicesSection() { return ::DevicesSection; }

bool TEngineMIDIDevices::SettingsWindowVisible()
{
    const TCustomForm* Form = AppForm(TAppForm::MIDI);
    return Form && Form->Visible();
}

bool TEngineMIDIDevices::MainWindowVisible()
{
    // The handle is null while there is no main window, which counts as not visible.
    return MainFormHandle() && IsWindowVisible(MainFormHandle());
}

void TEngineMIDIDevices::ShowMsgBox(const std::string& Text, int32_t Flags)
{
    HintMessageBox(AnsiToUnicode(Text), uint32_t(Flags));
}

void TEngineMIDIDevices::BusyCursor(bool On)
{
    if (On)
        BeginBusyCursor();
    else
        EndBusyCursor();
}

void TEngineMIDIDevices::DebugLog(const std::string& Line)
{
    if (EngineObjects)
        EngineObjects->Posts().AppendDebugLogLine(Line);
}

void TEngineMIDIDevices::ShowHint(const std::string& Text)
{
    if (EngineObjects)
        EngineObjects->Posts().ShowHintMsg(AnsiToUnicode(Text));
}

void TEngineMIDIDevices::ShowRemoteControlForm(const std::vector<int32_t>& EventIDs)
{
    if (FLinkDialog)
        FLinkDialog->ShowRemoteControlForm(EventIDs);
}

void TEngineMIDIDevices::ShowLinkForm(int32_t EventID) { ShowRemoteControlForm({EventID}); }

void TEngineMIDIDevices::ShowGenericLinkFormMulti(const std::vector<int32_t>& EventIDs)
{
    if (GenericLinkWindow)
        GenericLinkWindow->ShowGenericLinkFormMulti(EventIDs);
}

void TEngineMIDIDevices::ShowGenericLinkForm(int32_t EventID) { ShowGenericLinkFormMulti({EventID}); }

bool TEngineMIDIDevices::ProgramReady() { return IsAppReady(); }

bool TEngineMIDIDevices::ShuttingDown() { return ::ShuttingDown; }

void TEngineMIDIDevices::SaveAndFreeMIDIDevices()
{
    // As in the destructor, change messages end before the lists are freed.
    SetMIDIDeviceChangeWindow(nullptr);
    FLists.SaveAndFreeMIDIDevices();
}

void TEngineMIDIDevices::MIDIInMIDIInput(TMIDIInput& Sender)
{
    // The handler needs the song to set its MIDI event time, so without one the input is not
    // drained here.
    if (FSong)
        DrainMIDIInput(Sender, *FSong);
}

void TEngineMIDIDevices::MIDIInMIDIOverflow(TMIDIInput&) { ShowHint("^hMIDI input overflow detected"); }
