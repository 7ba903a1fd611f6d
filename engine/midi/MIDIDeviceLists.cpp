/*
 * Keeps the lists of MIDI input and output ports: it enumerates them, opens and closes them, pairs
 * them by port number, and saves their settings by name. The device vectors own the objects;
 * InitializedMIDIDevices, MIDIOutPorts and MIDIClockOutputs hold plain pointers into them and are
 * swapped under the output lock. So DeInitMIDIDevices has to empty these three before a device is
 * replaced or freed, and LinkMIDIDevices fills them again. A rescan saves and frees everything,
 * enumerates anew and reopens the inputs.
 */
#include "engine/midi/MIDIDeviceLists.h"

#include "Units/base/QuickRegIniFile.h"
#include "Units/base/VistaUtil.h"
#include "engine/midi/MIDIControllerTypes.h"
#include "engine/midi/MIDIEngineLinks.h"
#include "engine/midi/MIDIFormDeviceControls.h"
#include "engine/midi/MIDIOutput.h"
#include "platform/midi/MIDIPorts.h"
#include "platform/win/CodePage.h"
#include "platform/win/Registry.h"

namespace {

constexpr int32_t ErrorBox = 16;
// The host row's port number unless the settings hold another.
constexpr int32_t HostRowPort = 10;
constexpr int32_t LargestDefaultPort = 255;

// A port that cannot be queried keeps its row under a substitute name, so the rows still line up
// with the system's indices.
std::string ListedPortName(MMRESULT Result, const TMIDIPortCaps& Caps)
{
    return Result == MMSYSERR_NOERROR ? UnicodeToAnsi(Caps.Name) : "Failed accessing device";
}

std::string InputPortName(uint32_t Index)
{
    TMIDIPortCaps Caps;
    const MMRESULT Result = MIDIInCaps(Index, Caps);
    return ListedPortName(Result, Caps);
}

// Row 0 is the mapper (system output -1).
std::string OutputPortName(int32_t Row, uint16_t* Technology = nullptr)
{
    TMIDIPortCaps Caps;
    const MMRESULT Result = MIDIOutCaps(Row - 1, Caps);
    if (Technology)
        *Technology = Caps.Technology;
    return ListedPortName(Result, Caps);
}

// Settings are found by port name and not by index, so they follow a device when the system's
// order changes. Ports of one kind with equal names share a section.
std::u16string DeviceSection(const char16_t* Kind, const TMIDIDevice& Device)
{
    return MIDIEngineLinks().DevicesSection() + Kind + AnsiToUnicode(Device.Name);
}

const char16_t* const InputKind = u"\\MIDI input\\";
const char16_t* const OutputKind = u"\\MIDI output\\";

// Remote-control clients are not the system's ports.
bool IsRemoteClient(const TMIDIInDevice& Device) { return Device.DeviceType == MDT_QVRemote; }

// Inputs must be numbered in list order, each after the settings of those before it were read. Two
// units of type 16 get 100 and 101; if the first has 7 stored, the second starts from 8. The last
// earlier unit of the type decides.
void NumberInput(const std::vector<std::unique_ptr<TMIDIInDevice>>& Inputs, size_t J)
{
    TMIDIInDevice& D = *Inputs[J];
    D.PortNum = GetDefaultCtrlPort(D.CtrlType());
    if (D.PortNum == -1 || D.CtrlType() == 0)
        return;
    // Several units of one controller get consecutive ports.
    for (size_t K = 0; K < J; ++K)
        if (Inputs[K]->CtrlType() == D.CtrlType())
            D.PortNum = Inputs[K]->PortNum + 1;
}

void ReadInputSettings(TMIDIInDevice& D)
{
    TQuickRegIniFile* Ini = MIDIEngineLinks().Settings();
    if (!Ini)
        return;
    const std::u16string Section = DeviceSection(InputKind, D);
    // The fallback port below was worked out from the detected type, before a stored type replaces
    // it here.
    if (D.CtrlType() >= 0)
        D.SetCtrlType(Ini->ReadInteger(Section, u"Type", D.CtrlType()));
    // Counting up for several units can pass 255, so the fallback is capped there; a stored number
    // is taken as it is.
    D.PortNum = Ini->ReadInteger(Section, u"Port", D.PortNum >= 256 ? LargestDefaultPort : D.PortNum);
    D.Enabled = Ini->ReadBool(Section, u"Enabled", D.Enabled);
}

// The port number the caller has already set is the fallback, so it has to be filled in before
// this call.
void ReadOutputSettings(TMIDIOutDevice& O)
{
    TQuickRegIniFile* Ini = MIDIEngineLinks().Settings();
    if (!Ini)
        return;
    const std::u16string Section = DeviceSection(OutputKind, O);
    O.PortNum = Ini->ReadInteger(Section, u"Port", O.PortNum);
    O.Sync = Ini->ReadBool(Section, u"Sync", O.Sync);
}

} // namespace

