// The input port over the fake system: the ring's one free slot and its single overflow
// notice, what reaches the ring, SysEx in pieces, losses that keep the pool whole, and errors.
#include "engine/midi/MIDIInput.h"
#include "engine/midi/tests/MIDIRig.h"

#include <atomic>
#include <numeric>

using miditest::TBytes;

namespace {

// Opens and starts a fresh port for each test. The two handlers count notices and read nothing, so
// events stay in the ring until a test calls Drain, and one that plays on without draining sees
// the ring or the SysEx pool run full.
class MIDIInput : public miditest::MIDIRig {
protected:
    void SetUp() override
    {
        MIDIRig::SetUp();
        Input = std::make_unique<TMIDIInput>();
        Input->OnMIDIInput = [&](TMIDIInput&) { ++DataNotices; };
        Input->OnMIDIOverflow = [&](TMIDIInput&) { ++OverflowNotices; };
        ASSERT_EQ(Input->Open(), 0);
        ASSERT_EQ(Input->Start(), 0);
    }
    void TearDown() override
    {
        Input.reset();
        MIDIRig::TearDown();
    }
    std::vector<TMIDIInEvent> Drain()
    {
        std::vector<TMIDIInEvent> Events;
        TMIDIInEvent E;
        while (Input->GetMIDIEvent(E))
            Events.push_back(E);
        return Events;
    }
    // Data bytes count up and are masked to seven bits, so none can pass for a status byte; then
    // the ends are overwritten with F0 and F7. Length must be at least 1, as front and back need
    // an element.
    static TBytes SysEx(size_t Length)
    {
        TBytes S(Length);
        std::iota(S.begin(), S.end(), uint8_t(0));
        for (uint8_t& B : S)
            B &= 0x7F;
        S.front() = 0xF0;
        S.back() = 0xF7;
        return S;
    }
    std::unique_ptr<TMIDIInput> Input;
    int DataNotices = 0, OverflowNotices = 0;
};

TEST_F(MIDIInput, KeepsOneSlotFreeAndSaysOnceThatItOverflowed)
{
    // 1074 messages go into 1024 slots of which one stays free: 1023 are kept and the 51 newest
    // are lost.
    for (int I = 0; I < 1024 + 50; ++I)
        Play({0x90, uint8_t(I & 0x7F), 0x40});
    EXPECT_TRUE(Input->MIDIOFMsgSent);
    const auto Events = Drain();
    ASSERT_EQ(Events.size(), 1023u);
    // 1022 & 0x7F is 0x7E, and the bytes are packed with the status lowest: 90, 7E, 40 gives
    // 0x407E90.
    EXPECT_EQ(Events[1022].Data, 0x407E90u);  // the 1023rd message, the last kept
    // The notices come through the relay thread: awaited, then a while for any second one.
    EXPECT_TRUE(PumpUntil([&] { return OverflowNotices >= 1 && DataNotices >= 1; }));
    PumpAWhile();
    EXPECT_EQ(OverflowNotices, 1);
    EXPECT_EQ(DataNotices, 1);
    // Handled: the next loss is told again.
    for (int I = 0; I < 1024; ++I)
        Play({0x80, 0x3C, 0x00});
    // Drain emptied the ring, so 1023 of these 1024 fit and the single loss is enough for a second
    // notice.
    EXPECT_TRUE(PumpUntil([&] { return OverflowNotices >= 2; }));
    PumpAWhile();
    EXPECT_EQ(OverflowNotices, 2);
}

TEST_F(MIDIInput, DropsClockAndActiveSensingButKeepsOtherRealTimeBytes)
{
    for (const TBytes& M : std::vector<TBytes>{{0xFE}, {0xF8}, {0xFA}, {0xF8}, {0xFB}, {0xFE}, {0xFC}, {0xB3, 0x07, 0x64}})
        Play(M);
    std::vector<uint32_t> Data;
    for (const auto& E : Drain()) {
        Data.push_back(E.Data);
        EXPECT_TRUE(E.SysEx.empty());
    }
    // Three-byte messages fill the low 24 bits, so B3 07 64 reads 0x6407B3; a lone real-time byte
    // leaves the upper ones zero.
    EXPECT_EQ(Data, (std::vector<uint32_t>{0xFA, 0xFB, 0xFC, 0x6407B3}));
}

TEST_F(MIDIInput, ALongSysExArrivesInPiecesOfABufferEach)
{
    const TBytes Long = SysEx(2500);
    Play(Long);
    Play({0x90, 0x3C, 0x40});
    const auto Events = Drain();
    ASSERT_EQ(Events.size(), 4u);
    TBytes Joined;
    for (size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Events[I].Data, 0xF0u);
        // 2500 bytes split as 1024 + 1024 + 452. Each piece has Data 0xF0 although only the first
        // contains that byte.
        EXPECT_EQ(Events[I].SysEx.size(), (std::vector<size_t>{1024, 1024, 452})[I]);
        Joined.insert(Joined.end(), Events[I].SysEx.begin(), Events[I].SysEx.end());
    }
    EXPECT_EQ(Joined, Long);
    EXPECT_EQ(Events[3].Data, 0x403C90u);
    // A buffer the system returns with nothing recorded.
    TMIDIInput::MIDIInProc(Input.get(), 7, 0xF0, nullptr, 0);
    const auto Empty = Drain();
    ASSERT_EQ(Empty.size(), 1u);
    EXPECT_EQ(Empty[0].Data, 0xF0u);
    EXPECT_TRUE(Empty[0].SysEx.empty());
}

