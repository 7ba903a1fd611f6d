// The device lists over the fake MIDI system: numbering, pairing, the active scripts, the
// settings in a private home, rescans and the device check.
#include "engine/midi/MIDIDeviceLists.h"
#include "engine/midi/MIDIControllerTypes.h"
#include "engine/midi/MIDIInput.h"
#include "engine/midi/MIDIOutput.h"
#include "engine/midi/tests/MIDIRecordingLinks.h"
#include "Units/base/VistaUtil.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "testing/TempVelvonaHome.h"

#include <gtest/gtest.h>

namespace {

using miditest::FakePort;

// Builds TMIDIDeviceLists over fake ports and checks how devices are numbered, paired, opened,
// stored and rescanned. A test lists its ports with UsePorts, writes any stored settings, and then
// enumerates, which creates the input and output rows from both. Outputs are opened next and
// inputs last, since opening the inputs is what links them to outputs. The recording links hold
// the settings, the global switches and the settings window's values, and they collect the boxes,
// hints and log lines that the lists produce.
class MIDIDeviceLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitRWLock(OutLock);
        // The settings must be in place before a test enumerates, because that is when stored
        // ports, types and flags are read.
        Links.Ini = std::make_unique<TQuickRegIniFile>(u"Software\\Quorvane\\Velvona test");
        Links.Lists = &Lists;
    }
    void TearDown() override
    {
        // The devices go while their backend and lock still exist. Some tests have already made
        // this call themselves, so it must also work on empty lists.
        Lists.SaveAndFreeMIDIDevices();
        UseMIDIBackend(nullptr);
        DoneRWLock(OutLock);
    }
    // Ports in and out of one device each, as the names list them.
    void UsePorts(const std::vector<TMIDIBackendPort>& Ports)
    {
        System->Ports = Ports;
        // The backend shares the system with the fixture, so a test can still change ports or look
        // at open inputs after handing the backend over.
        UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
    }
    // As the start-up opens them, every input enabled.
    void OpenAll()
    {
        Lists.EnumerateMIDIDevices();
        // An input without a stored setting starts disabled and would stay closed, so the flag is
        // set between enumerating and opening.
        for (auto& In : Lists.MIDIInDevices)
            In->Enabled = true;
        // -1 opens each row from its own settings; a row number would take that row's values from
        // the settings window.
        Lists.OpenMIDIOutputs(-1);
        Lists.OpenMIDIInputs(-1);
    }
    std::vector<int32_t> InputPorts() const
    {
        std::vector<int32_t> Ports;
        for (const auto& In : Lists.MIDIInDevices)
            Ports.push_back(In->PortNum);
        return Ports;
    }
    std::vector<int32_t> OutputPorts() const
    {
        std::vector<int32_t> Ports;
        for (const auto& Out : Lists.MIDIOutDevices)
            Ports.push_back(Out->PortNum);
        return Ports;
    }

    // Declared first, so that the private home is there before the settings are opened and goes
    // away after them.
    vntest::TTempVelvonaHome Home;
    std::shared_ptr<miditest::TFakeMIDISystem> System = std::make_shared<miditest::TFakeMIDISystem>();
    miditest::TRecordingMIDILinks Links;
    TRWLockRecord OutLock;
    TMIDIOutList OutPorts;
    // Works with the lock and the port list by reference, so it is declared after both and
    // destroyed before them.
    TMIDIDeviceLists Lists{OutLock, OutPorts};
};