TMIDIDeviceLists::TMIDIDeviceLists(TRWLockRecord& OutLock, TMIDIOutList& OutPorts)
    : MIDIOutPorts(OutPorts), FOutLock(OutLock)
{
}

// The output list belongs to someone else and can outlive this object, so its pointers are removed
// before the devices are destroyed.
TMIDIDeviceLists::~TMIDIDeviceLists()
{
    DeInitMIDIDevices();
}

// The enumeration appends the host's row last, so when this is true MIDIOutDevices.back() is that
// row.
bool TMIDIDeviceLists::HasHostRow() const
{
    return MIDIEngineLinks().PluginMode() && !MIDIOutDevices.empty();
}

// Appends to both device lists, so they have to be empty beforehand, as SaveAndFreeMIDIDevices
// leaves them. Inputs come first because an output takes its port number from a matching input. No
// port is opened here.
void TMIDIDeviceLists::EnumerateMIDIDevices()
{
    TMIDIEngineLinks& Links = MIDIEngineLinks();
    const TMIDIBusyCursor Busy;
    if (!HostMIDIInDevice)
        HostMIDIInDevice = std::make_unique<TMIDIInDevice_Plugin>();
    TMIDIFormDeviceControls* Form = Links.MIDIForm();

    const uint32_t InCount = MIDIInCount();
    for (uint32_t I = 0; I < InCount; ++I) {
        auto D = std::make_unique<TMIDIInDevice>();
        D->DeviceIndex = int32_t(I);
        D->Name = InputPortName(I);
        D->SetCtrlType(DetectCtrlType(D->Name));
        MIDIInDevices.push_back(std::move(D));
    }
    if (Form)
        Form->MIDIInList.assign(MIDIInDevices.size(), {});
    for (size_t J = 0; J < MIDIInDevices.size(); ++J) {
        NumberInput(MIDIInDevices, J);
        ReadInputSettings(*MIDIInDevices[J]);
        if (Form)
            Form->MIDIInList[J] = {MIDIInDevices[J]->Name};
    }
    Links.UpdateMIDIInPane();

    // One row more than the system's count, for the mapper: three ports make four rows, or five in
    // plugin mode.
    const int32_t SystemRows = int32_t(MIDIOutCount()) + 1;
    const size_t Rows = size_t(SystemRows) + (Links.PluginMode() ? 1 : 0);
    if (Form)
        Form->MIDIOutList.assign(Rows, {});
    for (size_t R = 0; R < Rows; ++R) {
        auto O = std::make_unique<TMIDIOutDevice>();
        std::string Technology;
        if (int32_t(R) < SystemRows) {
            uint16_t Code = 0;
            O->Name = OutputPortName(int32_t(R), &Code);
            Technology = OutPortTechName(Code);
            // The first matching input wins. Its stored port has been read by now, so an output
            // without a setting of its own follows the number chosen for the input.
            for (const auto& In : MIDIInDevices)
                if (In->IsMatchingOutputDevice(O->Name)) {
                    O->PortNum = In->PortNum;
                    break;
                }
        } else {
            O->PortNum = HostRowPort;
            O->Name = Links.HostMIDIPortName();
            O->DeviceType = MDT_Internal;
            Technology = "Internal";
        }
        ReadOutputSettings(*O);
        if (Form)
            Form->MIDIOutList[R] = {O->Name, Technology};
        MIDIOutDevices.push_back(std::move(O));
    }
    Links.UpdateMIDIOutPane();
}

