// Which controller a port's name is, as Windows names ports and as our port layer names them.
#include "engine/midi/MIDIControllerTypes.h"
#include "engine/midi/MIDIDevice.h"
#include "platform/midi/MIDIPortNames.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

namespace {

// Checks how a port's name decides its controller type, and what follows from the type. Names are
// tried first as fixed strings, then as NameMIDIPorts builds them from fake ports, so that the
// prefixes it adds must be ones DetectCtrlType understands. The last test covers the default port,
// the info text and the search by a type's name.
TEST(MIDIControllerTypes, DetectsATypeFromAPortName)
{
    // A leading "2- " does not change the type, and a model number or suffix can. For some devices
    // the plain name gives 0 and only the second input counts: "Launchpad Pro" is 0, "MIDIIN2
    // (Launchpad Pro)" is 53. For others both inputs have a type of their own, as with the
    // Launchkey's 39 and 50.
    const struct {
        const char* Name;
        int32_t Type;
    } Cases[] = {
        {"1:EDIROL PCR 1", 3}, {"2- microKONTROL", 7}, {"padKONTROL PORT A", 32}, {"padKONTROL PORT B", 0},
        {"KONTROL49", 8}, {"UF MIDI In", 10}, {"TranzPort", 11}, {"AlphaTrack", 16}, {"ReMOTE SL Port 1", 12},
        {"BCF2000 Port 1", 15}, {"Hercules DJ Console MIDI", 4}, {"Hercules DJ Console Mk2", 5}, {"nanoKEY", 18},
        {"nanoPAD", 19}, {"nanoKONTROL2", 34}, {"nanoKONTROL", 20}, {"A-PRO 1", 22}, {"A-PRO", 0},
        {"Oxygen 25", 23}, {"Oxygen 49", 24}, {"Kontrolux", 25}, {"Launchpad", 26}, {"2- Launchpad", 26},
        {"Launchpad S", 38}, {"launchpad mk2", 54}, {"Launchpad Pro", 0}, {"MIDIIN2 (Launchpad Pro)", 53},
        {"Launchkey 61", 39}, {"MIDIIN2 (Launchkey 61)", 50}, {"Launchkey MK2 49", 55},
        {"MIDIIN2 (Launchkey MK2 49)", 56}, {"Launch Control", 43}, {"Launch Control XL", 49}, {"Akai APC20", 27},
        {"Akai APC40", 28}, {"Akai APC20 MASCHINE", 30}, {"Block", 29}, {"OhmRGB", 40}, {"CNTRL_R", 46},
        {"Tweaker", 45}, {"CMD LC-1", 41}, {"CMD DC-1", 42}, {"Midi Fighter 3D", 44}, {"Maschine Mikro", 31},
        {"Maschine Controller", 30}, {"Traktor Kontrol F1", 35}, {"QUNEO", 37}, {"MIDIIN2 (Panorama P4)", 36},
        {"Panorama P4", 0},
        // The rule wants a name whose parenthesis never closes: no port is called that.
        {"MIDIIN2 (Impact LX49)", 0}, {"Base", 47}, {"Base 2", 0}, {"Reloop KeyPad", 48}, {"Reloop KeyFadr", 48},
        {"Numark ORBIT", 52}, {"Some Synth", 0}, {"Failed accessing device", 0},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(DetectCtrlType(C.Name), C.Type) << C.Name;
}

TEST(MIDIControllerTypes, DetectsTheTypesOfThePortNamesOurLayerBuilds)
{
    using miditest::FakePort;
    // Three inputs each way of one device, and a second unit of another.
    const std::vector<TMIDIBackendPort> Ports = {
        FakePort("Launchpad Pro", 20, "20:0", true, true), FakePort("Launchpad Pro", 20, "20:1", true, true),
        FakePort("Launchpad Pro", 20, "20:2", true, false), FakePort("Launchkey 49", 24, "24:0", true, false),
        FakePort("Launchkey 49", 24, "24:1", true, false), FakePort("Launchpad", 28, "28:0", true, false),
        FakePort("Launchpad", 32, "32:0", true, false)};
    // Ports that share a client number are further inputs of one device and become MIDIIN2 and
    // MIDIIN3; the same name under another number is a second unit and gets "2- ". Pairs are kept
    // in listing order, so the numbering is checked along with the types.
    std::vector<std::pair<std::string, int32_t>> Detected;
    for (const TMIDINamedPort& P : NameMIDIPorts(Ports, true, {}))
        Detected.emplace_back(UnicodeToAnsi(P.Name), DetectCtrlType(UnicodeToAnsi(P.Name)));
    const std::vector<std::pair<std::string, int32_t>> Expected = {
        {"Launchpad Pro", 0}, {"MIDIIN2 (Launchpad Pro)", 53}, {"MIDIIN3 (Launchpad Pro)", 0},
        {"Launchkey 49", 39}, {"MIDIIN2 (Launchkey 49)", 50}, {"Launchpad", 26}, {"2- Launchpad", 26}};
    EXPECT_EQ(Detected, Expected);
}

TEST(MIDIControllerTypes, DefaultPortsNamesAndInfoTexts)
{
    const struct {
        int32_t Type, Port;
        const char* Info;
    } Cases[] = {{-3, -1, ""}, {-2, 250, ""}, {0, -1, ""}, {7, -1, "^^works as generic controller^"},
                 {11, 105, "^^(supports feedback)^"}, {16, 100, "^^(supports feedback)^"}, {26, 115, "^^(supports feedback)^"},
                 {38, 115, "^^(supports feedback)^"}, {46, 171, "^^(supports feedback)^"}, {50, 170, ""},
                 {56, 225, ""}, {57, -1, ""}};
    // Port -1 means that a type has no default. Types -3 and 57 are accepted as well and give -1
    // with an empty text, as type 0 does.
    for (const auto& C : Cases) {
        EXPECT_EQ(GetDefaultCtrlPort(C.Type), C.Port) << C.Type;
        EXPECT_STREQ(CtrlTypeInfo(C.Type), C.Info) << C.Type;
    }
    // Case does not matter, but the rest must match exactly: one trailing space is enough to miss.
    // As -2 is a real type, a caller must compare with -1 to learn that nothing was found, not
    // test for a negative number.
    EXPECT_EQ(FindCtrlTypeByName("novation LAUNCHPAD"), 26);
    EXPECT_EQ(FindCtrlTypeByName("QVRemote controller"), -2);
    EXPECT_EQ(FindCtrlTypeByName("Novation Launchpad "), -1);
}

} // namespace
