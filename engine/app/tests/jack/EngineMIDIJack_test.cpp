// A keyboard outside the process plays the program: a python-rtmidi peer's note on and off
// reach the engine through a JACK server of the test's own, and the selected channel starts one
// voice and releases it, the output playing into that server.
#include "Units/base/QuickRegIniFile.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/VoiceEngine.h"
#include "platform/midi/tests/JackMIDIRig.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "platform/win/Messages.h"
#include "platform/win/PICriticalSection.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"
#include "testing/TempVelvonaHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// The GUI thread's messages (where MIDI input arrives) until Done or the time is up.
bool PumpUntil(const std::function<bool()>& Done, int Milliseconds)
{
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    TMsg Msg;
    while (!Done() && std::chrono::steady_clock::now() < Until) {
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Done();
}

TEST(EngineMIDIJack, APeersNoteStartsAndReleasesOneVoiceOnTheSelectedChannel)
{
    VN_REQUIRE_TOOLS("jackd", "python3-rtmidi");
    vntest::TTempVelvonaHome Home;
    miditest::TJackMIDIRig Rig;
    ASSERT_TRUE(Rig.Probe) << "the JACK server did not start";
    miditest::TPeerProgram Peer({"/usr/bin/python3", VN_MIDI_PEER, "vnkeys"}, Rig.TempFile("peer"));
    ASSERT_TRUE(Peer.AwaitOutput("ready")) << "the python-rtmidi peer did not start";
    ASSERT_GE(miditest::TJackMIDIRig::AwaitPort(true, u"vnkeys"), 0);

    vntest::TScopedOverride<std::u16string> Section(DevicesSection, u"Devices");
    TQuickRegIniFile Settings(u"Software\\Quorvane\\Velvona test");
    Settings.WriteBool(DevicesSection + u"\\MIDI input\\vnkeys", u"Enabled", true);
    vntest::TScopedOverride<TQuickRegIniFile*> Installed(AppSettingsFile, &Settings);
    TEngineObjects E;
    vntest::TScopedOverride<TEngineObjects*> Engine(EngineObjects, &E);
    // A sampler with a sound long enough to hold: a second of a quiet sine.
    vntest::TTempFolder Files;
    WriteTestWAV(Files.Path("Held.wav"), 44100, 44100, [](int32_t I) { return 0.2 * std::sin(I * 0.05); });
    TPublicChannel& Keys = InsertChannel(E.Rack(), InsertAtEnd, false);
    LoadPublicChannelSample(E.SampleWork(), Keys, Utf8ToUtf16(Files.Path("Held.wav")), 0);
    E.Rack().ChanList.GetChannel(0)->Selected = false;
    Keys.Selected = true;
    E.OpenAudioOutput("JACK", false);
    E.MIDIDevices().StartDevices(false, true);

    const auto VoicesOf = [&](int32_t State) {
        TPICriticalSectionLock Lock(E.Mix().MixLock);  // the output thread starts and ends them
        int32_t Count = 0;
        for (int32_t I = 0; I < E.Voices().ActiveVoiceCount(); ++I) {
            const TMixVoice* V = E.Voices().Voice(I);
            Count += V->ParentChannel == &Keys && V->MixState == State;
        }
        return Count;
    };
    // JACK connects the peer to our input a little after it opened: notes until one sounds.
    bool Started = false;
    for (int Try = 0; Try < 20 && !Started; ++Try) {
        Peer.Say("on 60");
        Started = PumpUntil([&] { return VoicesOf(MS_Playing) > 0; }, 500);
        Peer.Say("off 60");
        PumpUntil([&] { return VoicesOf(MS_Playing) == 0; }, 500);
    }
    ASSERT_TRUE(Started) << "no note of the peer reached the selected channel";
    ASSERT_TRUE(PumpUntil([&] { return VoicesOf(MS_Playing) == 0; }, 2000));

    Peer.Say("on 62");
    ASSERT_TRUE(PumpUntil([&] { return VoicesOf(MS_Playing) == 1; }, 3000));
    EXPECT_EQ(VoicesOf(MS_Playing), 1);
    Peer.Say("off 62");
    EXPECT_TRUE(PumpUntil([&] { return VoicesOf(MS_Playing) == 0; }, 3000)) << "the note-off released it";
    Peer.Say("quit");
}

} // namespace
