/*
 * Turns a system port name into a controller type number, and a type number into a default port or
 * the class of its input device. The numbers index the port table here and the name table in
 * MIDIDevice.cpp, both running from FirstCtrlType to LastCtrlType, so the two must stay in step.
 * The device lists detect the type while enumerating; when they open the inputs they pass each
 * device through ChangeDeviceClass, which hands the fields and the port to a new object if the
 * class differs.
 */
#include "engine/midi/MIDIControllerTypes.h"

#include <array>

#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIInput.h"
#include "engine/midi/MIDIOutDevice.h"
#include "platform/vcl/SysUtils.h"

namespace {

bool NameStarts(const std::string& Name, const char* Start) { return Name.rfind(Start, 0) == 0; }
bool NameHas(const std::string& Name, const char* Part) { return Name.find(Part) != std::string::npos; }

// Indexed by type minus FirstCtrlType, so type 16 is entry 18 and gives port 100. The array's size
// follows LastCtrlType: a new type without a value here would read as port 0, not -1.
constexpr std::array<int16_t, LastCtrlType - FirstCtrlType + 1> DefaultPorts = {
    250, -1, -1,                                            // -2..0
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,                 // 1..10
    105, -1, -1, -1, -1, 100, 110, -1, -1, -1,              // 11..20
    -1, -1, -1, -1, -1, 115, 120, 120, 125, 130,            // 21..30
    130, 135, 140, 145, 150, 160, 155, 115, 165, 170,       // 31..40
    175, 180, 185, 190, 195, 171, 200, -1, 205, 170,        // 41..50
    155, 210, 195, 215, 220, 225,                           // 51..56
};

// Gives each class a plain function with the signature of TMIDIInDeviceClass::Make.
template <typename TClass> std::unique_ptr<TMIDIInDevice> MakeDevice() { return std::make_unique<TClass>(); }

const TMIDIInDeviceClass PlainInputClass{typeid(TMIDIInDevice), MakeDevice<TMIDIInDevice>};

} // namespace

int32_t DetectCtrlType(const std::string& PortName)
{
    const std::string N = UpperCase(PortName);
    int32_t T = 0;
    if (NameStarts(N, "1:EDIROL PCR 1"))
        T = 3;
    if (NameHas(N, "MICROKONTROL"))
        T = 7;
    if (NameHas(N, "PADKONTROL") && NameHas(N, "PORT A"))
        T = 32;
    if (NameHas(N, "KONTROL49"))
        T = 8;
    if (NameStarts(N, "UF MIDI IN"))
        T = 10;
    if (NameStarts(N, "TRANZPORT"))
        T = 11;
    if (NameStarts(N, "ALPHATRACK"))
        T = 16;
    if (NameStarts(N, "REMOTE SL"))
        T = 12;
    if (NameHas(N, "BCF2000"))
        T = 15;
    if (NameStarts(N, "HERCULES DJ CONSOLE MIDI"))
        T = 4;
    if (NameStarts(N, "HERCULES DJ CONSOLE MK2"))
        T = 5;
    if (NameStarts(N, "NANOKEY"))
        T = 18;
    if (NameStarts(N, "NANOPAD"))
        T = 19;
    // The longer name goes first, because a NANOKONTROL2 port also starts with NANOKONTROL.
    if (NameStarts(N, "NANOKONTROL2"))
        T = 34;
    else if (NameStarts(N, "NANOKONTROL"))
        T = 20;
    if (NameHas(N, "A-PRO "))
        T = 22;
    if (NameStarts(N, "OXYGEN 25"))
        T = 23;
    else if (NameStarts(N, "OXYGEN "))
        T = 24;
    if (NameStarts(N, "KONTROLUX"))
        T = 25;
    // The bare name is the last resort, since the other models contain it too. A Launchpad Pro
    // port without MIDIIN2 in its name leaves T as it was, normally 0, so only that one port of
    // the unit gets the Pro type.
    if (NameHas(N, "LAUNCHPAD")) {
        if (NameHas(N, "LAUNCHPAD PRO")) {
            if (NameHas(N, "MIDIIN2"))
                T = 53;
        } else if (NameHas(N, "LAUNCHPAD S")) {
            T = 38;
        } else if (NameHas(N, "LAUNCHPAD MK2")) {
            T = 54;
        } else {
            T = 26;
        }
    }
    // MIDI in the port name separates the performance port from the keyboard port: "MIDIIN2
    // (Launchkey MK2 49)" gives 56, while the same unit's name without MIDI gives 55.
    if (NameHas(N, "LAUNCHKEY")) {
        if (NameHas(N, "LAUNCHKEY MK2"))
            T = NameHas(N, "MIDI") ? 56 : 55;
        else
            T = NameHas(N, "MIDI") ? 50 : 39;
    }
    if (NameHas(N, "LAUNCH CONTROL XL"))
        T = 49;
    else if (NameHas(N, "LAUNCH CONTROL"))
        T = 43;
    if (NameHas(N, "AKAI APC20"))
        T = 27;
    if (NameHas(N, "AKAI APC40"))
        T = 28;
    if (NameStarts(N, "BLOCK"))
        T = 29;
    if (NameStarts(N, "OHMRGB"))
        T = 40;
    if (NameStarts(N, "CNTRL_R"))
        T = 46;
    if (NameStarts(N, "TWEAKER"))
        T = 45;
    if (NameStarts(N, "CMD LC-1"))
        T = 41;
    if (NameStarts(N, "CMD DC-1"))
        T = 42;
    if (NameStarts(N, "MIDI FIGHTER 3D"))
        T = 44;
    if (NameHas(N, "MASCHINE MIKRO"))
        T = 31;
    else if (NameHas(N, "MASCHINE"))
        T = 30;
    if (NameHas(N, "KONTROL F1"))
        T = 35;
    if (NameHas(N, "QUNEO"))
        T = 37;
    // Compared whole, so a port name with anything before or after it does not match.
    if (N == "MIDIIN2 (PANORAMA P4)")
        T = 36;
    // As the rule stands it matches no whole port name (the parenthesis never closes): the
    // user picks the type.
    if (N == "MIDIIN2 (IMPACT")
        T = 51;
    if (N == "BASE")
        T = 47;
    if (N == "RELOOP KEYPAD" || N == "RELOOP KEYFADR")
        T = 48;
    if (N == "NUMARK ORBIT")
        T = 52;
    return T;
}

