// The output side over the fake system: choosing a device, the feedback cache, port-addressed
// sending through scripts, blocks too long to send, and all notes off.
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIOutDevice.h"
#include "engine/midi/MIDIOutList.h"
#include "engine/midi/tests/MIDIRig.h"
#include "testing/ScopedOverride.h"

using miditest::TBytes;

namespace {

// A script that keeps what the program sends to its port and sends nothing itself.
class TKeepingScript : public TMIDIInDevice {
public:
    // Doesn't call the base method, so a message routed to this script stops here and never
    // reaches the linked output. Tests can then tell "the script got it" from "the port sent it".
    void ScriptOutMsg(uint32_t Msg) override { Kept.push_back(Msg); }
    std::vector<uint32_t> Kept;
};

class MIDIOutput : public miditest::MIDIRig {
protected:
    // Output device Index of the fake system (0 Synth, 1 Lights, 2 Drums), open, on port Port.
    std::unique_ptr<TMIDIOutDevice> OpenOutput(int32_t Index, int32_t Port)
    {
        auto Out = std::make_unique<TMIDIOutDevice>();
        Out->PortNum = Port;
        Out->MIDIOut = std::make_unique<TMidiOutput>();
        // The device has to be chosen before Open, because SetDeviceID throws on an open output.
        Out->MIDIOut->SetDeviceID(Index);
        EXPECT_EQ(Out->MIDIOut->Open(), 0);
        return Out;
    }
};

TEST_F(MIDIOutput, TakesTheMapperAndRefusesAnIndexPastTheEnd)
{
    TMidiOutput Out;
    EXPECT_EQ(Out.Numdevs(), 3);
    // The mapper's ID is accepted although it is not one of the indexes 0 to 2.
    Out.SetDeviceID(MIDI_MAPPER);
    EXPECT_EQ(Out.ProductName(), "Microsoft MIDI Mapper");
    EXPECT_EQ(OutPortTechName(Out.Technology()), "Microsoft MIDI Mapper");
    EXPECT_EQ(OutPortTechName(8), "");
    // With three devices the last valid index is 2, so 3 is the first one refused.
    EXPECT_THROW(Out.SetDeviceID(3), EMIDIOutputError);
    // EXPECT_THROW discards the exception, so the call is repeated here to read its text.
    try {
        Out.SetDeviceID(3);
    } catch (const EMIDIOutputError& E) {
        EXPECT_STREQ(E.what(), "Invalid device ID");
    }
    Out.SetProductName("Lights");
    EXPECT_EQ(Out.DeviceID(), 1);
    Out.SetTechnology(opt_Mapper);
    EXPECT_EQ(Out.DeviceID(), MIDI_MAPPER);
    ASSERT_EQ(Out.Open(), 0);
    // While the output is open, all three ways of choosing a device throw. Otherwise the chosen ID
    // could differ from the device that is actually open.
    EXPECT_THROW(Out.SetDeviceID(0), EMIDIOutputError);
    EXPECT_THROW(Out.SetProductName("Synth"), EMIDIOutputError);
    EXPECT_THROW(Out.SetTechnology(opt_MidiPort), EMIDIOutputError);
    EXPECT_EQ(Out.Close(), 0);
    EXPECT_EQ(Out.State(), mosClosed);
}

TEST_F(MIDIOutput, TheCacheSendsOnlyWhatChanged)
{
    auto Out = OpenOutput(0, 1);
    // The rows run in order on one output, so each depends on what earlier rows left in the cache.
    // The status is the lowest byte: 0x7F2890 goes out as 90 28 7F.
    const struct {
        uint32_t Msg;
        int32_t Slot;
        bool Clear;  // the cache cleared first
        TBytes Sent;  // empty: nothing
    } Cases[] = {
        {0x7F2890, 0, false, {0x90, 0x28, 0x7F}}, {0x7F2890, 0, false, {}},
        {0x7F2890, 129, false, {0x90, 0x28, 0x7F}},  // another slot
        {0x002890, 0, false, {0x90, 0x28, 0x00}},    {0x7F2890, 0, true, {0x90, 0x28, 0x7F}},
        {0, 5, true, {}},                            // 0 never goes into a cleared slot
    };
    std::vector<TBytes> Expected;
    for (const auto& C : Cases) {
        if (C.Clear)
            Out->ClearCache();
        Out->MIDIOutNewMsg(C.Msg, C.Slot);
        // SentTo returns everything sent so far, so the expected list grows with the rows. A
        // repeat that should have been held back shows up as an extra entry.
        if (!C.Sent.empty())
            Expected.push_back(C.Sent);
        EXPECT_EQ(System->SentTo("24:0"), Expected) << std::hex << C.Msg << " slot " << std::dec << C.Slot;
    }
}

TEST_F(MIDIOutput, APortNumberReachesItsOutputsAndAScriptDecides)
{
    // Synth and Lights share port 5, so one port-addressed message must reach both. Drums on port
    // 6 must stay silent.
    auto Plain = OpenOutput(0, 5), Scripted = OpenOutput(1, 5), Other = OpenOutput(2, 6);
    TKeepingScript Script;
    Script.SetCtrlType(26);
    Scripted->SetLinkedDevice(&Script);
    // The output reports the controller type of the script linked to it.
    EXPECT_EQ(Scripted->CtrlType(), 26);
    const TMIDIOutList List = {Plain.get(), Scripted.get(), Other.get()};
    // The top byte is the port and the lower three are the message: 0x05403C90 is port 5 with 90
    // 3C 40. The port is stripped before delivery, so the script keeps 0x403C90.
    SendMIDIToPort(List, 0x05403C90);
    SendMIDIToPort(List, 0x077F07B0);  // no output numbered 7
    EXPECT_EQ(System->SentTo("24:0"), (std::vector<TBytes>{{0x90, 0x3C, 0x40}}));
    EXPECT_TRUE(System->SentTo("28:0").empty());
    EXPECT_TRUE(System->SentTo("32:0").empty());
    EXPECT_EQ(Script.Kept, (std::vector<uint32_t>{0x403C90}));
    // All notes off skips the scripted output.
    AllMIDINotesOff(List);
    // Controller 0x7B with value 0 is all notes off. It is sent once per channel, with statuses B0
    // to BF.
    std::vector<TBytes> Off;
    for (uint8_t Channel = 0; Channel < 16; ++Channel)
        Off.push_back({uint8_t(0xB0 | Channel), 0x7B, 0x00});
    const std::vector<TBytes> ToPlain = System->SentTo("24:0");
    // The first entry is the note sent earlier through port 5, so the comparison starts after it.
    EXPECT_EQ(std::vector<TBytes>(ToPlain.begin() + 1, ToPlain.end()), Off);
    EXPECT_EQ(System->SentTo("32:0"), Off);
    EXPECT_EQ(Script.Kept.size(), 1u);
    // The base script passes it on to its output.
    TMIDIInDevice Passing;
    // The link is needed in both directions: the output finds its script through one, and the
    // script finds the port to send to through the other.
    Passing.SetLinkedDevice(Scripted.get());
    Scripted->SetLinkedDevice(&Passing);
    Scripted->MIDIOutMsg_Indirect(0x0001C2);
    // A program change has one data byte, so 0x0001C2 goes out as two bytes, not three.
    EXPECT_EQ(System->SentTo("28:0"), (std::vector<TBytes>{{0xC2, 0x01}}));
}

TEST_F(MIDIOutput, AnUnlinkedScriptLeavesNoLinkBehind)
{
    auto Out = OpenOutput(0, 1);
    {
        // The inner block ends the script's life while the output lives on. Its destruction must
        // clear the output's pointer and put the controller type back to none.
        TKeepingScript Script;
        Script.SetCtrlType(17);
        Script.SetLinkedDevice(Out.get());
        Out->SetLinkedDevice(&Script);
    }
    EXPECT_EQ(Out->LinkedDevice(), nullptr);
    EXPECT_EQ(Out->CtrlType(), NoCtrlType);
    // With no script linked, the message goes straight to the port.
    Out->MIDIOutMsg_Indirect(0x403C90);
    EXPECT_EQ(System->SentTo("24:0").size(), 1u);
    TKeepingScript Script;
    Script.SetLinkedDevice(Out.get());
    Out->SetLinkedDevice(&Script);
    // Now the other order: the output goes first, and the surviving script must not keep a pointer
    // to it.
    Out.reset();
    EXPECT_EQ(Script.LinkedDevice(), nullptr);
}

TEST_F(MIDIOutput, ABlockTooLongForItsLengthIsRefusedAndLogged)
{
    std::vector<std::string> Log;
    vntest::TScopedOverride<std::function<void(const std::string&)>> Logging(
        MIDIOutDebugLog, [&](const std::string& Line) { Log.push_back(Line); });
    auto Out = OpenOutput(0, 1);
    // 65535 is the largest length 16 bits can hold, and 70000 does not fit.
    TBytes Huge(70000, 0x11), Fits(65535, 0x22);
    // F0 opens a system exclusive block and F7 closes it, so both blocks are well formed and
    // differ in length and filler only.
    Huge.front() = Fits.front() = 0xF0;
    Huge.back() = Fits.back() = 0xF7;
    Out->MIDIOutSYSEX(Huge);
    EXPECT_TRUE(System->SentTo("24:0").empty());
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_NE(Log[0].find("70000"), std::string::npos) << Log[0];
    Out->MIDIOutSysEx(Fits.data(), Fits.size());
    EXPECT_EQ(System->SentTo("24:0"), (std::vector<TBytes>{Fits}));
    // A closed port sends nothing and does not fail.
    Out->DestroyMIDI();
    EXPECT_EQ(Out->Handle, -1);
    Out->MIDIOutSYSEX(Fits);
    Out->MIDIOutMsg(0x403C90);
    // The count is still 1, from the block that fitted before the port was destroyed.
    EXPECT_EQ(System->SentTo("24:0").size(), 1u);
}

// Types are clamped when the name is looked up: -5 reads as -2, and 99 reads as 56.
TEST(MIDIDevice, NamesItsTypeAndReadsTypesOutsideTheTableAsItsEnds)
{
    const struct {
        int32_t Type;
        const char* Name;
    } Cases[] = {{-5, "QVRemote controller"}, {-2, "QVRemote controller"}, {-1, "(invalid controller)"},
                 {0, "(generic controller)"}, {26, "Novation Launchpad"}, {56, "Novation Launchkey MK2 (performance)"},
                 {99, "Novation Launchkey MK2 (performance)"}};
    TMIDIDevice D;
    for (const auto& C : Cases) {
        D.SetCtrlType(C.Type);
        EXPECT_STREQ(D.GetCtrlTypeName(), C.Name) << C.Type;
    }
    EXPECT_EQ(TMIDIDevice().DeviceType, MDT_MIDI);
}

} // namespace
