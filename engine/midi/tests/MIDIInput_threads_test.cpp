// The driver's thread fills the ring while the GUI thread drains it on each notice: everything
// arrives whole and in order, and the driver's side neither locks nor allocates.
#include "engine/midi/MIDIInput.h"
#include "engine/midi/tests/MIDIRig.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"

#include <atomic>
#include <chrono>

using miditest::TBytes;

namespace {

class MIDIInputThreads : public miditest::MIDIRig {};

TEST_F(MIDIInputThreads, TheDriverWritesWhileTheGUIThreadDrains)
{
    static std::atomic<uint32_t> Ticks{0};
    vntest::TScopedOverride<uint32_t (*)()> Stamps(TMIDIIn::Clock, [] { return ++Ticks; });
    TMIDIInput Input;
    std::atomic<int> Read{0};
    std::vector<TMIDIInEvent> Events;
    Input.OnMIDIInput = [&](TMIDIInput& In) {
        TMIDIInEvent E;
        while (In.GetMIDIEvent(E)) {
            Events.push_back(E);
            ++Read;
        }
    };
    std::atomic<int> Seen{0};
    Input.MIDIInputCallback = [&](TMIDIInItem&) { Seen.fetch_add(1, std::memory_order_relaxed); };
    ASSERT_EQ(Input.Open(), 0);
    ASSERT_EQ(Input.Start(), 0);
    TMIDIBackendSink* Sink = System->SinkOf("20:0");

    constexpr int Count = 20000;
    TBytes SysEx(1500, 0x55);
    SysEx.front() = 0xF0;
    SysEx.back() = 0xF7;
    std::thread Driver([&] {
        vntest::AudioThreadScope Audio;
        for (int I = 0, Written = 0; I < Count; ++I) {
            // Keeps well within the ring, as a reader that keeps up would.
            while (Written - Read.load() > 400)
                std::this_thread::yield();
            if (I % 100 == 99) {
                Sink->Received(SysEx.data(), SysEx.size());
                Written += 2;
            } else {
                const uint8_t Note[] = {0x90, uint8_t(I & 0x7F), uint8_t((I >> 7) & 0x7F)};
                Sink->Received(Note, sizeof Note);
                Written += 1;
            }
        }
    });
    const int Expected = Count + Count / 100;
    EXPECT_TRUE(PumpUntil([&] { return Read.load() == Expected; })) << Read.load();
    Driver.join();
    ASSERT_EQ(int(Events.size()), Expected);
    EXPECT_EQ(Seen.load(), Expected);
    size_t At = 0;
    for (int I = 0; I < Count; ++I) {
        if (I % 100 == 99) {
            TBytes Joined = Events[At].SysEx;
            Joined.insert(Joined.end(), Events[At + 1].SysEx.begin(), Events[At + 1].SysEx.end());
            ASSERT_EQ(Joined, SysEx) << I;
            At += 2;
        } else {
            ASSERT_EQ(Events[At].Data, 0x90u | uint32_t(I & 0x7F) << 8 | uint32_t((I >> 7) & 0x7F) << 16) << I;
            ++At;
        }
        if (At > 1) {
            ASSERT_LE(Events[At - 2].TimeStamp, Events[At - 1].TimeStamp);
        }
    }
    EXPECT_FALSE(Input.MIDIOFMsgSent);
}

// One message at a time, each played the moment the last was read: the driver's notice and the
// end of the GUI thread's handling meet on every message, and none may be left waiting for the
// next one to bring its notice.
TEST_F(MIDIInputThreads, NoMessageWaitsForTheNextOne)
{
    TMIDIInput Input;
    std::atomic<int> Read{0};
    Input.OnMIDIInput = [&](TMIDIInput& In) {
        TMIDIInEvent E;
        while (In.GetMIDIEvent(E))
            ++Read;
    };
    ASSERT_EQ(Input.Open(), 0);
    ASSERT_EQ(Input.Start(), 0);
    TMIDIBackendSink* Sink = System->SinkOf("20:0");

    constexpr int Count = 20000;
    std::atomic<bool> Stalled{false};
    std::thread Driver([&] {
        const uint8_t Note[] = {0x90, 0x3C, 0x40};
        for (int I = 0; I < Count && !Stalled; ++I) {
            Sink->Received(Note, sizeof Note);
            const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (Read.load() <= I && !Stalled)
                Stalled = std::chrono::steady_clock::now() > Until;
        }
    });
    TMsg Msg;
    while (Read.load() < Count && !Stalled)
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
    Driver.join();
    EXPECT_FALSE(Stalled) << "message " << Read.load() << " waited for the next one";
}

} // namespace
