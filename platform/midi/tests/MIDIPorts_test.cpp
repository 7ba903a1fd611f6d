// The MIDI ports over a system of the test's own: names, capabilities, what inputs pass on, what
// outputs send, a system that does not start, and device-change notices.
#include "platform/midi/MIDIPorts.h"
#include "platform/midi/MIDIRelay.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "platform/midi/tests/MIDITestLog.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using miditest::FakePort;
using miditest::TBytes;

namespace {

// Runs the port layer inside one process: the fixture installs a fake backend, and a test usually
// fills System->Ports, asks for a count and opens a port by its index. Input travels from Feed
// through the opened port's filter to a proc such as Keep, which stores a TReceived; output
// travels from TMIDIOut to the fake's Sent map, read back by port key. Backend, aliases and log
// function would outlast a test, so the fixture sets and resets them around it. The relay test at
// the end needs no fixture: it ends a child process while a thread still posts.
struct TReceived {
    uint32_t Time;
    uint32_t Data;
    TBytes SysEx;
};

// The tests' input proc may allocate: it is the fake's thread, not JACK's.
void Keep(void* Instance, uint32_t Time, uint32_t Data, const uint8_t* SysEx, size_t Length)
{
    // Instance must be a vector of TReceived that outlives the open input. A short message comes
    // with Length 0, so its record's SysEx stays empty; a long one is copied, so the record does
    // not depend on the sender's buffer.
    static_cast<std::vector<TReceived>*>(Instance)->push_back({Time, Data, TBytes(SysEx, SysEx + Length)});
}

class MIDIPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
        SetMIDILog(miditest::KeepLogLine);
        // Cleared last, so that tests which count log lines see none from the setup or from an
        // earlier test.
        miditest::ClearLog();
    }
    void TearDown() override
    {
        // Aliases left in place would rename ports in later tests, and a log function left in
        // place would go on collecting their lines.
        SetMIDIPortAliases({});
        SetMIDILog(nullptr);
        UseMIDIBackend(nullptr);
    }
    // Walks the list as a program does, count first and then index by index, so a comparison
    // catches a wrong order as well as a wrong name.
    std::vector<std::u16string> InputNames()
    {
        std::vector<std::u16string> Names;
        for (uint32_t I = 0, N = MIDIInCount(); I < N; ++I) {
            TMIDIPortCaps Caps;
            EXPECT_EQ(MIDIInCaps(I, Caps), MMSYSERR_NOERROR);
            Names.push_back(Caps.Name);
        }
        return Names;
    }
    std::vector<std::u16string> OutputNames()
    {
        std::vector<std::u16string> Names;
        for (uint32_t I = 0, N = MIDIOutCount(); I < N; ++I) {
            TMIDIPortCaps Caps;
            EXPECT_EQ(MIDIOutCaps(int32_t(I), Caps), MMSYSERR_NOERROR);
            Names.push_back(Caps.Name);
        }
        return Names;
    }
    // Shared with the backend and with the ports opened from it, so what an output sent can still
    // be read after that output is closed.
    std::shared_ptr<miditest::TFakeMIDISystem> System = std::make_shared<miditest::TFakeMIDISystem>();
};

TEST_F(MIDIPorts, NamesPortsAsWindowsDoes)
{
    // 40 characters, two of them outside the BMP: the cut at 31 units must not split the second.
    const std::string Long = "Клавиатура 😀 Studio Keysets! 😀 Pro Lines";
    // Guards the test's own premise: units 30 and 31 are the two halves of the second emoji. A
    // plain cut to 31 units would keep the first half alone, so the expected name stops at 30.
    ASSERT_EQ(Utf8ToUtf16(Long).substr(30, 2), u"😀");
    System->Ports = {
        FakePort("Midi Through", 14, "14:0", true, true),
        FakePort("Pad", 20, "20:0", true, true), FakePort("Pad", 20, "20:1", true, false),
        FakePort("Pad", 20, "20:2", true, true),
        FakePort("Pad", 24, "24:0", true, true),  // a second device of that name
        FakePort(Long, 28, "28:0", true, false),
        FakePort("USB-MIDI", 32, "32:0", false, true),
        FakePort("Velvona", 40, "40:0", true, true, true),
    };
    // The comment line and the line without a separator must be skipped without spoiling the alias
    // between them.
    SetMIDIPortAliases(ParseMIDIPortAliases("# comment\nUSB-MIDI = Audio 4c\nno separator\n"));
    const std::u16string LongCut = Utf8ToUtf16(Long).substr(0, 30);
    // Numbers count within one client and one direction: 20:2 is the third Pad input but the
    // second Pad output, because 20:1 is not writable. Client 24 has the same name, so it gets the
    // "2- " prefix instead. The port marked Own appears in neither list.
    EXPECT_EQ(InputNames(), (std::vector<std::u16string>{u"Midi Through", u"Pad", u"MIDIIN2 (Pad)", u"MIDIIN3 (Pad)",
                                                         u"2- Pad", LongCut}));
    EXPECT_EQ(OutputNames(), (std::vector<std::u16string>{u"Midi Through", u"Pad", u"MIDIOUT2 (Pad)", u"2- Pad",
                                                          u"Audio 4c"}));
}