TEST_F(MIDIDeviceLists, UnitsOfOneTypeGetConsecutivePorts)
{
    UsePorts({FakePort("Launchpad", 20, "20:0", true, false), FakePort("Launchpad", 21, "21:0", true, false),
              FakePort("Launchpad S", 22, "22:0", true, false), FakePort("AlphaTrack", 23, "23:0", true, false),
              FakePort("AlphaTrack USB", 24, "24:0", true, false), FakePort("Keys", 25, "25:0", true, false),
              FakePort("Keys", 26, "26:0", true, false)});
    // The second Launchpad moves from 115 to 116, and the two AlphaTracks, which are one type in
    // spite of their names, take 100 and 101. Devices without a default both stay at -1; that
    // value is not counted up.
    Lists.EnumerateMIDIDevices();
    // A Launchpad S shares the Launchpad's default: only ports of one type are told apart.
    EXPECT_EQ(InputPorts(), (std::vector<int32_t>{115, 116, 115, 100, 101, -1, -1}));
    EXPECT_EQ(Lists.MIDIInDevices[1]->Name, "2- Launchpad");
    EXPECT_EQ(Links.Form.MIDIInList[1], std::vector<std::string>{"2- Launchpad"});
    // Row 0 is the mapper; no output is listed.
    ASSERT_EQ(Lists.MIDIOutDevices.size(), 1u);
    EXPECT_EQ(Lists.MIDIOutDevices[0]->PortNum, -1);
    // The host's input is kept apart from MIDIInDevices, which is why the seven ports above gave
    // exactly seven rows.
    ASSERT_NE(Lists.HostMIDIInDevice, nullptr);
    EXPECT_EQ(Lists.HostMIDIInDevice->DeviceType, MDT_Internal);
    EXPECT_EQ(Lists.HostMIDIInDevice->PortNum, -1);
}

TEST_F(MIDIDeviceLists, OutputsPairByTheirControllersRules)
{
    UsePorts({FakePort("Panorama P4", 20, "20:0", true, true), FakePort("Panorama P4", 20, "20:1", true, true),
              FakePort("launchpad", 24, "24:0", true, false), FakePort("LAUNCHPAD", 25, "25:0", false, true),
              FakePort("Launchpad Pro", 28, "28:0", true, true), FakePort("Launchpad Pro", 28, "28:1", true, true),
              FakePort("Synth", 30, "30:0", false, true)});
    // Outputs take their port from the input they pair with. The two launchpads are separate
    // clients, one with only an input and one with only an output, so nothing but the name can
    // bring them together.
    Lists.EnumerateMIDIDevices();
    // Inputs: Panorama P4, its MIDIIN2, launchpad, Launchpad Pro, its MIDIIN2.
    EXPECT_EQ(InputPorts(), (std::vector<int32_t>{-1, 160, 115, -1, 195}));
    // Outputs: mapper; Panorama P4 (the type-0 input of its name); its MIDIOUT2; LAUNCHPAD
    // (equal names but for case); Launchpad Pro; its MIDIOUT2; Synth.
    EXPECT_EQ(OutputPorts(), (std::vector<int32_t>{-1, -1, 160, 115, -1, 195, -1}));
    EXPECT_EQ(Links.Form.MIDIOutList[6], (std::vector<std::string>{"Synth", "MIDI hardware port"}));

    for (auto& In : Lists.MIDIInDevices)
        In->Enabled = true;
    Lists.OpenMIDIOutputs(-1);
    Lists.OpenMIDIInputs(-1);
    // Links follow equal port numbers: 160, 115 and 195 each join an input to an output, and the
    // output then reports the input's controller type. The first input has port -1, which matches
    // nothing although an output has -1 too.
    EXPECT_EQ(Lists.MIDIInDevices[1]->LinkedDevice(), Lists.MIDIOutDevices[2].get());
    EXPECT_EQ(Lists.MIDIOutDevices[2]->CtrlType(), 36);
    EXPECT_EQ(Lists.MIDIInDevices[2]->LinkedDevice(), Lists.MIDIOutDevices[3].get());
    EXPECT_EQ(Lists.MIDIInDevices[4]->LinkedDevice(), Lists.MIDIOutDevices[5].get());
    EXPECT_EQ(Lists.MIDIInDevices[0]->LinkedDevice(), nullptr);
    // Only linked inputs are listed here, in the order of the input rows.
    EXPECT_EQ(Lists.InitializedMIDIDevices,
              (std::vector<TMIDIInDevice*>{Lists.MIDIInDevices[1].get(), Lists.MIDIInDevices[2].get(),
                                            Lists.MIDIInDevices[4].get()}));
    EXPECT_EQ(Links.Log, (std::vector<std::string>{"Opening MIDI output devices", "Opening MIDI input devices"}));
}

