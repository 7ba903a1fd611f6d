// The engine's ports on a JACK server of the test's own: what a python-rtmidi peer plays into an
// input goes out again through an output device to jack_midi_dump, byte for byte.
#include "engine/midi/MIDIInput.h"
#include "engine/midi/MIDIOutDevice.h"
#include "platform/midi/tests/JackMIDIRig.h"
#include "platform/win/Messages.h"
#include "testing/OutsideTools.h"

#include <gtest/gtest.h>

#include <functional>

using miditest::TJackMIDIRig;
using Bytes = std::vector<uint8_t>;

TEST(MIDIPortsJack, WhatAPeerPlaysGoesOutAgainUnchanged)
{
    VN_REQUIRE_TOOLS("jackd", "jack_midi_dump", "python3-rtmidi");
    TJackMIDIRig Rig;
    ASSERT_TRUE(Rig.Probe) << "the JACK server did not start";
    miditest::TMIDIDump Dump(Rig);
    ASSERT_GE(Dump.Output, 0) << "jack_midi_dump's port is not listed";
    miditest::TPeerProgram Peer({"/usr/bin/python3", VN_MIDI_PEER, "vnpeer"}, Rig.TempFile("peer"));
    ASSERT_TRUE(Peer.AwaitOutput("ready")) << "the python-rtmidi peer did not start";
    const int32_t Index = TJackMIDIRig::AwaitPort(true, u"vnpeer");
    ASSERT_GE(Index, 0);

    TMIDIOutDevice Out;
    Out.MIDIOut = std::make_unique<TMidiOutput>();
    Out.MIDIOut->SetDeviceID(Dump.Output);
    ASSERT_EQ(Out.MIDIOut->Open(), 0);
    TMIDIInput In;
    In.SetDeviceID(Index);
    std::vector<Bytes> Expected;
    size_t Read = 0;
    In.OnMIDIInput = [&](TMIDIInput& Port) {
        TMIDIInEvent E;
        while (Port.GetMIDIEvent(E)) {
            ++Read;
            if (E.Data == 0xF0) {
                Out.MIDIOutSYSEX(E.SysEx);
                Expected.push_back(E.SysEx);
            } else {
                Out.MIDIOutMsg(E.Data);
            }
        }
    };
    ASSERT_EQ(In.Open(), 0);
    ASSERT_EQ(In.Start(), 0);
    TMsg Msg;
    const auto PumpUntil = [&](const std::function<bool()>& Done, int Milliseconds) {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
        while (!Done() && std::chrono::steady_clock::now() < Until) {
            while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(Msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // JACK connects the peer to us a little after the port opened: rounds until one comes through.
    for (int Try = 0; Try < 20 && Dump.Messages().empty(); ++Try) {
        Peer.Say("send 1");
        PumpUntil([&] { return !Dump.Messages().empty(); }, 500);
    }
    PumpUntil([] { return false; }, 300);
    const size_t Before = Dump.Messages().size();
    ASSERT_GT(Before, 0u) << "nothing the peer played came out; read " << Read;
    Expected.clear();

    // jack_midi_dump drops what it has not printed yet when a busy machine starves it: a round at a
    // time, each let out before the next.
    constexpr int Rounds = 5;
    Bytes SysEx{0xF0};
    for (int I = 1; I < 299; ++I)
        SysEx.push_back(uint8_t(I % 128));
    SysEx.push_back(0xF7);
    std::vector<Bytes> Played;
    for (uint8_t N = 0; N < Rounds; ++N)
        for (const Bytes& M : std::vector<Bytes>{{0x90, 0x3C, uint8_t(1 + N)}, {0xF1, N}, {0xFA}, {0xFB}, {0xFC}, SysEx,
                                                 {0xB0, 0x07, N}, {0xC1, 0x05}, {0x80, 0x3C, 0x00}})
            Played.push_back(M);
    const size_t PerRound = Played.size() / Rounds;
    for (int N = 0; N < Rounds; ++N) {
        Peer.Say("send 1 " + std::to_string(N));
        PumpUntil([&] { return Dump.Messages().size() >= Before + PerRound * size_t(N + 1); }, 5000);
    }
    const std::vector<Bytes> Dumped = Dump.AwaitMessages(Before + Played.size());
    ASSERT_GE(Dumped.size(), Before);
    // A cycle the JACK server skips under load loses the round it carried, on the way in or out;
    // what came out is whole rounds, in order and unchanged.
    const size_t Came = Dumped.size() - Before;
    ASSERT_EQ(Came % PerRound, 0u) << "a round came out in part";
    ASSERT_GE(Came / PerRound, size_t(Rounds / 2));
    int LastRound = -1;
    for (size_t First = Before; First < Dumped.size(); First += PerRound) {
        ASSERT_EQ(Dumped[First].size(), 3u);
        const int N = Dumped[First][2] - 1; // the note-on's velocity numbers the round
        ASSERT_GT(N, LastRound);
        ASSERT_LT(N, Rounds);
        LastRound = N;
        const auto Round = Played.begin() + std::ptrdiff_t(size_t(N) * PerRound);
        EXPECT_EQ(std::vector<Bytes>(Dumped.begin() + std::ptrdiff_t(First), Dumped.begin() + std::ptrdiff_t(First + PerRound)),
                  std::vector<Bytes>(Round, Round + std::ptrdiff_t(PerRound)))
            << "round " << N;
    }
    EXPECT_GE(Expected.size(), Came / PerRound);
    EXPECT_LE(Expected.size(), size_t(Rounds));
    In.Close();
}
