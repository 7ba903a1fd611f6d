/*
 * Supplies the display name and info text of each controller type from one table. Every lookup
 * goes through CtrlTypeRow, which clamps the type number first, so the callers need no range
 * check.
 */
#include "engine/midi/MIDIDevice.h"

#include <algorithm>

namespace {

// A row's place is its type number minus FirstCtrlType: type 0 is row 2. The numbers are also
// written to the settings and used as literals in the name detection, so a new type belongs at the
// end, with LastCtrlType raised. With fewer rows than the array's size, the last ones would hold
// null pointers.
struct TCtrlTypeRow {
    const char* Name;
    const char* Info;
};

constexpr const char* Generic = "^^works as generic controller^";
constexpr const char* Feedback = "^^(supports feedback)^";

// The makers' web addresses that would end the info texts are left out.
constexpr TCtrlTypeRow CtrlTypeNames[LastCtrlType - FirstCtrlType + 1] = {
    {"QVRemote controller", ""},
    {"(invalid controller)", ""},
    {"(generic controller)", ""},
    {"Peavey StudioMix", ""},
    {"Tascam US-428", ""},
    {"Edirol PCR-30/50", ""},
    {"Hercules DJ Control MP3", ""},
    {"Hercules DJ Console MK2", ""},
    {"Korg MS-20 Controller", ""},
    {"Korg microKONTROL", Generic},
    {"Korg KONTROL49", Generic},
    {"Alesis Photon X25", ""},
    {"CME UF Omnipotent Master Keyboard", ""},
    {"Frontier Design TranzPort", Feedback},
    {"Novation ReMOTE SL", ""},
    {"Doepfer DREHBANK", Generic},
    {"Keyfax Phat.Boy", Generic},
    {"BEHRINGER BCF2000", ""},
    {"Frontier Design AlphaTrack", Feedback},
    {"Mackie Control Universal", Feedback},
    {"Korg nanoKEY", ""},
    {"Korg nanoPAD", Generic},
    {"Korg nanoKONTROL", ""},
    {"DJ-Tech Mix Free", ""},
    {"Cakewalk A-Series", ""},
    {"M-Audio Oxygen 25", ""},
    {"M-Audio Oxygen 49/61", ""},
    {"Sinn7 Kontrolux", ""},
    {"Novation Launchpad", Feedback},
    {"Akai APC20", Feedback},
    {"Akai APC40", Feedback},
    {"Livid Block", Feedback},
    {"Native Instruments MASCHINE", Feedback},
    {"Native Instruments MASCHINE MIKRO", Feedback},
    {"Korg padKONTROL", Feedback},
    {"liine Lemur", Feedback},
    {"Korg nanoKONTROL2", ""},
    {"Native Instruments TRAKTOR KONTROL F1", Feedback},
    {"Nektar Panorama P4", Feedback},
    {"QuNeo", Feedback},
    {"Novation Launchpad S", Feedback},
    {"Novation Launchkey (keyboard)", ""},
    {"Livid OhmRGB", Feedback},
    {"BEHRINGER CMD LC-1", ""},
    {"BEHRINGER CMD DC-1", ""},
    {"Novation Launch Control", Feedback},
    {"DJ TechTools Midi Fighter 3D", Feedback},
    {"Electrix Tweaker", Feedback},
    {"Livid CNTRL-R", Feedback},
    {"Livid BASE", Feedback},
    {"Reloop KeyPad/KeyFadr", ""},
    {"Novation Launch Control XL", Feedback},
    {"Novation Launchkey (performance)", ""},
    {"Nektar Impact series", ""},
    {"Numark Orbit", ""},
    {"Novation Launchpad Pro", Feedback},
    {"Novation Launchpad MK2", Feedback},
    {"Novation Launchkey MK2 (keyboard)", ""},
    {"Novation Launchkey MK2 (performance)", ""},
};

} // namespace

namespace {

// Type 60 is clamped to 56 and reads row 58; type -5 is clamped to -2 and reads row 0.
const TCtrlTypeRow& CtrlTypeRow(int32_t Type)
{
    return CtrlTypeNames[std::clamp(Type, FirstCtrlType, LastCtrlType) - FirstCtrlType];
}

} // namespace

// The text is a literal in the table, so the pointer stays valid and the caller does not free it.
// FindCtrlTypeByName compares against these names, so changing one changes what it finds.
const char* CtrlTypeName(int32_t Type)
{
    return CtrlTypeRow(Type).Name;
}

const char* CtrlTypeInfo(int32_t Type)
{
    return CtrlTypeRow(Type).Info;
}

const char* TMIDIDevice::GetCtrlTypeName() const
{
    return CtrlTypeName(FCtrlType);
}