TEST_F(MIDIDeviceLists, OnlyTheFirstInputOfAPortIsLinkedAndActive)
{
    UsePorts({FakePort("Launchpad", 20, "20:0", true, true), FakePort("Launchpad S", 24, "24:0", true, false)});
    OpenAll();
    // The test rests on this clash: two different types with the same default port.
    ASSERT_EQ(InputPorts(), (std::vector<int32_t>{115, 115}));
    EXPECT_TRUE(Lists.MIDIInDevices[0]->DeviceOpen);
    EXPECT_TRUE(Lists.MIDIInDevices[1]->DeviceOpen);
    EXPECT_EQ(Lists.MIDIInDevices[0]->LinkedDevice(), Lists.MIDIOutDevices[1].get());
    // The second input opens like the first but finds the port taken, so it gets neither an output
    // nor a place among the initialized devices.
    EXPECT_EQ(Lists.MIDIInDevices[1]->LinkedDevice(), nullptr);
    EXPECT_EQ(Lists.InitializedMIDIDevices, std::vector<TMIDIInDevice*>{Lists.MIDIInDevices[0].get()});
    // The Launchpad's output takes the program's MIDI; the mapper has no port number.
    EXPECT_FALSE(Lists.MIDIOutDevices[0]->DeviceOpen);
    EXPECT_EQ(OutPorts, TMIDIOutList{Lists.MIDIOutDevices[1].get()});
    EXPECT_EQ(Lists.MIDIInDevices[0]->RPN_Type, -1);  // its Init ran
}

TEST_F(MIDIDeviceLists, WithSongMIDIOutputOffNoHardwareScriptIsActive)
{
    UsePorts({FakePort("Launchpad", 20, "20:0", true, true)});
    Links.OutputOn = false;
    OpenAll();
    // The switch concerns outputs only, so the input opens all the same. Its script needs an open
    // output and therefore stays inactive.
    EXPECT_TRUE(Lists.MIDIInDevices[0]->DeviceOpen);
    EXPECT_FALSE(Lists.MIDIOutDevices[1]->DeviceOpen);
    EXPECT_TRUE(Lists.InitializedMIDIDevices.empty());
    EXPECT_TRUE(OutPorts.empty());
    // A clock output opens without song MIDI output, and still drives no script.
    Links.Sync = 1;
    // A clock output needs both the global sync switch and the flag of its own row.
    Lists.MIDIOutDevices[1]->Sync = true;
    Lists.OpenMIDIOutputs(-1);
    EXPECT_TRUE(Lists.MIDIOutDevices[1]->DeviceOpen);
    // The output is open for the clock alone, so being open does not by itself activate the script
    // of the input on its port.
    EXPECT_EQ(Lists.MIDIClockOutputs, TMIDIOutList{Lists.MIDIOutDevices[1].get()});
    EXPECT_TRUE(Lists.InitializedMIDIDevices.empty());
}

TEST_F(MIDIDeviceLists, APortThatDoesNotOpenIsReportedAndStaysListedClosed)
{
    UsePorts({FakePort("Launchpad", 20, "20:0", true, true), FakePort("Keys", 24, "24:0", true, true)});
    // Both directions of Keys have this address, so its input and its output fail alike.
    System->Refused = {"24:0"};
    // A row at port -1 is not opened, as the mapper shows, so without a number here the output
    // would not be tried and no error would come from it.
    Links.Ini->WriteInteger(u"Devices\\MIDI output\\Keys", u"Port", 3);
    OpenAll();
    // The output's box comes first because OpenAll opens outputs before inputs. Each entry is the
    // title and the text joined by a bar.
    EXPECT_EQ(Links.Boxes, (std::vector<std::string>{"Error from MIDI driver|" + TMidiOutput::GetErrorText(MMSYSERR_ALLOCATED),
                                                     "Error|" + TMIDIInput::GetErrorText(MMSYSERR_ALLOCATED)}));
    ASSERT_EQ(Lists.MIDIInDevices.size(), 2u);
    EXPECT_FALSE(Lists.MIDIInDevices[1]->DeviceOpen);
    // After a failed open the device keeps no input object, so code that reaches for MIDIIn must
    // check DeviceOpen or the pointer first.
    EXPECT_EQ(Lists.MIDIInDevices[1]->MIDIIn, nullptr);
    EXPECT_FALSE(Lists.MIDIOutDevices[2]->DeviceOpen);
    // The others opened.
    EXPECT_TRUE(Lists.MIDIInDevices[0]->DeviceOpen);
    EXPECT_TRUE(Lists.MIDIOutDevices[1]->DeviceOpen);
}