int32_t GetDefaultCtrlPort(int32_t CtrlType)
{
    if (CtrlType < FirstCtrlType || CtrlType > LastCtrlType)
        return -1;
    return DefaultPorts[size_t(CtrlType - FirstCtrlType)];
}

int32_t FindCtrlTypeByName(const std::string& Text)
{
    // The table has an entry for type -1 too, so a result of -1 means either that entry's name or
    // no match.
    for (int32_t T = FirstCtrlType; T <= LastCtrlType; ++T)
        if (SameText(Text, CtrlTypeName(T)))
            return T;
    return -1;
}

// No controller's script is built yet: each brings its class here, by its types.
const TMIDIInDeviceClass& GetCtrlTypeClass(int32_t /*CtrlType*/)
{
    return PlainInputClass;
}

// Device must not be null: its type and its dynamic class are read at once. The caller has to use
// the returned pointer, as the old object may be gone.
std::unique_ptr<TMIDIInDevice> ChangeDeviceClass(std::unique_ptr<TMIDIInDevice> Device)
{
    const TMIDIInDeviceClass& Class = GetCtrlTypeClass(Device->CtrlType());
    if (typeid(*Device) == Class.Type)
        return Device;
    std::unique_ptr<TMIDIInDevice> New = Class.Make();
    New->FCtrlType = Device->FCtrlType;
    New->Name = Device->Name;
    New->DeviceType = Device->DeviceType;
    New->DeviceOpen = Device->DeviceOpen;
    New->DeviceIndex = Device->DeviceIndex;
    New->PortNum = Device->PortNum;
    New->Enabled = Device->Enabled;
    // The open port moves over, which leaves the old object none to close. Its Tag held the old
    // object's address and has to name the new one.
    New->MIDIIn = std::move(Device->MIDIIn);
    if (New->MIDIIn)
        New->MIDIIn->Tag = New.get();
    // The pairing is two-sided: the new object takes the partner, the old one forgets it before it
    // is destroyed, and the partner is pointed at the new object.
    New->FLinkedDevice = Device->FLinkedDevice;
    Device->FLinkedDevice = nullptr;
    if (New->FLinkedDevice)
        New->FLinkedDevice->SetLinkedDevice(New.get());
    return New;
}