// Index is the row whose values are taken from the form's controls; -1 takes none. The devices are
// all stopped first and started only after they have been replaced, opened and linked.
void TMIDIDeviceLists::OpenMIDIInputs(int32_t Index)
{
    TMIDIEngineLinks& Links = MIDIEngineLinks();
    Links.DebugLog("Opening MIDI input devices");
    const TMIDIBusyCursor Busy;
    for (const auto& D : MIDIInDevices)
        D->StopDevice();
    // ChangeDeviceClass below may free a device, so the lists of plain pointers must be empty
    // before the loop.
    DeInitMIDIDevices();
    TMIDIFormDeviceControls* Form = Links.MIDIForm();
    for (size_t J = 0; J < MIDIInDevices.size(); ++J) {
        std::unique_ptr<TMIDIInDevice>& D = MIDIInDevices[J];
        if (Form && int32_t(J) == Index) {
            D->PortNum = Form->InPortSel;
            D->Enabled = Form->MIDIInEnableBox;
            // Type -2, the remote controller, is left out: the selection cannot change it.
            if (Form->MIDIInCtrlSelectVisible && D->CtrlType() >= -1)
                D->SetCtrlType(Form->MIDIInCtrlSelect);
        }
        // D refers to the list's own slot, so the lines after this one work on the object that may
        // have replaced the old one.
        D = ChangeDeviceClass(std::move(D));
        D->CreateDestroyDevice();
    }
    LinkMIDIDevices();
    for (const auto& D : MIDIInDevices)
        D->StartDevice();
    Links.LoadGenericMappings();
}

// Brings each output to the state its settings ask for: closes it, opens it, or leaves an open one
// as it is. The transport is stopped and the shared lists are emptied first, so that no output is
// closed while it is still listed. Index works as in OpenMIDIInputs, but the host's row takes no
// values from the form.
void TMIDIDeviceLists::OpenMIDIOutputs(int32_t Index)
{
    TMIDIEngineLinks& Links = MIDIEngineLinks();
    Links.StopTransport();
    Links.DebugLog("Opening MIDI output devices");
    DeInitMIDIDevices();
    const TMIDIBusyCursor Busy;
    size_t SystemRows = MIDIOutDevices.size();
    if (HasHostRow()) {
        // The host's row is never a system port.
        TMIDIOutDevice& Host = *MIDIOutDevices.back();
        // The host's row has no system port to open; a port number of 0 or more is enough to make
        // it count as open.
        HostMIDIPort = Host.PortNum;
        Host.DeviceOpen = Host.PortNum >= 0;
        --SystemRows;
    }
    TMIDIFormDeviceControls* Form = Links.MIDIForm();
    for (size_t I = 0; I < SystemRows; ++I) {
        TMIDIOutDevice& O = *MIDIOutDevices[I];
        if (Form && int32_t(I) == Index) {
            O.PortNum = Form->OutPortSel;
            O.Sync = Form->MasterSyncBox;
        }
        // A sync output is needed even with MIDI output switched off or no port number: with
        // PortNum -1, Sync set and sync type 1 it is still opened.
        const bool Clock = Links.SyncType() == 1 && O.Sync;
        if ((!Links.MIDIOutputEnabled() || O.PortNum < 0) && !Clock) {
            O.DestroyMIDI();
        } else if (!O.MIDIOut) {
            try {
                auto Out = std::make_unique<TMidiOutput>();
                // Undoes the mapper's extra row: row 0 is device -1, row 1 is device 0.
                Out->SetDeviceID(int32_t(I) - 1);
                // On failure Out is freed at the end of the block and the row stays closed, while
                // the loop goes on with the next output.
                if (Out->Open() != 0) {
                    if (!Links.PluginMode() && !Links.SettingsWindowVisible())
                        Links.ShowSettingsSheet(0);
                    if (Links.MainWindowVisible())
                        Links.ShowMsgBox("Error from MIDI driver|" + Out->ErrorString, ErrorBox);
                } else {
                    O.MIDIOut = std::move(Out);
                    O.Handle = int32_t(I) - 1;
                }
            } catch (...) {
                O.DestroyMIDI();
            }
        }
        // Taken from the pointer, so it holds for an output just closed, just opened, left open or
        // failed.
        O.DeviceOpen = O.MIDIOut != nullptr;
    }
    LinkMIDIDevices();
}

