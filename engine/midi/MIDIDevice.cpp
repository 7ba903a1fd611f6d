#include "engine/midi/MIDIDevice.h"

#include <algorithm>

namespace {

constexpr const char* CtrlTypeNames[LastCtrlType - FirstCtrlType + 1] = {
    "QVRemote controller",
    "(invalid controller)",
    "(generic controller)",
    "Peavey StudioMix",
    "Tascam US-428",
    "Edirol PCR-30/50",
    "Hercules DJ Control MP3",
    "Hercules DJ Console MK2",
    "Korg MS-20 Controller",
    "Korg microKONTROL",
    "Korg KONTROL49",
    "Alesis Photon X25",
    "CME UF Omnipotent Master Keyboard",
    "Frontier Design TranzPort",
    "Novation ReMOTE SL",
    "Doepfer DREHBANK",
    "Keyfax Phat.Boy",
    "BEHRINGER BCF2000",
    "Frontier Design AlphaTrack",
    "Mackie Control Universal",
    "Korg nanoKEY",
    "Korg nanoPAD",
    "Korg nanoKONTROL",
    "DJ-Tech Mix Free",
    "Cakewalk A-Series",
    "M-Audio Oxygen 25",
    "M-Audio Oxygen 49/61",
    "Sinn7 Kontrolux",
    "Novation Launchpad",
    "Akai APC20",
    "Akai APC40",
    "Livid Block",
    "Native Instruments MASCHINE",
    "Native Instruments MASCHINE MIKRO",
    "Korg padKONTROL",
    "liine Lemur",
    "Korg nanoKONTROL2",
    "Native Instruments TRAKTOR KONTROL F1",
    "Nektar Panorama P4",
    "QuNeo",
    "Novation Launchpad S",
    "Novation Launchkey (keyboard)",
    "Livid OhmRGB",
    "BEHRINGER CMD LC-1",
    "BEHRINGER CMD DC-1",
    "Novation Launch Control",
    "DJ TechTools Midi Fighter 3D",
    "Electrix Tweaker",
    "Livid CNTRL-R",
    "Livid BASE",
    "Reloop KeyPad/KeyFadr",
    "Novation Launch Control XL",
    "Novation Launchkey (performance)",
    "Nektar Impact series",
    "Numark Orbit",
    "Novation Launchpad Pro",
    "Novation Launchpad MK2",
    "Novation Launchkey MK2 (keyboard)",
    "Novation Launchkey MK2 (performance)",
};

} // namespace

const char* CtrlTypeName(int32_t Type)
{
    return CtrlTypeNames[std::clamp(Type, FirstCtrlType, LastCtrlType) - FirstCtrlType];
}

const char* TMIDIDevice::GetCtrlTypeName() const
{
    return CtrlTypeName(FCtrlType);
}
