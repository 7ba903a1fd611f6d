/*
 * Splits a packed message into status and data bytes, looks up a name by the status bits and
 * prints hex columns followed by that name. NameMIDIMessage deals with channel messages and leaves
 * those from 0xF0 up to NameSystemMessage; MIDIMonitorLine puts the device type in front.
 * GMControllerNames is the only changeable shared state.
 */
#include "engine/midi/MIDIMessageNames.h"

#include "Units/base/Rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::vector<std::string> GMControllerNames;

namespace {

const char* const ChannelMessageNames[8] = {"Note Off",       "Note On ",           "Key Aftertouch", "Control Change",
                                            "Program Change", "Channel Aftertouch", "Pitch Bend",     "System Message"};
const char* const SystemMessageNames[16] = {
    "System Exclusive", "MTC Quarter Frame", "Song Position Pointer", "Song Select", "Undefined",  "Undefined",
    "Tune Request",     "System Exclusive End", "Timing Clock",      "Undefined",   "Start",      "Continue",
    "Stop",             "Undefined",         "Active Sensing",        "System Reset"};
const char* const HandledStateNames[3] = {"Not handled", "Handled (first chance)", "Handled (last chance)"};
const char* const NoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

std::string ThreeBytes(int Status, int Data1, int Data2, const char* Name)
{
    char Text[96];
    std::snprintf(Text, sizeof Text, "%2.2X  %2.2X  %2.2X  %s", Status, Data1, Data2, Name);
    return Text;
}

// The wider gap stands in for the third byte, so names start in the same column as in ThreeBytes.
std::string TwoBytes(int Status, int Data1, const char* Name)
{
    char Text[96];
    std::snprintf(Text, sizeof Text, "%2.2X  %2.2X      %s", Status, Data1, Name);
    return Text;
}

std::string NameSystemMessage(int Status, int Data1, int Data2)
{
    const char* Name = SystemMessageNames[Status & 0x0F];
    switch (Status) {
    case 0xF0: return "SYSEX";
    case 0xF2: return ThreeBytes(Status, Data1, Data2, Name);
    case 0xF1:
    case 0xF3: return TwoBytes(Status, Data1, Name);
    default: {
        char Text[96];
        std::snprintf(Text, sizeof Text, "%2.2X          %s", Status, Name);
        return Text;
    }
    }
}

} // namespace

std::string NameMIDIMessage(uint32_t Msg)
{
    const int Status = int(Msg & 0xFF), Data1 = int((Msg >> 8) & 0xFF), Data2 = int((Msg >> 16) & 0xFF);
    if (Status < 0x80)
        return "Unrecognized";
    // The high four bits run from 8 to 15 here: 0xB0 gives 11 - 8 = 3, "Control Change".
    const char* Name = ChannelMessageNames[(Status >> 4) - 8];
    switch (Status & 0xF0) {
    case 0x80:
    case 0x90: {
        // Note 60 becomes 1260: remainder 0 is C, and 1260 / 12 - 100 is 5, so it reads C5.
        const int Note = Data1 + 1200;
        return ThreeBytes(Status, Data1, Data2, Name) + ": " + NoteNames[Note % 12] + std::to_string(Note / 12 - 100);
    }
    case 0xB0: {
        std::string Text = ThreeBytes(Status, Data1, Data2, Name) + ": ";
        // A controller without a name, or a list not yet filled, leaves the text ending after the
        // colon.
        if (size_t(Data1) < GMControllerNames.size())
            Text += GMControllerNames[size_t(Data1)];
        return Text;
    }
    case 0xC0:
    case 0xD0: return TwoBytes(Status, Data1, Name);
    case 0xF0: return NameSystemMessage(Status, Data1, Data2);
    default: return ThreeBytes(Status, Data1, Data2, Name);
    }
}

std::string MIDIMonitorLine(const char* CtrlTypeName, uint32_t Msg)
{
    return std::string("\uE5A0") + CtrlTypeName + ":  \uE5FF" + NameMIDIMessage(Msg);
}

std::string HandledStateLine(int32_t State, int32_t IsIncrement, int32_t OutEV)
{
    // State must be 1 to 3, as it indexes the table directly.
    std::string Line = HandledStateNames[State - 1];
    switch (IsIncrement) {
    // An OutEV of 32768 reads as 50%.
    case 0: Line += "  Absolute " + std::to_string(RoundInt32(OutEV * 100.0 / 65536)) + "%"; break;
    // A negative number brings its own sign, hence the missing minus in "Decrement ".
    case 1: Line += std::string("  ") + (OutEV > 0 ? "Increment +" : "Decrement ") + std::to_string(OutEV); break;
    case 2: Line += "  Switch"; break;
    default: break;
    }
    return Line;
}

double AccelerateIncrement(int32_t& Step)
{
    // The size is taken before Step is cut to its sign: -4 leaves Step at -1 and returns 4^0.75,
    // about 2.83. Steps of 0 or 1 are not accelerated.
    const int32_t Size = std::abs(Step);
    Step = Step > 0 ? 1 : Step < 0 ? -1 : 0;
    return Size < 2 ? 1.0 : std::pow(double(Size), 0.75);
}