// Rebuilds the pairing and the three shared lists from the devices' present state. It has to run
// after every change of an open state, port number or sync setting.
void TMIDIDeviceLists::LinkMIDIDevices()
{
    for (const auto& In : MIDIInDevices)
        In->SetLinkedDevice(nullptr);
    for (const auto& Out : MIDIOutDevices)
        Out->SetLinkedDevice(nullptr);
    // Each output gets the first free input of its number.
    for (const auto& Out : MIDIOutDevices) {
        // Relies on the enum's order: internal and remote devices come before MDT_MIDI and
        // MDT_OSC.
        if (!Out->DeviceOpen || Out->PortNum < 0 || Out->DeviceType <= MDT_QVRemote)
            continue;
        // An input that already has a partner is skipped: two outputs on port 5 take two inputs on
        // port 5 in list order, and a third output stays unpaired.
        for (const auto& In : MIDIInDevices)
            if (In->DeviceOpen && In->PortNum == Out->PortNum && In->DeviceType > MDT_QVRemote && !In->LinkedDevice()) {
                In->SetLinkedDevice(Out.get());
                break;
            }
    }

    TMIDIEngineLinks& Links = MIDIEngineLinks();
    std::vector<TMIDIInDevice*> Active;
    TMIDIOutList Ports, Clocks;
    // Remote clients need no output to become active; the other inputs do so only through a paired
    // output, and only while MIDI output is enabled.
    for (const auto& In : MIDIInDevices)
        if (In->DeviceOpen && IsRemoteClient(*In))
            Active.push_back(In.get());
    for (const auto& Out : MIDIOutDevices) {
        if (!Out->DeviceOpen || Out->DeviceType <= MDT_QVRemote)
            continue;
        if (Links.MIDIOutputEnabled()) {
            Ports.push_back(Out.get());
            if (Out->LinkedDevice())
                Active.push_back(Out->LinkedDevice());
        }
        // Independent of the branch above, so an output can be in both lists or, with MIDI output
        // off, in the clock list alone.
        if (Links.SyncType() == 1 && Out->Sync)
            Clocks.push_back(Out.get());
    }
    // The lists are built beforehand, so the write lock covers only three swaps. The old contents
    // are freed after it, when the locals go.
    LockBeginWrite(FOutLock);
    InitializedMIDIDevices.swap(Active);
    MIDIOutPorts.swap(Ports);
    MIDIClockOutputs.swap(Clocks);
    LockEndWrite(FOutLock);
    // Runs outside the lock, with the new lists already in place.
    for (TMIDIInDevice* D : InitializedMIDIDevices)
        D->Init();
    Links.RepaintMIDIGrids();
}

// Calls DeInit while the outputs are still listed, and only then empties the lists. A second call
// in a row finds no device left to call.
void TMIDIDeviceLists::DeInitMIDIDevices()
{
    for (TMIDIInDevice* D : InitializedMIDIDevices)
        D->DeInit();
    std::vector<TMIDIInDevice*> Active;
    TMIDIOutList Ports, Clocks;
    LockBeginWrite(FOutLock);
    InitializedMIDIDevices.swap(Active);
    MIDIOutPorts.swap(Ports);
    MIDIClockOutputs.swap(Clocks);
    LockEndWrite(FOutLock);
    MIDIEngineLinks().ClearWantMeters();
}

