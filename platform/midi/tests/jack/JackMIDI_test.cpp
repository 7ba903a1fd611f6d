// The MIDI ports on JACK against peers outside the process: jack_midi_dump reads what our outputs
// send, a python-rtmidi client sends to our inputs, and its port coming and going is noticed.
#include "platform/midi/tests/JackMIDIRig.h"
#include "platform/win/Messages.h"
#include "testing/OutsideTools.h"

#include <gtest/gtest.h>

using miditest::TJackMIDIRig;
using Bytes = std::vector<uint8_t>;

namespace {

struct TReceived {
    uint32_t Time;
    uint32_t Data;
    Bytes SysEx;
};

// Reserved ahead and written without locks: the proc runs on JACK's process thread.
struct TInbox {
    static constexpr size_t Capacity = 4096;
    std::vector<TReceived> Items = std::vector<TReceived>(Capacity);
    std::atomic<size_t> Count{0};
    TInbox()
    {
        for (TReceived& R : Items)
            R.SysEx.reserve(1024);
    }
    static void Proc(void* Instance, uint32_t Time, uint32_t Data, const uint8_t* SysEx, size_t Length)
    {
        auto* Self = static_cast<TInbox*>(Instance);
        const size_t At = Self->Count.load(std::memory_order_relaxed);
        if (At == Capacity || Length > 1024)
            return;
        TReceived& R = Self->Items[At];
        R.Time = Time;
        R.Data = Data;
        R.SysEx.assign(SysEx, SysEx + Length);
        Self->Count.store(At + 1, std::memory_order_release);
    }
};

Bytes PeerSysEx()
{
    Bytes S{0xF0};
    for (int I = 1; I < 299; ++I)
        S.push_back(uint8_t(I % 128));
    S.push_back(0xF7);
    return S;
}

} // namespace

TEST(JackMIDI, OurOutputReachesAnotherClientByteForByte)
{
    VN_REQUIRE_TOOLS("jackd", "jack_midi_dump");
    TJackMIDIRig Rig;
    ASSERT_TRUE(Rig.Probe) << "the JACK server did not start";
    miditest::TMIDIDump Dump(Rig);
    ASSERT_GE(Dump.Output, 0) << "jack_midi_dump's port is not listed";
    TMIDIPortCaps Caps;
    ASSERT_EQ(MIDIOutCaps(Dump.Output, Caps), MMSYSERR_NOERROR);
    EXPECT_EQ(Caps.Technology, MOD_SWSYNTH);
    std::unique_ptr<TMIDIOut> Out;
    ASSERT_EQ(TMIDIOut::Open(Dump.Output, Out), MMSYSERR_NOERROR);
    // Our own client's ports never show.
    for (uint32_t I = 0, N = MIDIOutCount(); I < N; ++I) {
        ASSERT_EQ(MIDIOutCaps(int32_t(I), Caps), MMSYSERR_NOERROR);
        EXPECT_EQ(Caps.Name.find(u"Velvona"), std::u16string::npos);
    }

    Bytes SysEx(309);
    for (size_t I = 0; I < SysEx.size(); ++I)
        SysEx[I] = uint8_t((I * 7) % 128);
    SysEx.front() = 0xF0;
    SysEx.back() = 0xF7;
    std::vector<Bytes> Expected = {{0x90, 0x3C, 0x64}, {0xC2, 0x11}, SysEx, {0xF8}, {0xE0, 0x00, 0x40}, {0xF1, 0x31}};
    EXPECT_EQ(Out->ShortMsg(0x643C90), MMSYSERR_NOERROR);
    EXPECT_EQ(Out->ShortMsg(0x7711C2), MMSYSERR_NOERROR);
    EXPECT_EQ(Out->LongMsg(SysEx.data(), SysEx.size()), MMSYSERR_NOERROR);
    EXPECT_EQ(Out->ShortMsg(0xF8), MMSYSERR_NOERROR);
    EXPECT_EQ(Out->ShortMsg(0x4000E0), MMSYSERR_NOERROR);
    EXPECT_EQ(Out->ShortMsg(0x31F1), MMSYSERR_NOERROR);
    EXPECT_EQ(Dump.AwaitMessages(Expected.size()), Expected);
}

// A period's buffer holds a few hundred messages; what does not fit waits for the next period.
TEST(JackMIDI, ABurstLargerThanAPeriodHoldsArrivesWhole)
{
    VN_REQUIRE_TOOLS("jackd");
    // Every message counts: a period run without a late client would lose what it sent.
    TJackMIDIRig Rig({.Synchronous = true});
    ASSERT_TRUE(Rig.Probe) << "the JACK server did not start";
    constexpr size_t Burst = 16000;
    miditest::TJackMIDIReader Reader(Rig.Probe, Burst);
    const int32_t Index = TJackMIDIRig::AwaitPort(false, u"vn_probe");
    ASSERT_GE(Index, 0);
    std::unique_ptr<TMIDIOut> Out;
    ASSERT_EQ(TMIDIOut::Open(Index, Out), MMSYSERR_NOERROR);
    for (uint32_t I = 0; I < Burst; ++I)
        ASSERT_EQ(Out->ShortMsg(0xB0 | (I >> 7 & 0x7F) << 8 | (I & 0x7F) << 16), MMSYSERR_NOERROR);
    ASSERT_EQ(Reader.Await(Burst), Burst);
    for (uint32_t I = 0; I < Burst; ++I)
        ASSERT_EQ(Reader.At(I), 0xB0 | (I >> 7 & 0x7F) << 8 | (I & 0x7F) << 16) << I;
}

