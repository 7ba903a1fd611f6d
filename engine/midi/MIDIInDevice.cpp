/*
 * Opens and closes an input's system port, pairs the device with its output and passes refresh
 * requests on to a thread when one runs. CreateDestroyDevice picks between CreateDevice and
 * DestroyDevice from the device's own switch and the global one; both leave DeviceOpen telling
 * whether MIDIIn exists. The link is kept on both sides, so the destructor has to take it back
 * from the output.
 */
#include "engine/midi/MIDIInDevice.h"

#include "engine/midi/MIDIEngineLinks.h"
#include "engine/midi/MIDIInput.h"
#include "engine/midi/MIDIOutDevice.h"
#include "engine/midi/RefreshThread.h"
#include "platform/vcl/SysUtils.h"

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool OutNameStarts(const std::string& Text, const char* Start) { return Text.rfind(Start, 0) == 0; }
bool OutNameHas(const std::string& Text, const char* Part) { return Text.find(Part) != std::string::npos; }

constexpr int32_t MsgBoxError = 16;

} // namespace

TMIDIInDevice::TMIDIInDevice()
{
    SetCtrlType(0);
    RepeatMsg.Status = 255;
}

TMIDIInDevice::~TMIDIInDevice()
{
    // The thread calls DoFullRefresh on this object, so it is stopped before the link and the port
    // go.
    StopRefreshThread();
    // The output must not call a script that is gone.
    if (FLinkedDevice && FLinkedDevice->LinkedDevice() == this)
        FLinkedDevice->SetLinkedDevice(nullptr);
    TMIDIInDevice::DestroyDevice();
}

void TMIDIInDevice::ScriptOutMsg(uint32_t Msg)
{
    if (FLinkedDevice)
        FLinkedDevice->MIDIOutMsg(Msg);
}

void TMIDIInDevice::WantMeters() { MIDIEngineLinks().WantMeters(); }

void TMIDIInDevice::StartDevice()
{
    if (MIDIIn)
        MIDIIn->Start();
}

void TMIDIInDevice::StopDevice()
{
    if (MIDIIn)
        MIDIIn->Stop();
}

void TMIDIInDevice::CreateDevice()
{
    TMIDIEngineLinks& Links = MIDIEngineLinks();
    if (!MIDIIn) {
        try {
            MIDIIn = std::make_unique<TMIDIInput>();
            // The handlers keep the links current at this moment: links installed later do not
            // reach a port already made, and these must outlive it.
            MIDIIn->OnMIDIInput = [&Links](TMIDIInput& Sender) { Links.MIDIInMIDIInput(Sender); };
            MIDIIn->OnMIDIOverflow = [&Links](TMIDIInput& Sender) { Links.MIDIInMIDIOverflow(Sender); };
            MIDIIn->SetDeviceID(DeviceIndex);
            if (MIDIIn->Open() != 0) {
                // Copied first, because DestroyDevice frees the object that holds the text.
                const std::string Error = MIDIIn->ErrorString;
                DestroyDevice();
                if (!Links.PluginMode() && !Links.SettingsWindowVisible())
                    Links.ShowSettingsSheet(0);
                if (Links.MainWindowVisible())
                    Links.ShowMsgBox("Error|" + Error, MsgBoxError);
            }
        } catch (...) {
            // SetDeviceID throws for an index the system does not have; the device then stays
            // closed and no message is shown.
            DestroyDevice();
        }
    }
    if (MIDIIn)
        MIDIIn->Tag = this;
    DeviceOpen = MIDIIn != nullptr;
}

void TMIDIInDevice::DestroyDevice()
{
    std::unique_ptr<TMIDIInput> In = std::move(MIDIIn);
    try {
        In.reset();
    } catch (...) {
    }
    DeviceOpen = false;
}

void TMIDIInDevice::Init()
{
    RPN_Type = -1;
    if (FLinkedDevice)
        FLinkedDevice->ClearCache();
}

void TMIDIInDevice::DeInit()
{
    StopRefreshThread();
}

void TMIDIInDevice::CreateDestroyDevice()
{
    if (Enabled && MIDIEngineLinks().MIDIInputEnabled())
        CreateDevice();
    else
        DestroyDevice();
}

bool TMIDIInDevice::IsMatchingOutputDevice(const std::string& SetName) const
{
    const std::string Out = UpperCase(SetName);
    switch (FCtrlType) {
    case 36:
        return OutNameStarts(Out, "MIDIOUT2 (PANORAMA");
    case 50:
        return OutNameHas(Out, "LAUNCHKEY") && OutNameHas(Out, "MIDI");
    case 51:
        return OutNameStarts(Out, "IMPACT");
    case 53:
        return OutNameStarts(Out, "MIDIOUT2 (LAUNCHPAD PRO");
    case 56:
        // "Launchkey MK2 MIDI" fits this type and type 50 alike, "Launchkey MIDI" only type 50.
        return OutNameHas(Out, "LAUNCHKEY MK2") && OutNameHas(Out, "MIDI");
    default:
        return Out == UpperCase(Name);
    }
}

void TMIDIInDevice::StartRefreshThread()
{
    if (!RefreshThread)
        RefreshThread = std::make_unique<TRefreshThread>(*this);
}

void TMIDIInDevice::StopRefreshThread()
{
    RefreshThread.reset();
}

void TMIDIInDevice::RequestRefresh()
{
    if (RefreshThread)
        RefreshThread->Signal();
    else
        DoFullRefresh();
}

void TMIDIInDevice::SetLinkedDevice(TMIDIOutDevice* Value)
{
    FLinkedDevice = Value;
    if (Value)
        Value->SetLinkedDevice(this);
}
