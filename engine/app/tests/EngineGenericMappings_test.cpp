// The generic mappings as the program holds them: loaded from the program's mapping folder when
// the MIDI inputs open, a control that no project link takes reaches the focused plugin's or
// channel's parameter, and the project links' look-up falls back to them.
#include "engine/app/EngineGenericMappings.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EnginePluginLinks.h"
#include "engine/app/EngineStart.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PublicChannel.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/RemoteControl.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "platform/win/CodePage.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Written as the windowparam of a link to the window "special" and expected back unchanged as the
// look-up's result.
constexpr int32_t GlobalTarget = -3;

// One link element; the port comes from the file's name.
std::string LinkXML(int32_t Control, const std::string& Window, int32_t Param, int32_t WindowID)
{
    return "<link><ctrlparam>" + std::to_string(Control) + "</ctrlparam><window>" + Window + "</window><windowparam>" +
           std::to_string(Param) + "</windowparam><windowid>" + std::to_string(WindowID) + "</windowid></link>";
}

// Each test starts with mapping files for ports 0 and 7 in a temporary folder, and with an engine
// whose project has no links. A look-up through the project's lists therefore gets its answer from
// the generic mappings. The tests load the files, directly or by opening the inputs, and give a
// channel the focus where a link needs one.
class EngineGenericMappings : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(Temp.Path("Generic/local"));
        // Three kinds of link for port 0: control 7 needs no focused window, control 8 needs a
        // plugin whose UID is Sparkle, and control 9 needs a channel.
        WritePortFile(0, LinkXML(7, "special", GlobalTarget, 6) + LinkXML(8, "Sparkle", 3, 3) +
                             LinkXML(9, "channelsettings", CI_Vol, 2));
        // The same control 7 on another port with another target: a look-up on port 0 that
        // returned -4 would have read the wrong file.
        WritePortFile(7, LinkXML(7, "special", -4, 6));
    }
    void WritePortFile(int32_t Port, const std::string& Links)
    {
        // The name carries the port, as the links themselves do not. Opening replaces an existing
        // file, and the temporary stream closes at the end of the statement, so the content is
        // complete before a load.
        std::ofstream(Temp.Path("Generic/local/Port " + std::to_string(Port) + ".vnmapping"))
            << "<?xml version=\"1.0\"?>\n<vncontrolmap version=\"1\">" << Links << "</vncontrolmap>\n";
    }
    // Asks the project's lists rather than the generic mappings, so the fall-back itself is under
    // test. The control is on port 0, MIDI channel 0.
    int32_t Linked(int32_t Control) { return E.MIDI().RemoteControlLists().FindLinkedEventID(MakeControlID(0, 0, Control), false); }
    TPublicChannel& Channel(int32_t I) { return *E.Rack().ChanList.GetChannel(I); }
    void FocusPlugin(TDSPPlugin* Plugin)
    {
        // Sets the focus without a plugin window. The cast relies on the engine having installed a
        // TEnginePluginLinks as the hosting's links.
        static_cast<TEnginePluginLinks&>(E.Hosting().Links).FormLinks.FocusedPlugin = Plugin;
    }

    vntest::TTempFolder Temp;
    // Member order matters: the folder exists first, then MappingFolder points to it, and only
    // then is the engine built.
    vntest::TScopedOverride<std::u16string> Folder{MappingFolder, Utf8ToUtf16(Temp.Slashed())};
    TEngineObjects E;
};

TEST_F(EngineGenericMappings, ControlsWithoutAProjectLinkReachTheFocusedTarget)
{
    E.GenericMappings().LoadGenericMappings(true);
    EXPECT_EQ(Linked(7), GlobalTarget) << "no window has the focus: the global controls";
    EXPECT_EQ(Linked(8), NoLinkTarget);
    EXPECT_EQ(Linked(9), NoLinkTarget);

    // The UID must equal the window name in the link for control 8, or the focused plugin does not
    // match it.
    Channel(0).SetUID(u"Sparkle");
    FocusPlugin(&Channel(0));
    // The 3 is the windowparam from the file, added to the first event ID of this channel's
    // plugin.
    EXPECT_EQ(Linked(8), Channel(0).GetRECEventID_Plugin() + 3);
    EXPECT_EQ(Linked(9), Channel(0).RECEventID + CI_Vol) << "a generator's window falls back to its channel";
    EXPECT_TRUE(E.GenericMappings().Mappings().HasGenericLink(Channel(0).RECEventID + CI_Vol));
    FocusPlugin(nullptr);
}

TEST_F(EngineGenericMappings, TheLastChanceOfTheMessagePathSetsTheValue)
{
    E.GenericMappings().LoadGenericMappings(true);
    Channel(0).SetUID(u"Sparkle");
    FocusPlugin(&Channel(0));
    const int32_t Volume = Channel(0).RECEventID + CI_Vol;
    TMIDIInDevice Port;
    Port.PortNum = 0;
    // The status is in the low byte, then the controller and the value: controller 9 with value 0.
    // Sending 0 before 127 makes both ends of the range show, 0.0 and then 1.0.
    Port.ProcessMIDIEvent(0xB0 | 9 << 8 | 0 << 16, {}, PME_FromHost);
    EXPECT_EQ(InstalledEventValues()->GetEventValue(Volume), 0.0);
    Port.ProcessMIDIEvent(0xB0 | 9 << 8 | 127 << 16, {}, PME_FromHost);
    EXPECT_EQ(InstalledEventValues()->GetEventValue(Volume), 1.0);
    FocusPlugin(nullptr);
}

TEST_F(EngineGenericMappings, OpeningTheInputsLoadsTheirPortsFiles)
{
    auto System = std::make_shared<miditest::TFakeMIDISystem>();
    System->Ports = {miditest::FakePort("Keys", 20, "20:0", true, false)};
    UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
    E.MIDIDevices().StartDevices(false, true);
    ASSERT_FALSE(E.MIDIDevices().Lists().MIDIInDevices.empty());
    std::vector<int32_t> Ports;
    for (const auto& Device : E.MIDIDevices().Lists().MIDIInDevices)
        Ports.push_back(Device->PortNum);
    // Written once the real port numbers are known and before the inputs open, since opening them
    // is what loads the files. The target -5 differs from those SetUp wrote, so finding it proves
    // that this file was read.
    WritePortFile(Ports[0], LinkXML(7, "special", -5, 6));
    E.MIDIDevices().Lists().OpenMIDIInputs(-1);

    TGenericMidiMapping* Mapping = E.GenericMappings().Mappings().Mapping();
    ASSERT_NE(Mapping, nullptr);
    EXPECT_EQ(Mapping->UsedMidiPorts, Ports);
    EXPECT_EQ(E.MIDI().RemoteControlLists().FindLinkedEventID(MakeControlID(Ports[0], 0, 7), false), -5);
    // Without at least one link the loop below would pass without checking anything.
    ASSERT_GT(Mapping->Links.Count(), 0);
    for (int32_t I = 0; I < Mapping->Links.Count(); ++I)
        EXPECT_TRUE(Mapping->IsPortUsed(GenericLinkPort(Mapping->Links.Link(I)->ID)));
    // The devices are freed while the fake backend that opened them is still installed.
    E.MIDIDevices().Lists().SaveAndFreeMIDIDevices();
    UseMIDIBackend(nullptr);
}

} // namespace