TEST(JackMIDI, APeersMessagesArriveWholeButClockAndActiveSensing)
{
    VN_REQUIRE_TOOLS("jackd", "python3-rtmidi");
    TJackMIDIRig Rig;
    ASSERT_TRUE(Rig.Probe) << "the JACK server did not start";
    miditest::TPeerProgram Peer({"/usr/bin/python3", std::string(VN_TEST_DATA) + "/midi_peer.py", "vnpeer"},
                                Rig.TempFile("peer"));
    ASSERT_TRUE(Peer.AwaitOutput("ready")) << "the python-rtmidi peer did not start";
    const int32_t Index = TJackMIDIRig::AwaitPort(true, u"vnpeer");
    ASSERT_GE(Index, 0);
    TInbox Inbox;
    std::unique_ptr<TMIDIIn> In;
    ASSERT_EQ(TMIDIIn::Open(uint32_t(Index), TInbox::Proc, &Inbox, In), MMSYSERR_NOERROR);
    ASSERT_EQ(In->Start(), MMSYSERR_NOERROR);
    const auto AwaitCount = [&](size_t Count, int Tries) {
        for (int Try = 0; Try < Tries && Inbox.Count.load() < Count; ++Try)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    // JACK carries the connection from a period or so after the port opened: a first round
    // until one comes through.
    for (int Try = 0; Try < 20 && Inbox.Count.load() == 0; ++Try) {
        Peer.Say("send 1");
        AwaitCount(1, 25);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const size_t Before = Inbox.Count.load();
    ASSERT_GT(Before, 0u) << "nothing the peer played came in";

    constexpr int Rounds = 20;
    Peer.Say("send " + std::to_string(Rounds));
    const size_t PerRound = 9;  // of the peer's eleven, all but F8 and FE
    // A loaded machine may stretch the rounds' delivery over seconds.
    AwaitCount(Before + Rounds * PerRound, 500);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    In.reset();
    // A cycle the JACK server skips (a client late under load) loses what it carried: rounds may
    // be missing whole, but what came is whole, in order and without clock or active sensing.
    const size_t Received = Inbox.Count.load() - Before;
    ASSERT_EQ(Received % PerRound, 0u) << "a round came in part";
    ASSERT_GE(Received / PerRound, size_t(Rounds / 2));
    int LastRound = -1;
    for (size_t Round = 0; Round < Received / PerRound; ++Round) {
        const size_t First = Before + Round * PerRound;
        const int N = int(Inbox.Items[First].Data >> 16) - 1; // the note-on's velocity numbers it
        ASSERT_GT(N, LastRound) << "round " << Round;
        ASSERT_LT(N, Rounds);
        LastRound = N;
        const uint32_t Expected[] = {0x3C90u | uint32_t(1 + N % 127) << 16, 0xF1u | uint32_t(N % 128) << 8, 0xFA, 0xFB, 0xFC,
                                     0xF0, 0x07B0u | uint32_t(N % 128) << 16, 0x05C1, 0x3C80};
        for (size_t K = 0; K < PerRound; ++K) {
            const TReceived& R = Inbox.Items[First + K];
            EXPECT_EQ(R.Data, Expected[K]) << "round " << N << ", message " << K;
            EXPECT_EQ(R.SysEx, R.Data == 0xF0 ? PeerSysEx() : Bytes());
        }
    }
    for (size_t I = 1; I < Inbox.Count.load(); ++I)
        EXPECT_LE(int32_t(Inbox.Items[I - 1].Time - Inbox.Items[I].Time), 0);
}

TEST(JackMIDI, APeerPortComingAndGoingIsNoticedOnceEach)
{
    VN_REQUIRE_TOOLS("jackd", "python3-rtmidi");
    TJackMIDIRig Rig;
    ASSERT_TRUE(Rig.Probe) << "the JACK server did not start";
    int32_t Notices = 0;
    HWND Wnd = AllocateHWnd([&](HWND, UINT Msg, WPARAM WParam, LPARAM) -> LRESULT {
        if (Msg == WM_DEVICECHANGE && WParam == DBT_DEVNODES_CHANGED)
            ++Notices;
        return 0;
    });
    SetMIDIDeviceChangeWindow(Wnd);
    MIDIInCount();
    // Waits a while for notices, handling this thread's messages.
    auto NoticesAfterAWhile = [&] {
        TMsg Msg;
        for (int Try = 0; Try < 50; ++Try) {
            while (PeekMessage(Msg, Wnd, 0, 0, PM_REMOVE))
                DispatchMessage(Msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Notices;
    };
    {
        miditest::TPeerProgram Peer({"/usr/bin/python3", std::string(VN_TEST_DATA) + "/midi_peer.py", "vnpeer"},
                                    Rig.TempFile("peer"));
        ASSERT_TRUE(Peer.AwaitOutput("ready")) << "the python-rtmidi peer did not start";
        EXPECT_EQ(NoticesAfterAWhile(), 1);
        Peer.Finish();
    }
    EXPECT_EQ(NoticesAfterAWhile(), 2);
    SetMIDIDeviceChangeWindow(nullptr);
    DeallocateHWnd(Wnd);
}
