/*
 * Checks the text shown for packed MIDI messages and the acceleration of jog steps, each against a
 * table. Controller names come from the global GMControllerNames, so the first test fills it with
 * two entries and empties it again at the end.
 */
#include "engine/midi/MIDIMessageNames.h"

#include <gtest/gtest.h>

namespace {

TEST(MIDIMessageNames, NamesEveryKindOfMessage)
{
    GMControllerNames = {"Bank Select", "Modulation"};
    // Status is the lowest byte: 0x3C90 is 90 3C 00, and key 60 gives octave 60 / 12 = 5.
    // Controller 0x40 lies past the two names and gets none.
    const std::pair<uint32_t, const char*> Cases[] = {
        {0x3C90, "90  3C  00  Note On : C5"},
        {0x407F80, "80  7F  40  Note Off: G10"},
        {0x000091, "91  00  00  Note On : C0"},
        {0x7F01B0, "B0  01  7F  Control Change: Modulation"},
        {0x0040B0, "B0  40  00  Control Change: "},
        {0x0005C3, "C3  05      Program Change"},
        {0x0040E0, "E0  40  00  Pitch Bend"},
        {0x2010A0, "A0  10  20  Key Aftertouch"},
        {0x0030D0, "D0  30      Channel Aftertouch"},
        {0xF0, "SYSEX"},
        {0x2010F2, "F2  10  20  Song Position Pointer"},
        {0x0003F3, "F3  03      Song Select"},
        {0xFA, "FA          Start"},
        {0xFE, "FE          Active Sensing"},
        {0x3C, "Unrecognized"},
    };
    for (const auto& [Msg, Name] : Cases)
        EXPECT_EQ(NameMIDIMessage(Msg), Name) << std::hex << Msg;
    GMControllerNames.clear();
}

TEST(MIDIMessageNames, JogStepsAccelerateAndBecomeTheirSign)
{
    // The factors fit |Step| to the power 0.75: 16 gives 8, 2 gives 1.68. A step of 0 keeps factor
    // 1.
    const struct {
        int32_t Step;
        double Factor;
        int32_t Sign;
    } Cases[] = {{16, 8.0, 1}, {-16, 8.0, -1}, {1, 1.0, 1}, {-1, 1.0, -1}, {0, 1.0, 0}, {2, 1.681792830507429, 1}};
    for (const auto& C : Cases) {
        int32_t Step = C.Step;
        EXPECT_DOUBLE_EQ(AccelerateIncrement(Step), C.Factor) << C.Step;
        EXPECT_EQ(Step, C.Sign);
    }
}

} // namespace