TEST_F(MIDIDeviceLists, TheEditedRowTakesTheSettingsWindowsControls)
{
    UsePorts({FakePort("Keys", 20, "20:0", true, true), FakePort("Pads", 24, "24:0", true, false)});
    Lists.EnumerateMIDIDevices();
    Links.Form.InPortSel = 7;
    Links.Form.MIDIInEnableBox = true;
    Links.Form.MIDIInCtrlSelectVisible = true;
    Links.Form.MIDIInCtrlSelect = 26;
    // Row 1 is Pads. It is enabled only through the window's box, while Keys in row 0 keeps its
    // own disabled state and stays closed.
    Lists.OpenMIDIInputs(1);
    EXPECT_FALSE(Lists.MIDIInDevices[0]->DeviceOpen);
    EXPECT_TRUE(Lists.MIDIInDevices[1]->DeviceOpen);
    EXPECT_EQ(Lists.MIDIInDevices[1]->PortNum, 7);
    EXPECT_EQ(Lists.MIDIInDevices[1]->CtrlType(), 26);
    Links.Form.OutPortSel = 7;
    // Output row 1 is Keys, since row 0 is the mapper. It gets the same port 7 as the Pads input.
    Lists.OpenMIDIOutputs(1);
    EXPECT_EQ(Lists.MIDIOutDevices[1]->PortNum, 7);
    // The output's link takes the script's type.
    Lists.OpenMIDIInputs(-1);
    // Pads and Keys have different names, so this link comes from the shared port number alone.
    EXPECT_EQ(Lists.MIDIInDevices[1]->LinkedDevice(), Lists.MIDIOutDevices[1].get());
    EXPECT_EQ(Lists.MIDIOutDevices[1]->CtrlType(), 26);
    // With MIDI input off every input closes.
    Links.InputOn = false;
    // The rows keep their own enabled flags; the global switch overrules them, and with no input
    // open no script stays active.
    Lists.OpenMIDIInputs(-1);
    EXPECT_FALSE(Lists.MIDIInDevices[1]->DeviceOpen);
    EXPECT_TRUE(Lists.InitializedMIDIDevices.empty());
}

TEST_F(MIDIDeviceLists, StoredSettingsWinAndDefaultsAreWrittenAtTheEnd)
{
    UsePorts({FakePort("Launchpad", 20, "20:0", true, true), FakePort("Keys", 24, "24:0", true, false)});
    Links.Ini->WriteInteger(u"Devices\\MIDI input\\Launchpad", u"Port", 300);
    Links.Ini->WriteBool(u"Devices\\MIDI input\\Keys", u"Enabled", true);
    Links.Ini->WriteInteger(u"Devices\\MIDI input\\Keys", u"Type", 17);
    Links.Ini->WriteBool(u"Devices\\MIDI output\\Launchpad", u"Sync", true);
    // Enumerating reads the values stored above. What is stored wins over the default: 300 in
    // place of the Launchpad's 115, and type 17 for Keys.
    Lists.EnumerateMIDIDevices();
    EXPECT_EQ(Lists.MIDIInDevices[0]->PortNum, 300);
    // Nothing was stored for this flag, so it takes its default, off.
    EXPECT_FALSE(Lists.MIDIInDevices[0]->Enabled);
    EXPECT_TRUE(Lists.MIDIInDevices[1]->Enabled);
    EXPECT_EQ(Lists.MIDIInDevices[1]->CtrlType(), 17);
    // The output took the input's stored port.
    EXPECT_EQ(Lists.MIDIOutDevices[1]->PortNum, 300);
    EXPECT_TRUE(Lists.MIDIOutDevices[1]->Sync);

    // Writes the settings of each row and then empties both lists, so what follows can only be
    // read from the settings.
    Lists.SaveAndFreeMIDIDevices();
    EXPECT_TRUE(Lists.MIDIInDevices.empty());
    EXPECT_TRUE(Lists.MIDIOutDevices.empty());
    TQuickRegIniFile& Ini = *Links.Ini;
    // The fallback 0 differs from each value expected here, so a match proves that the value was
    // written, including the detected type 26 and the -1 of a device without a port.
    EXPECT_EQ(Ini.ReadInteger(u"Devices\\MIDI input\\Launchpad", u"Port", 0), 300);
    EXPECT_EQ(Ini.ReadInteger(u"Devices\\MIDI input\\Launchpad", u"Type", 0), 26);
    // The fallback "?" tells a stored 0 from a missing entry.
    EXPECT_EQ(Ini.ReadString(u"Devices\\MIDI input\\Launchpad", u"Enabled", u"?"), u"0");
    EXPECT_EQ(Ini.ReadInteger(u"Devices\\MIDI input\\Keys", u"Port", 0), -1);
    EXPECT_EQ(Ini.ReadInteger(u"Devices\\MIDI output\\Launchpad", u"Port", 0), 300);
    EXPECT_EQ(Ini.ReadInteger(u"Devices\\MIDI output\\Microsoft MIDI Mapper", u"Port", 0), -1);
}

