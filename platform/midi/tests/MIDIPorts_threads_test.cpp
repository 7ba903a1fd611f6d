// Several threads on one output: the GUI, clock and LED threads call the port, the audio thread
// queues; every message arrives untorn and each sender's order holds.
#include "platform/midi/MIDIRing.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "platform/midi/tests/JackMIDIRig.h"
#include "testing/OutsideTools.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <thread>

namespace {

constexpr int Senders = 4;
constexpr int PerSender = 10000;

// Sender S sends note-ons on channel S numbering its messages in the two data bytes.
uint32_t Numbered(int Sender, int I)
{
    return uint32_t(0x90 | Sender) | uint32_t((I >> 7) & 0x7F) << 8 | uint32_t(I & 0x7F) << 16;
}

// jack_midi_dump keeps about a hundred messages between the periods and its printing, and drops
// what comes beyond: the senders keep fewer than that on the way, counting its lines.
class TPrintWindow {
public:
    explicit TPrintWindow(const std::string& File) : FFile(open(File.c_str(), O_RDONLY | O_CLOEXEC))
    {
        FTail = std::thread([this] {
            char Chunk[4096];
            while (!FDone.load()) {
                const ssize_t N = FFile >= 0 ? read(FFile, Chunk, sizeof Chunk) : 0;
                if (N > 0)
                    FPrinted += std::count(Chunk, Chunk + N, '\n');
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~TPrintWindow()
    {
        FDone = true;
        FTail.join();
        if (FFile >= 0)
            close(FFile);
    }
    // Waits until a message may go; false when nothing more was printed for three seconds (what
    // is on the way is lost). No allocation or lock, so the audio thread may wait here.
    bool Enter()
    {
        int64_t Sent = FSent.load();
        for (int Wait = 0; Wait < 30000; ++Wait) {
            if (Sent - FPrinted.load() < 48 && FSent.compare_exchange_weak(Sent, Sent + 1))
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            Sent = FSent.load();
        }
        return false;
    }

private:
    int FFile;
    std::atomic<int64_t> FSent{0}, FPrinted{0};
    std::atomic<bool> FDone{false};
    std::thread FTail;
};

} // namespace

TEST(MIDIRing, RecordsOfManyPushersComeOutWholeAndInTheirOrder)
{
    // A small ring, so that records wrap and pushers find it full again and again.
    TMIDIRing Ring(1024);
    std::atomic<bool> Done{false};
    std::vector<int> Next(Senders, 0);
    int Bad = 0;
    std::thread Reader([&] {
        auto Take = [&](const uint8_t* Record, size_t Length) {
            int32_t S, I;
            std::memcpy(&S, Record, 4);
            std::memcpy(&I, Record + 4, 4);
            // The body repeats the number, as long as the number says.
            Bad += Length != size_t(8 + I % 37) || I != Next[size_t(S)]++;
            for (size_t K = 8; K < Length; ++K)
                Bad += Record[K] != uint8_t(I);
            return true;
        };
        while (!Done.load())
            Ring.Drain(Take);
        Ring.Drain(Take);
    });
    std::vector<std::thread> Pushers;
    for (int S = 0; S < Senders; ++S)
        Pushers.emplace_back([&Ring, S] {
            vntest::AudioThreadScope Audio;
            uint8_t Body[37];
            for (int32_t I = 0; I < PerSender; ++I) {
                const int32_t Head[2] = {S, I};
                std::memset(Body, uint8_t(I), sizeof Body);
                while (!Ring.Push(Head, sizeof Head, Body, size_t(I % 37)))
                    std::this_thread::yield();
            }
        });
    for (std::thread& P : Pushers)
        P.join();
    Done = true;
    Reader.join();
    EXPECT_EQ(Bad, 0);
    EXPECT_EQ(Next, std::vector<int>(Senders, PerSender));
}

// A system that takes one caller at a time gets one: the port's lock holds the others.
TEST(MIDIPorts, ThreadsOnOnePortOfASingleCallerSystemTakeTurns)
{
    auto System = std::make_shared<miditest::TFakeMIDISystem>();
    System->Ports = {miditest::FakePort("Synth", 20, "20:0", false, true)};
    UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
    ASSERT_EQ(MIDIOutCount(), 1u);
    std::unique_ptr<TMIDIOut> Out;
    ASSERT_EQ(TMIDIOut::Open(0, Out), MMSYSERR_NOERROR);
    constexpr int Each = 2000;
    std::vector<std::thread> Threads;
    for (int S = 0; S < Senders; ++S)
        Threads.emplace_back([&, S] {
            for (int I = 0; I < Each; ++I)
                Out->ShortMsg(Numbered(S, I));
        });
    for (std::thread& T : Threads)
        T.join();
    Out.reset();
    UseMIDIBackend(nullptr);
    EXPECT_EQ(System->Overlaps.load(), 0);
    std::vector<int> Next(Senders, 0);
    for (const miditest::TBytes& M : System->SentTo("20:0"))
        EXPECT_EQ(M[1] << 7 | M[2], Next[size_t(M[0] & 0x0F)]++);
    EXPECT_EQ(Next, std::vector<int>(Senders, Each));
}

TEST(JackMIDI, FourThreadsSendToOnePortUntornAndInOrder)
{
    VN_REQUIRE_TOOLS("jackd", "jack_midi_dump", "stdbuf");
    // Every message counts: a period run without a late client would lose what it sent.
    miditest::TJackMIDIRig Rig({.Synchronous = true});
    ASSERT_TRUE(Rig.Probe) << "the JACK server did not start";
    miditest::TMIDIDump Dump(Rig);
    ASSERT_GE(Dump.Output, 0) << "jack_midi_dump's port is not listed";
    std::unique_ptr<TMIDIOut> Out;
    ASSERT_EQ(TMIDIOut::Open(Dump.Output, Out), MMSYSERR_NOERROR);

    std::vector<std::thread> Threads;
    std::atomic<int> Refused{0};
    TPrintWindow Window(Dump.File);
    for (int S = 0; S < Senders; ++S)
        Threads.emplace_back([&, S] {
            if (S == Senders - 1) {
                vntest::AudioThreadScope Audio;
                for (int I = 0; I < PerSender && Window.Enter(); ++I)
                    Refused += !Out->QueueShortMsg(Numbered(S, I));
            } else {
                for (int I = 0; I < PerSender && Window.Enter(); ++I)
                    Refused += Out->ShortMsg(Numbered(S, I)) != MMSYSERR_NOERROR;
            }
        });
    for (std::thread& T : Threads)
        T.join();
    EXPECT_EQ(Refused.load(), 0);
    EXPECT_EQ(Out->Dropped(), 0u);
    const std::vector<std::vector<uint8_t>> Seen = Dump.AwaitMessages(Senders * PerSender);
    Out.reset();

    ASSERT_EQ(Seen.size(), size_t(Senders * PerSender));
    std::vector<int> Next(Senders, 0);
    int Torn = 0, OutOfOrder = 0;
    for (const std::vector<uint8_t>& M : Seen) {
        if (M.size() != 3 || (M[0] & 0xF0) != 0x90 || (M[0] & 0x0F) >= Senders || M[1] > 0x7F || M[2] > 0x7F) {
            ++Torn;
            continue;
        }
        const int S = M[0] & 0x0F;
        OutOfOrder += (M[1] << 7 | M[2]) != Next[size_t(S)]++;
    }
    EXPECT_EQ(Torn, 0);
    EXPECT_EQ(OutOfOrder, 0);
}
