// The device lists on a JACK server of the test's own: a controller that appears is found by the
// device check, typed, numbered, paired and made active.
#include "engine/midi/MIDIDeviceLists.h"
#include "engine/midi/tests/MIDIRecordingLinks.h"
#include "Units/base/VistaUtil.h"
#include "platform/midi/tests/JackMIDIRig.h"
#include "testing/OutsideTools.h"
#include "testing/TempVelvonaHome.h"

#include <gtest/gtest.h>

namespace {

// Enumerates and opens what the server has first, then adds a peer, so the new device can only
// come in through CheckMIDIDeviceChanges.
TEST(MIDIDevicesJack, AControllerThatAppearsIsFoundPairedAndActive)
{
    VN_REQUIRE_TOOLS("jackd");
    vntest::TTempVelvonaHome Home;
    miditest::TJackMIDIRig Rig;
    ASSERT_TRUE(Rig.Probe) << "the JACK server did not start";
    miditest::TRecordingMIDILinks Links;
    Links.Ini = std::make_unique<TQuickRegIniFile>(u"Software\\Quorvane\\Velvona test");
    // Stored before the first enumeration, under the same name the peer takes below, so the
    // setting is there when the device is found.
    Links.Ini->WriteBool(u"Devices\\MIDI input\\Launchpad MK2", u"Enabled", true);
    TRWLockRecord OutLock;
    InitRWLock(OutLock);
    TMIDIOutList OutPorts;
    {
        TMIDIDeviceLists Lists(OutLock, OutPorts);
        Links.Lists = &Lists;
        Lists.EnumerateMIDIDevices();
        Lists.OpenMIDIOutputs(-1);
        Lists.OpenMIDIInputs(-1);
        // The server may list ports of its own, so the test checks for one device more and not for
        // a fixed number.
        const size_t Before = Lists.MIDIInDevices.size();

        jack_client_t* Peer = Rig.Server.Connect("Launchpad MK2");
        ASSERT_NE(Peer, nullptr);
        // Directions are the peer's: its input port is an output device to the engine, and its
        // output port an input device.
        jack_port_register(Peer, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_port_register(Peer, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        ASSERT_EQ(jack_activate(Peer), 0);
        // Both directions must be listed before the check runs; otherwise it could find only one
        // half, and there would be nothing to pair.
        ASSERT_GE(miditest::TJackMIDIRig::AwaitPort(true, u"Launchpad MK2"), 0);
        ASSERT_GE(miditest::TJackMIDIRig::AwaitPort(false, u"Launchpad MK2"), 0);

        Lists.CheckMIDIDeviceChanges();
        // Comparing the whole vector also proves that the refresh was announced exactly once.
        EXPECT_EQ(Links.Hints, std::vector<std::string>{"MIDI devices have changed... refreshing..."});
        ASSERT_EQ(Lists.MIDIInDevices.size(), Before + 1);
        // Points into MIDIInDevices without owning the device, so it must not be used after
        // SaveAndFreeMIDIDevices.
        TMIDIInDevice* Launchpad = nullptr;
        for (const auto& In : Lists.MIDIInDevices)
            if (In->Name == "Launchpad MK2")
                Launchpad = In.get();
        ASSERT_NE(Launchpad, nullptr);
        EXPECT_EQ(Launchpad->CtrlType(), 54);
        EXPECT_EQ(Launchpad->PortNum, 215);
        EXPECT_TRUE(Launchpad->DeviceOpen);
        ASSERT_NE(Launchpad->LinkedDevice(), nullptr);
        EXPECT_EQ(Launchpad->LinkedDevice()->Name, "Launchpad MK2");
        EXPECT_TRUE(Launchpad->LinkedDevice()->DeviceOpen);
        EXPECT_EQ(std::count(Lists.InitializedMIDIDevices.begin(), Lists.InitializedMIDIDevices.end(), Launchpad), 1);
        EXPECT_EQ(Launchpad->RPN_Type, -1);  // its Init ran

        // The devices are freed while the peer still exists and before the lock they were given is
        // done with.
        Lists.SaveAndFreeMIDIDevices();
        jack_client_close(Peer);
    }
    DoneRWLock(OutLock);
}

} // namespace