// Without a settings file nothing is written, but the devices are freed all the same.
void TMIDIDeviceLists::SaveAndFreeMIDIDevices()
{
    DeInitMIDIDevices();
    if (TQuickRegIniFile* Ini = MIDIEngineLinks().Settings()) {
        const TRegistryWriteBatch Batch;
        for (const auto& In : MIDIInDevices) {
            const std::u16string Section = DeviceSection(InputKind, *In);
            Ini->WriteInteger(Section, u"Port", In->PortNum);
            Ini->WriteInteger(Section, u"Type", In->CtrlType());
            Ini->WriteBool(Section, u"Enabled", In->Enabled);
        }
        for (const auto& Out : MIDIOutDevices) {
            const std::u16string Section = DeviceSection(OutputKind, *Out);
            Ini->WriteInteger(Section, u"Port", Out->PortNum);
            Ini->WriteBool(Section, u"Sync", Out->Sync);
        }
    }
    MIDIInDevices.clear();
    MIDIOutDevices.clear();
}

void TMIDIDeviceLists::RescanMIDIDevices()
{
    TMIDIEngineLinks& Links = MIDIEngineLinks();
    const TMIDIBusyCursor Busy;
    try {
        // Both states are read before they are switched off, to be restored once the new lists
        // exist.
        const bool MIDIOutput = Links.MIDIOutputEnabled();
        const bool MIDIInput = Links.MIDIInputEnabled();
        Links.SetMIDIInputEnabled(false);
        Links.SetUseWAVMIDI(Links.AudioOutputEnabled(), false);
        Links.SetSynced(0);
        OpenMIDIInputs(-1);
        // Saving comes before enumerating, which reads the ports, types and switches back by name,
        // so that changes made since the last save survive the rescan.
        SaveAndFreeMIDIDevices();
        EnumerateMIDIDevices();
        Links.SetMIDIInputEnabled(MIDIInput);
        Links.SetUseWAVMIDI(Links.AudioOutputEnabled(), MIDIOutput);
        OpenMIDIInputs(-1);
        if (TMIDIFormDeviceControls* Form = Links.MIDIForm())
            Form->MIDIInListRow = Form->MIDIOutListRow = 0;
        Links.UpdateMIDIInPane();
        Links.UpdateMIDIOutPane();
    } catch (...) {
        Links.ShowMsgBox("Error|An error occurred while rescanning MIDI devices.", ErrorBox);
    }
}

// Compares the lists with the system row by row and rescans on the first difference. Order counts:
// two ports that changed places are a change too.
void TMIDIDeviceLists::CheckMIDIDeviceChanges()
{
    TMIDIEngineLinks& Links = MIDIEngineLinks();
    const TMIDIBusyCursor Busy;
    try {
        const uint32_t InCount = MIDIInCount();
        size_t Listed = 0;
        // Remote clients are in the input list but not in the system's count.
        for (const auto& In : MIDIInDevices)
            Listed += IsRemoteClient(*In) ? 0 : 1;
        // Equal counts also mean that the list has at least InCount entries, which keeps the index
        // in the loop below within it.
        bool Changed = Listed != InCount;
        for (uint32_t I = 0; I < InCount && !Changed; ++I)
            Changed = MIDIInDevices[I]->DeviceType != MDT_MIDI || MIDIInDevices[I]->Name != InputPortName(I);
        if (!Changed) {
            const size_t SystemRows = size_t(MIDIOutCount()) + 1;
            // With a different size the loop below does not run, so it cannot read past the
            // shorter list.
            Changed = MIDIOutDevices.size() != SystemRows + (Links.PluginMode() ? 1 : 0);
            for (size_t R = 0; R < SystemRows && !Changed; ++R)
                Changed = MIDIOutDevices[R]->DeviceType != MDT_MIDI || MIDIOutDevices[R]->Name != OutputPortName(int32_t(R));
        }
        if (Changed) {
            Links.ShowHint("MIDI devices have changed... refreshing...");
            RescanMIDIDevices();
        }
    } catch (...) {
        Links.ShowMsgBox("Error|An error occurred while checking if MIDI devices have changed.", ErrorBox);
    }
}