TEST_F(MIDIDeviceLists, PluginModeKeepsItsOwnSectionAndTheHostsRow)
{
    UsePorts({FakePort("Launchpad", 20, "20:0", true, true)});
    Links.Plugin = true;
    Links.Ini->WriteInteger(u"Plugin version specific\\Devices\\MIDI input\\Launchpad", u"Port", 120);
    Links.Ini->WriteInteger(u"Plugin version specific\\Devices\\MIDI output\\Host MIDI", u"Port", 12);
    // The plugin switch is set before this, because it decides which section is read and whether
    // the host gets a row.
    OpenAll();
    EXPECT_EQ(Lists.MIDIInDevices[0]->PortNum, 120);
    // The mapper, the Launchpad and, last, the host's row.
    ASSERT_EQ(Lists.MIDIOutDevices.size(), 3u);
    const TMIDIOutDevice& Host = *Lists.MIDIOutDevices[2];
    EXPECT_EQ(Host.Name, "Host MIDI");
    EXPECT_EQ(Host.DeviceType, MDT_Internal);
    EXPECT_EQ(Lists.HostMIDIPort, 12);
    EXPECT_TRUE(Host.DeviceOpen);
    // The host's row counts as open without a hardware output behind it. It is also left out of
    // OutPorts, so code that walks that list does not meet a null MIDIOut there.
    EXPECT_EQ(Host.MIDIOut, nullptr);
    EXPECT_EQ(Links.Form.MIDIOutList[2], (std::vector<std::string>{"Host MIDI", "Internal"}));
    EXPECT_EQ(std::count(OutPorts.begin(), OutPorts.end(), &Host), 0);
    Lists.SaveAndFreeMIDIDevices();
    EXPECT_EQ(Links.Ini->ReadInteger(u"Plugin version specific\\Devices\\MIDI output\\Host MIDI", u"Port", 0), 12);
    // The fallback 0 comes back, so saving in plugin mode wrote no port to the standalone section.
    EXPECT_EQ(Links.Ini->ReadInteger(u"Devices\\MIDI input\\Launchpad", u"Port", 0), 0);
}

TEST_F(MIDIDeviceLists, ARescanLeavesMIDISyncOff)
{
    UsePorts({FakePort("Synth", 20, "20:0", false, true)});
    Links.Sync = 1;
    Links.Ini->WriteBool(u"Devices\\MIDI output\\Synth", u"Sync", true);
    // The output needs a port number to be opened for song MIDI, which the check of OutPorts after
    // the rescan relies on.
    Links.Ini->WriteInteger(u"Devices\\MIDI output\\Synth", u"Port", 5);
    OpenAll();
    ASSERT_EQ(Lists.MIDIClockOutputs, TMIDIOutList{Lists.MIDIOutDevices[1].get()});
    Lists.RescanMIDIDevices();
    // The global switch goes off and stays off, although the row's own flag is read back as set.
    // That is why the clock list is empty while the output is open again.
    EXPECT_EQ(Links.Sync, 0);
    EXPECT_TRUE(Lists.MIDIClockOutputs.empty());
    // The switches are back: MIDI goes to the new objects.
    EXPECT_TRUE(Links.InputOn);
    EXPECT_TRUE(Links.OutputOn);
    // Compared with the row as it is now: a pointer left over from before the rescan would not
    // match.
    EXPECT_EQ(OutPorts, TMIDIOutList{Lists.MIDIOutDevices[1].get()});
    EXPECT_TRUE(Lists.MIDIOutDevices[1]->Sync);
    EXPECT_TRUE(Links.Boxes.empty());
}

