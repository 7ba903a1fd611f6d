// The program's MIDI clock on a JACK server of the test's own: a song plays for two seconds on
// the null device, and jack_midi_dump records one clock byte for every fourth tick played.
#include "Units/base/QuickRegIniFile.h"
#include "engine/app/EngineMIDIClock.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/tests/DemoSamples.h"
#include "engine/channels/ChannelRack.h"
#include "engine/midi/MIDIDeviceLists.h"
#include "platform/midi/tests/JackMIDIRig.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"
#include "testing/TempVelvonaHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

TEST(EngineMIDIClockJack, TwoSecondsOfTheSongSendAClockForEveryFourthTickPlayed)
{
    VN_REQUIRE_TOOLS("jackd", "jack_midi_dump");
    vntest::TTempVelvonaHome Home;
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
    miditest::TJackMIDIRig Rig;
    ASSERT_TRUE(Rig.Probe) << "the JACK server did not start";
    miditest::TMIDIDump Dump(Rig);
    ASSERT_GE(Dump.Output, 0) << "jack_midi_dump's port is not listed";

    // The monitor's port as the user sets it up: a port number and the sync box ticked.
    vntest::TScopedOverride<std::u16string> Section(DevicesSection, u"Devices");
    TQuickRegIniFile Settings(u"Software\\Quorvane\\Velvona test");
    Settings.WriteInteger(DevicesSection + u"\\MIDI output\\midi-monitor", u"Port", 0);
    Settings.WriteBool(DevicesSection + u"\\MIDI output\\midi-monitor", u"Sync", true);
    vntest::TScopedOverride<TQuickRegIniFile*> Installed(AppSettingsFile, &Settings);
    TEngineObjects E;
    vntest::TScopedOverride<TEngineObjects*> Engine(EngineObjects, &E);
    // Four bars of song, longer than the play: the position never wraps.
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    demo::BuildSineNote(E.SampleWork(), E.Song(), *E.Rack().ChanList.GetChannel(0), Files);
    for (int32_t Bar = 1; Bar < 4; ++Bar)
        demo::AddPatternClip(E.Song(), Bar * 384);
    E.OpenAudioOutput("null", false);
    E.MIDIDevices().StartDevices(true, false);
    ASSERT_FALSE(E.MIDIDevices().Lists().MIDIClockOutputs.empty()) << "the monitor is no sync output";

    // The output runs a while before the play, as it does for a user.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    E.Play(true);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The clock's own stop first; the transport's stop does more before it reaches the clock.
    // The song plays on meanwhile, so the ticks are the last ones the clock handled.
    E.MIDIClock().StopMIDIThread();
    const int32_t Ticks = E.MIDIClock().Clock().LastTick();
    E.Stop();
    ASSERT_GT(Ticks, 400) << "two seconds at 140 BPM are 448 ticks";
    const size_t Played = size_t(Ticks / 4 + 1);
    const auto Dumped = Dump.AwaitMessages(Played + 3);
    const size_t Clocks = size_t(std::count(Dumped.begin(), Dumped.end(), std::vector<uint8_t>{0xF8}));
    EXPECT_GE(Clocks + 1, Played);
    EXPECT_LE(Clocks, Played + 1);
    E.CloseAudioOutput();
}

} // namespace