TEST_F(MIDIPorts, CutsLongPortNamesToThirtyOneUnits)
{
    System->Ports = {FakePort("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 20, "20:0", true, false),
                     FakePort("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 20, "20:1", true, false)};
    // The limit applies to the finished name: "MIDIIN2 (" takes 9 units, which leaves 22 for the
    // letters A to V, and the closing bracket is lost.
    EXPECT_EQ(InputNames(), (std::vector<std::u16string>{u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"MIDIIN2 (ABCDEFGHIJKLMNOPQRSTUV"}));
}

TEST_F(MIDIPorts, TheMapperTakesEverythingAndSendsNothing)
{
    TMIDIPortCaps Caps;
    ASSERT_EQ(MIDIOutCaps(MIDI_MAPPER, Caps), MMSYSERR_NOERROR);
    EXPECT_EQ(Caps.Name, u"Microsoft MIDI Mapper");
    EXPECT_EQ(Caps.Technology, MOD_MAPPER);
    // No ports are listed here, so index 0 is out of range while the mapper's id still works.
    EXPECT_EQ(MIDIOutCaps(0, Caps), MMSYSERR_BADDEVICEID);
    std::unique_ptr<TMIDIOut> Out;
    ASSERT_EQ(TMIDIOut::Open(MIDI_MAPPER, Out), MMSYSERR_NOERROR);
    EXPECT_EQ(Out->ShortMsg(0x403C90), MMSYSERR_NOERROR);
    const uint8_t SysEx[] = {0xF0, 0x7E, 0xF7};
    EXPECT_EQ(Out->LongMsg(SysEx, sizeof SysEx), MMSYSERR_NOERROR);
    EXPECT_TRUE(System->Sent.empty());
}

TEST_F(MIDIPorts, ASystemThatDoesNotStartListsNothingAndSaysSoOnce)
{
    System->Fails = true;
    System->Ports = {FakePort("Pad", 20, "20:0", true, true)};
    EXPECT_EQ(MIDIInCount(), 0u);
    EXPECT_EQ(MIDIOutCount(), 0u);
    std::unique_ptr<TMIDIIn> In;
    // With no list, index 0 is a bad id, unlike a listed port that has since gone, which gives
    // MIDIERR_NODEVICE.
    EXPECT_EQ(TMIDIIn::Open(0, Keep, nullptr, In), MMSYSERR_BADDEVICEID);
    const std::vector<std::string> Lines = miditest::Logged();
    // Two counts and one open have met the failure by now, yet it may be logged just once.
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_NE(Lines[0].find("the fake system is down"), std::string::npos);
}

TEST_F(MIDIPorts, OpensThePortByItsNameWhenTheListChanged)
{
    System->Ports = {FakePort("Pad", 20, "20:0", true, true), FakePort("Keys", 21, "21:0", true, true)};
    // This count fixes what the indexes mean: 0 is Pad and 1 is Keys until the ports are listed
    // again.
    ASSERT_EQ(MIDIOutCount(), 2u);
    // Another device comes first now; index 1 still means the keyboard it listed.
    System->Ports.insert(System->Ports.begin(), FakePort("Drums", 16, "16:0", true, true));
    std::unique_ptr<TMIDIOut> Out;
    ASSERT_EQ(TMIDIOut::Open(1, Out), MMSYSERR_NOERROR);
    EXPECT_EQ(Out->ShortMsg(0x403C90), MMSYSERR_NOERROR);
    // The bytes must arrive at 21:0. Looking up index 1 in the changed list would have reached Pad
    // at 20:0.
    EXPECT_EQ(System->SentTo("21:0"), (std::vector<TBytes>{{0x90, 0x3C, 0x40}}));
    Out.reset();
    // And a port that went away fails with a code that has a text.
    System->Ports.erase(System->Ports.begin() + 1);
    std::unique_ptr<TMIDIIn> In;
    // The list is now Drums, Keys, but index 0 still stands for the removed Pad, so the open must
    // fail rather than fall to Drums.
    EXPECT_EQ(TMIDIIn::Open(0, Keep, nullptr, In), MIDIERR_NODEVICE);
    std::string Text;
    EXPECT_TRUE(MIDIErrorText(MIDIERR_NODEVICE, Text));
    EXPECT_FALSE(Text.empty());
    EXPECT_FALSE(MIDIErrorText(12345, Text));
}

TEST_F(MIDIPorts, InputsPassOnAllButClockAndActiveSensing)
{
    System->Ports = {FakePort("Pad", 20, "20:0", true, false)};
    ASSERT_EQ(MIDIInCount(), 1u);
    std::vector<TReceived> Seen;
    // Declared after Seen so that it is destroyed first: the open input holds a pointer to that
    // vector.
    std::unique_ptr<TMIDIIn> In;
    ASSERT_EQ(TMIDIIn::Open(0, Keep, &Seen, In), MMSYSERR_NOERROR);
    System->Feed("20:0", {0x90, 0x3C, 0x64});  // before Start: not passed on
    ASSERT_EQ(In->Start(), MMSYSERR_NOERROR);
    TBytes SysEx(3000);
    for (size_t I = 0; I < SysEx.size(); ++I)
        SysEx[I] = uint8_t(I % 128);
    // The body bytes stay below 128, as SysEx data must; just the two ends carry status values.
    SysEx.front() = 0xF0;
    SysEx.back() = 0xF7;
    const struct {
        TBytes Message;
        // Packed with the status in the lowest byte: 90 3C 64 becomes 0x643C90. SysEx is reported
        // as 0xF0, with its bytes passed separately.
        uint32_t Data;  // 0: dropped
    } Cases[] = {
        {{0x90, 0x3C, 0x64}, 0x643C90}, {{0xFE}, 0}, {{0xF8}, 0}, {{0xF1, 0x23}, 0x23F1},
        {{0xFA}, 0xFA}, {{0xFB}, 0xFB}, {{0xFC}, 0xFC}, {{0xC3, 0x05}, 0x05C3}, {{0xE0, 0x00, 0x40}, 0x4000E0},
        {SysEx, 0xF0},
    };
    std::vector<uint32_t> Expected;
    for (const auto& C : Cases) {
        System->Feed("20:0", C.Message);
        if (C.Data)
            Expected.push_back(C.Data);
    }
    ASSERT_EQ(In->Stop(), MMSYSERR_NOERROR);
    // Fed after Stop, so it must not show up; Expected has no entry for it.
    System->Feed("20:0", {0x80, 0x3C, 0x00});
    std::vector<uint32_t> Data;
    for (const TReceived& R : Seen)
        Data.push_back(R.Data);
    EXPECT_EQ(Data, Expected);
    ASSERT_FALSE(Seen.empty());
    EXPECT_EQ(Seen.back().SysEx, SysEx);
    EXPECT_TRUE(Seen.front().SysEx.empty());
    // The signed difference keeps the order check right when the 32-bit stamp wraps: 0xFFFFFFFF
    // followed by 0 gives -1, which still counts as ascending.
    for (size_t I = 1; I < Seen.size(); ++I)
        EXPECT_LE(int32_t(Seen[I - 1].Time - Seen[I].Time), 0);
}

// What the system's thread runs of ours: the filter, the stamp, the proc and a post through the
// relay. On JACK that is the server's process thread.
TEST_F(MIDIPorts, TheInputPathNeitherAllocatesNorLocks)
{
    System->Ports = {FakePort("Pad", 20, "20:0", true, false)};
    ASSERT_EQ(MIDIInCount(), 1u);
    // Counts calls instead of storing messages as Keep does, since growing a vector would allocate
    // on the path under test.
    struct TCounted {
        std::atomic<int32_t> Calls{0};
        static void Proc(void* Instance, uint32_t, uint32_t, const uint8_t*, size_t)
        {
            ++static_cast<TCounted*>(Instance)->Calls;
        }
    } Counted;
    std::unique_ptr<TMIDIIn> In;
    ASSERT_EQ(TMIDIIn::Open(0, TCounted::Proc, &Counted, In), MMSYSERR_NOERROR);
    ASSERT_EQ(In->Start(), MMSYSERR_NOERROR);
    // Fetched beforehand because SinkOf locks and Feed takes a vector; the thread below then calls
    // the sink directly with plain arrays.
    TMIDIBackendSink* Sink = System->SinkOf("20:0");
    // The program's clocks (monotonic, or the headless real clock) take no lock; the tests'
    // virtual one does.
    static std::atomic<uint32_t> Ticks{0};
    // Clock is a plain function pointer, so the lambda can capture nothing, which is why Ticks is
    // static.
    vntest::TScopedOverride<uint32_t (*)()> Stamps(TMIDIIn::Clock, [] { return ++Ticks; });
    const uint8_t Note[] = {0x90, 0x3C, 0x64}, Clock[] = {0xF8}, SysEx[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    std::atomic<bool> Posted{false};
    HWND Wnd = AllocateHWnd([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    std::thread Driver([&] {
        vntest::AudioThreadScope Audio;
        Sink->Received(Note, sizeof Note);
        Sink->Received(Clock, sizeof Clock);
        Sink->Received(SysEx, sizeof SysEx);
        Posted = RelayPostMessage(Wnd, WM_NULL, 0, 0);
    });
    Driver.join();
    DeallocateHWnd(Wnd);
    // Two of the three messages reach the proc, the note and the SysEx; the clock byte is filtered
    // out.
    EXPECT_EQ(Counted.Calls.load(), 2);
    EXPECT_TRUE(Posted.load());
}

TEST_F(MIDIPorts, SendsEachShortMessageAtItsLength)
{
    System->Ports = {FakePort("Synth", 20, "20:0", false, true)};
    ASSERT_EQ(MIDIOutCount(), 1u);
    std::unique_ptr<TMIDIOut> Out;
    ASSERT_EQ(TMIDIOut::Open(0, Out), MMSYSERR_NOERROR);
    // The bytes above a message's length are whatever the caller left there.
    const struct {
        // Status in the lowest byte, then the data bytes upwards: 0x1234E2 goes out as E2 34 12,
        // while 0x557705C0 is a two-byte message and goes out as C0 05.
        uint32_t Packed;
        TBytes Sent;  // empty: dropped
    } Cases[] = {
        {0x7F3C90, {0x90, 0x3C, 0x7F}}, {0x000181, {0x81, 0x01, 0x00}}, {0x7F40B5, {0xB5, 0x40, 0x7F}},
        {0x1234E2, {0xE2, 0x34, 0x12}}, {0x557705C0, {0xC0, 0x05}}, {0x6633D1, {0xD1, 0x33}},
        {0x0501F2, {0xF2, 0x01, 0x05}}, {0x7742F1, {0xF1, 0x42}}, {0x7703F3, {0xF3, 0x03}},
        {0x7777F6, {0xF6}}, {0x7777F8, {0xF8}}, {0x7777FA, {0xFA}}, {0x7777FC, {0xFC}}, {0x7777FE, {0xFE}},
        {0x7777FF, {0xFF}}, {0x00643C, {}}, {0x000040, {}}, {0x0000F0, {}}, {0x0000F7, {}},
    };
    std::vector<TBytes> Expected;
    for (const auto& C : Cases) {
        // The four refused values are two that start with a data byte, and F0 and F7, which do not
        // go out as short messages.
        EXPECT_EQ(Out->ShortMsg(C.Packed), C.Sent.empty() ? MMSYSERR_INVALPARAM : MMSYSERR_NOERROR) << std::hex << C.Packed;
        if (!C.Sent.empty())
            Expected.push_back(C.Sent);
    }
    EXPECT_EQ(System->SentTo("20:0"), Expected);
    const std::vector<std::string> Lines = miditest::Logged();
    // One line for each refused message, and none for those sent.
    ASSERT_EQ(Lines.size(), 4u);
    EXPECT_NE(Lines[0].find("00643C"), std::string::npos) << Lines[0];
}

TEST_F(MIDIPorts, SendsALongSysExWholeDirectlyAndFromTheAudioThread)
{
    System->Ports = {FakePort("Synth", 20, "20:0", false, true)};
    ASSERT_EQ(MIDIOutCount(), 1u);
    std::unique_ptr<TMIDIOut> Out;
    ASSERT_EQ(TMIDIOut::Open(0, Out), MMSYSERR_NOERROR);
    TBytes SysEx(3000, 0x11);
    SysEx.front() = 0xF0;
    SysEx.back() = 0xF7;
    EXPECT_EQ(Out->LongMsg(SysEx.data(), SysEx.size()), MMSYSERR_NOERROR);
    {
        // The scope covers just the three queue calls; closing the port and reading the result
        // happen outside it.
        vntest::AudioThreadScope Audio;
        EXPECT_TRUE(Out->QueueShortMsg(0x403C90));
        EXPECT_TRUE(Out->QueueLongMsg(SysEx.data(), SysEx.size()));
        EXPECT_TRUE(Out->QueueShortMsg(0x003C80));
    }
    Out.reset();  // sends what is queued first
    // The direct SysEx comes first, then the queued three in the order they were queued, with the
    // long one neither split nor overtaken by the note-off.
    EXPECT_EQ(System->SentTo("20:0"), (std::vector<TBytes>{SysEx, {0x90, 0x3C, 0x40}, SysEx, {0x80, 0x3C, 0x00}}));
}

TEST_F(MIDIPorts, AFullQueueDropsAndCounts)
{
    std::unique_ptr<TMIDIOut> Out;
    ASSERT_EQ(TMIDIOut::Open(MIDI_MAPPER, Out), MMSYSERR_NOERROR);
    // The sender may empty the queue meanwhile; a block larger than any queue never fits.
    const TBytes Huge(70000, 0x22);
    vntest::AudioThreadScope Audio;
    EXPECT_FALSE(Out->QueueLongMsg(Huge.data(), Huge.size()));
    // An empty block is refused as well and counts as dropped, which makes the total 2.
    EXPECT_FALSE(Out->QueueLongMsg(Huge.data(), 0));
    EXPECT_EQ(Out->Dropped(), 2u);
}

TEST_F(MIDIPorts, PostsADeviceChangeWhenThePortsChange)
{
    std::vector<std::pair<UINT, WPARAM>> Seen;
    // Records whatever message reaches the window, so a second or unrelated one would fail the
    // comparison at the end.
    HWND Wnd = AllocateHWnd([&](HWND, UINT Msg, WPARAM WParam, LPARAM) -> LRESULT {
        Seen.emplace_back(Msg, WParam);
        return 0;
    });
    SetMIDIDeviceChangeWindow(Wnd);
    EXPECT_EQ(MIDIInCount(), 0u);
    // The notice comes from another thread, as a driver's would, and the port list itself stays
    // empty: the call alone must cause the post.
    std::thread([&] { System->PortsChanged(); }).join();
    TMsg Msg;
    // The message is delivered when this thread pumps its queue, so the loop pumps and sleeps, for
    // about a second at most.
    for (int Try = 0; Try < 200 && Seen.empty(); ++Try) {
        while (PeekMessage(Msg, Wnd, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    SetMIDIDeviceChangeWindow(nullptr);
    // Copied before the window is destroyed, so that nothing its teardown might deliver is
    // counted.
    const auto Posted = Seen;
    DeallocateHWnd(Wnd);
    EXPECT_EQ(Posted, (std::vector<std::pair<UINT, WPARAM>>{{WM_DEVICECHANGE, DBT_DEVNODES_CHANGED}}));
}

} // namespace

// A driver thread may still relay while the process ends: the relay stops before the window core
// it posts through is destroyed.
TEST(MIDIRelay, AProcessEndingWhileMessagesAreRelayedEndsCleanly)
{
    // In this style the child runs the test binary afresh up to the statement below instead of
    // continuing from a fork, which matters in a process that has already started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A crash during exit would end the child by a signal rather than with code 0, and so fail the
    // test.
    EXPECT_EXIT(
        {
            HWND Wnd = AllocateHWnd([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
            PrepareMessageRelay(); // as the ports do before a callback may post
            static std::atomic<bool> Relaying{false};
            std::thread([Wnd] {
                // Runs without end and is detached, so it is still posting while std::exit
                // destroys the static objects.
                for (;;) {
                    RelayPostMessage(Wnd, WM_NULL, 0, 0);
                    // Set after the first post has returned, so the main thread does not begin to
                    // exit before relaying is really under way.
                    Relaying = true;
                }
            }).detach();
            while (!Relaying)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