TEST_F(MIDIDeviceLists, TheDeviceCheckRescansOnlyWhenThePortsChanged)
{
    UsePorts({FakePort("Launchpad", 20, "20:0", true, true), FakePort("Keys", 24, "24:0", true, false)});
    OpenAll();
    // Kept only to compare addresses: the same object after a check means that the lists were not
    // rebuilt.
    const TMIDIInDevice* Before = Lists.MIDIInDevices[0].get();
    Lists.CheckMIDIDeviceChanges();
    EXPECT_TRUE(Links.Hints.empty());
    EXPECT_EQ(Lists.MIDIInDevices[0].get(), Before);

    {
        // The backend reads the ports too, so they are changed under the lock. Only the name
        // changes and the address stays "24:0", so the check must notice a new name on an old
        // address.
        std::lock_guard Hold(System->Lock);
        System->Ports[1].Client = "Drums";
    }
    Lists.CheckMIDIDeviceChanges();
    EXPECT_EQ(Links.Hints, std::vector<std::string>{"MIDI devices have changed... refreshing..."});
    ASSERT_EQ(Lists.MIDIInDevices.size(), 2u);
    EXPECT_EQ(Lists.MIDIInDevices[1]->Name, "Drums");
    // The rescan kept what was set: the Launchpad is open and linked again.
    EXPECT_TRUE(Lists.MIDIInDevices[0]->DeviceOpen);
    EXPECT_EQ(Lists.MIDIInDevices[0]->LinkedDevice(), Lists.MIDIOutDevices[1].get());
    Lists.CheckMIDIDeviceChanges();
    // Still one hint: after the rescan the new ports are what the next check compares with.
    EXPECT_EQ(Links.Hints.size(), 1u);
    EXPECT_TRUE(Links.Boxes.empty());
}

TEST_F(MIDIDeviceLists, AClassChangeKeepsThePortOpenAndPaired)
{
    UsePorts({FakePort("Launchpad", 20, "20:0", true, true)});
    OpenAll();
    // A device of another class than its type's, as a script's would be.
    auto Script = std::make_unique<TMIDIInDevice_Plugin>();
    TMIDIInDevice& Listed = *Lists.MIDIInDevices[0];
    Script->SetCtrlType(Listed.CtrlType());
    Script->Name = Listed.Name;
    Script->DeviceType = MDT_MIDI;
    Script->PortNum = Listed.PortNum;
    Script->Enabled = true;
    Script->DeviceIndex = Listed.DeviceIndex;
    // The listed device lets go of the port first, since the script device opens the same
    // DeviceIndex.
    Listed.DestroyDevice();
    Script->CreateDevice();
    ASSERT_TRUE(Script->DeviceOpen);
    Script->SetLinkedDevice(Lists.MIDIOutDevices[1].get());
    // Remembered to show that the open input itself moves to the new object and is not closed and
    // opened again.
    const TMIDIInput* Port = Script->MIDIIn.get();

    std::unique_ptr<TMIDIInDevice> Changed = ChangeDeviceClass(std::move(Script));
    // typeid compares the exact class, so a derived device would not pass.
    EXPECT_EQ(typeid(*Changed), typeid(TMIDIInDevice));
    EXPECT_TRUE(Changed->DeviceOpen);
    EXPECT_EQ(Changed->MIDIIn.get(), Port);
    // The tag leads from the input back to its device. It must follow the move, or it would still
    // point to the object that is gone.
    EXPECT_EQ(Changed->MIDIIn->Tag, Changed.get());
    EXPECT_EQ(Changed->CtrlType(), 26);
    EXPECT_EQ(Changed->PortNum, 115);
    EXPECT_EQ(Changed->LinkedDevice(), Lists.MIDIOutDevices[1].get());
    // The link is kept on both sides, so the output must be turned to the new object as well.
    EXPECT_EQ(Lists.MIDIOutDevices[1]->LinkedDevice(), Changed.get());
    // The old object went without closing the port.
    EXPECT_EQ(System->Inputs.count("20:0"), 1u);
    // Of its own class already: the same object back.
    TMIDIInDevice* Same = Changed.get();
    // The address was taken beforehand because the move empties Changed. The returned pointer is a
    // temporary, so the device lives only to the end of this statement.
    EXPECT_EQ(ChangeDeviceClass(std::move(Changed)).get(), Same);
}

} // namespace