TEST_F(MIDIInput, SysExLostToAFullRingLeavesThePoolWhole)
{
    // Fills all 1023 usable slots, so the 40 SysEx messages find none. They outnumber the 32
    // buffers: if a loss kept its buffer, the pool would be empty afterwards.
    for (int I = 0; I < 1023; ++I)
        Play({0xA0, 0x3C, 0x10});
    for (int I = 0; I < 40; ++I)
        Play(SysEx(100));
    EXPECT_EQ(Drain().size(), 1023u);
    // More than the 32 buffers' worth, read as it comes: every buffer went back.
    for (int I = 0; I < 40; ++I) {
        Play(SysEx(200));
        const auto Events = Drain();
        ASSERT_EQ(Events.size(), 1u) << I;
        EXPECT_EQ(Events[0].SysEx, SysEx(200));
    }
    // Unread, the pool holds 32 pieces; the rest are lost and told.
    for (int I = 0; I < 40; ++I)
        Play(SysEx(10));
    // The ring has room for all 40, so it is the pool that sets the limit here; draining gives the
    // buffers back and the next SysEx arrives.
    EXPECT_EQ(Drain().size(), 32u);
    Play(SysEx(10));
    EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(MIDIInput, RefusesWhatItsStateDoesNotAllow)
{
    EXPECT_EQ(Input->ProductName(), "Keys");
    // Passes only if Call throws EMIDIInputError with exactly this text: the return in the handler
    // skips the failure below, which is reached when nothing was thrown.
    const auto Raises = [](const std::function<void()>& Call, const std::string& Text) {
        try {
            Call();
        } catch (const EMIDIInputError& E) {
            EXPECT_EQ(std::string(E.what()), Text);
            return;
        }
        ADD_FAILURE() << "no error: " << Text;
    };
    Raises([&] { Input->SetDeviceID(0); }, "Change to DeviceID while device was open");
    Raises([&] { Input->SetProductName("Keys"); }, "Change to ProductName while device was open");
    EXPECT_EQ(Input->Close(), 0);
    EXPECT_EQ(Input->Close(), 1);
    EXPECT_EQ(Input->Start(), 1);
    EXPECT_EQ(Input->Stop(), 1);
    // The port is closed now, so the refusal comes from the range check: Numdevs() is one past the
    // last valid ID.
    Raises([&] { Input->SetDeviceID(Input->Numdevs()); }, "Invalid device ID");
    Raises([&] { Input->SetDeviceID(-1); }, "Invalid device ID");
    EXPECT_EQ(TMIDIInput::GetErrorText(999), "Specified error number is out of range");
    EXPECT_NE(TMIDIInput::GetErrorText(MIDIERR_NODEVICE), "Specified error number is out of range");
    // The port went away after it was listed.
    {
        std::lock_guard Hold(System->Lock);
        System->Ports.erase(System->Ports.begin());
        System->Ports.push_back(miditest::FakePort("Other", 40, "40:0", true, false));
    }
    // A failed Open returns the error code instead of throwing, leaves its text in ErrorString and
    // the port closed.
    EXPECT_EQ(Input->Open(), int32_t(MIDIERR_NODEVICE));
    EXPECT_EQ(Input->ErrorString, TMIDIInput::GetErrorText(MIDIERR_NODEVICE));
    EXPECT_EQ(Input->State(), misClosed);
}

TEST_F(MIDIInput, ClosingWithANoticeOnItsWayLeavesNothingBehind)
{
    std::atomic<bool> Stop{false};
    std::thread Peer([&] {
        for (uint8_t N = 0; !Stop; ++N) {
            Play({0x90, uint8_t(N & 0x7F), 0x40});
            if (N % 16 == 0)
                Play(SysEx(1500));
        }
    });
    Input->OnMIDIInput = [&](TMIDIInput& In) {
        TMIDIInEvent E;
        while (In.GetMIDIEvent(E)) {
        }
    };
    // Odd rounds close and reopen the same port, even rounds destroy it and build another, while
    // Peer keeps playing, so messages meet both ways of going away.
    for (int Round = 0; Round < 1000; ++Round) {
        if (Round % 2) {
            ASSERT_EQ(Input->Close(), 0);
        } else {
            Input.reset();
            Input = std::make_unique<TMIDIInput>();
        }
        ASSERT_EQ(Input->Open(), 0);
        ASSERT_EQ(Input->Start(), 0);
        TMsg Msg;
        // Takes what is queued without waiting, so a notice posted before the close may be
        // dispatched after it.
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
    }
    Stop = true;
    Peer.join();
    PumpAWhile();
}

} // namespace
