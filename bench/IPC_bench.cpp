// Messages between two processes: the shared-memory ring against a SOCK_SEQPACKET socket pair
// carrying the same 2,048-byte messages, and a single-message round trip against a socket-pair
// ping-pong. The reader is a forked child in every case. A third run spins both sides with
// time-out 0 and counts the futex calls the event layer makes: none while nobody waits.
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ForkedChild.h"
#include "RatioReporter.h"
#include "Units/host/IPC.h"
#include "platform/win/NamedObjectOwner.h"

namespace {

constexpr int64_t MessageSize = 2048;
constexpr int64_t CallSize = 52; // a bridge ping
// Goes in the first byte of the last message to end the child's loop; ordinary messages are filled
// with 1, so they can't be mistaken for it.
constexpr uint8_t Stop = 0xFF;

// Set by the run without waits. The -1 stays if that benchmark is filtered out on the command
// line, and main then prints no futex figure.
double GFutexPerMessageWriter = -1, GFutexPerMessageReader = -1;

// Google Benchmark may call a benchmark function several times while it settles on an iteration
// count, so each run takes a name of its own: process 1234 gets ipcbench1234-1, then
// ipcbench1234-2.
std::string NewAddress()
{
    static int Counter = 0;
    return "ipcbench" + std::to_string(getpid()) + "-" + std::to_string(++Counter);
}

void BM_RingMessages(benchmark::State& State)
{
    const std::string Address = NewAddress();
    TNamedObjectOwner Owner;
    Owner.Acquire(Address);
    TMultiMessageWriter Writer;
    if (!Writer.Open(Address, MessageSize, 16))
        std::abort();
    TChild Reader([&](auto Ready) {
        TMultiMessageReader R;
        // The child leaves through _exit, which skips the exit handlers and stdio buffers it
        // inherited from the parent by the fork.
        if (!R.Open(Address, MessageSize, 16))
            _exit(2);
        Ready();
        std::vector<uint8_t> Buffer(MessageSize);
        uint64_t N = 0;
        // The stop message ends the loop before the increment, so N counts just the timed messages
        // and can be compared with the iteration count.
        while (R.Read(Buffer.data(), MessageSize, INFINITE) > 0 && Buffer[0] != Stop)
            ++N;
        return N;
    });
    std::vector<uint8_t> Message(MessageSize, 1);
    for (auto _ : State)
        Writer.Write(Message.data(), MessageSize, INFINITE);
    Message[0] = Stop;
    Writer.Write(Message.data(), MessageSize, INFINITE);
    if (Reader.Finish() != uint64_t(State.iterations()))
        State.SkipWithError("messages lost");
    State.SetItemsProcessed(State.iterations());
}

// SOCK_SEQPACKET keeps message boundaries, so one recv yields one whole message, as one ring Read
// does. The blocking send waits while the socket's buffer is full, which paces the writer to the
// reader.
void BM_SeqPacketMessages(benchmark::State& State)
{
    int Pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, Pair) != 0)
        std::abort();
    TChild Reader([&](auto Ready) {
        // With no copy of the writing end left in the child, recv returns 0 once the parent's is
        // closed, so the loop can end even without a stop message.
        close(Pair[0]);
        Ready();
        std::vector<uint8_t> Buffer(MessageSize);
        uint64_t N = 0;
        while (recv(Pair[1], Buffer.data(), MessageSize, 0) > 0 && Buffer[0] != Stop)
            ++N;
        return N;
    });
    close(Pair[1]);
    std::vector<uint8_t> Message(MessageSize, 1);
    for (auto _ : State)
        send(Pair[0], Message.data(), MessageSize, 0);
    Message[0] = Stop;
    send(Pair[0], Message.data(), MessageSize, 0);
    if (Reader.Finish() != uint64_t(State.iterations()))
        State.SkipWithError("messages lost");
    close(Pair[0]);
    State.SetItemsProcessed(State.iterations());
}

void BM_SingleMessageRoundTrip(benchmark::State& State)
{
    const std::string Address = NewAddress();
    TNamedObjectOwner Owner;
    Owner.Acquire(Address);
    TSingleMessageWriter Writer;
    if (!Writer.Open(Address, CallSize, 0))
        std::abort();
    TChild Reader([&](auto Ready) {
        TSingleMessageReader R(true);
        if (!R.Open(Address, CallSize, 0))
            _exit(2);
        Ready();
        uint8_t Buffer[CallSize];
        uint64_t N = 0;
        while (R.Read(Buffer, CallSize, INFINITE) > 0 && Buffer[0] != Stop)
            ++N;
        return N;
    });
    uint8_t Message[CallSize];
    std::memset(Message, 1, sizeof Message);
    // The infinite time-out makes Write wait for the reader's acknowledgement, so one iteration is
    // a full round trip.
    for (auto _ : State)
        Writer.Write(Message, CallSize, INFINITE);
    // Not waited for: the reader's pipe, freed as it ends, takes back its last acknowledgement.
    Message[0] = Stop;
    Writer.Write(Message, CallSize, 0);
    if (Reader.Finish() != uint64_t(State.iterations()))
        State.SkipWithError("calls lost");
    State.SetItemsProcessed(State.iterations());
}

void BM_SocketPairPingPong(benchmark::State& State)
{
    int Pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, Pair) != 0)
        std::abort();
    TChild Reader([&](auto Ready) {
        close(Pair[0]);
        Ready();
        uint8_t Buffer[CallSize];
        uint64_t N = 0;
        // The echo comes before the stop test, so the stop message is answered too, though not
        // counted in N; the parent takes that last echo after its timed loop.
        while (recv(Pair[1], Buffer, CallSize, 0) > 0 && send(Pair[1], Buffer, CallSize, 0) > 0 && Buffer[0] != Stop)
            ++N;
        return N;
    });
    close(Pair[1]);
    uint8_t Message[CallSize];
    std::memset(Message, 1, sizeof Message);
    for (auto _ : State) {
        send(Pair[0], Message, CallSize, 0);
        recv(Pair[0], Message, CallSize, 0);
    }
    Message[0] = Stop;
    send(Pair[0], Message, CallSize, 0);
    recv(Pair[0], Message, CallSize, 0);
    if (Reader.Finish() != uint64_t(State.iterations()))
        State.SkipWithError("calls lost");
    close(Pair[0]);
    State.SetItemsProcessed(State.iterations());
}

// Both sides poll with time-out 0, so neither ever sleeps: the events must make no system call.
void BM_RingWithoutWaits(benchmark::State& State)
{
    const std::string Address = NewAddress();
    TNamedObjectOwner Owner;
    Owner.Acquire(Address);
    TMultiMessageWriter Writer;
    if (!Writer.Open(Address, MessageSize, 16))
        std::abort();
    TChild Reader([&](auto Ready) {
        TMultiMessageReader R;
        if (!R.Open(Address, MessageSize, 16))
            _exit(2);
        // Taken after Open, so that futex calls made while opening don't count against the
        // messages.
        const uint64_t Before = EventFutexCalls();
        Ready();
        std::vector<uint8_t> Buffer(MessageSize);
        // A read that finds nothing returns at once and is tried again. This child returns its
        // futex calls, not a message count, so the parent doesn't compare the result with its
        // iterations.
        for (;;)
            if (R.Read(Buffer.data(), MessageSize, 0) > 0 && Buffer[0] == Stop)
                break;
        return EventFutexCalls() - Before;
    });
    const uint64_t Before = EventFutexCalls();
    std::vector<uint8_t> Message(MessageSize, 1);
    // Write returns 0 when it could not place the message, so it is repeated until the message is
    // taken; the spinning is part of the measured time.
    for (auto _ : State)
        while (Writer.Write(Message.data(), MessageSize, 0) == 0) {
        }
    Message[0] = Stop;
    while (Writer.Write(Message.data(), MessageSize, 0) == 0) {
    }
    // The stop message counts as one: 999 iterations with 5 futex calls in the writer give 5 /
    // 1000 = 0.005 per message.
    const double Messages = double(State.iterations() + 1);
    GFutexPerMessageWriter = double(EventFutexCalls() - Before) / Messages;
    GFutexPerMessageReader = double(Reader.Finish()) / Messages;
    State.counters["futex_per_msg_writer"] = GFutexPerMessageWriter;
    State.counters["futex_per_msg_reader"] = GFutexPerMessageReader;
    State.SetItemsProcessed(State.iterations());
}

// Wall time is used because part of the work happens in the child, whose CPU time this process's
// clock doesn't include. UseRealTime also adds the /real_time suffix that main looks up.
BENCHMARK(BM_RingMessages)->UseRealTime();
BENCHMARK(BM_SeqPacketMessages)->UseRealTime();
BENCHMARK(BM_SingleMessageRoundTrip)->UseRealTime();
BENCHMARK(BM_SocketPairPingPong)->UseRealTime();
BENCHMARK(BM_RingWithoutWaits)->UseRealTime();

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Times per message: ours over the socket's (1 or less is at least as fast).
    Reporter.PrintRatio("ring_2048_vs_seqpacket", "BM_RingMessages/real_time", "BM_SeqPacketMessages/real_time");
    Reporter.PrintRatio("single_round_trip_vs_socketpair_ping_pong", "BM_SingleMessageRoundTrip/real_time",
                        "BM_SocketPairPingPong/real_time");
    // Adds both sides' calls per message. Each run overwrites the two values, so they come from
    // the last one.
    if (GFutexPerMessageWriter >= 0)
        std::printf("ratio ring_futex_calls_per_message_without_waits: %.4f\n",
                    GFutexPerMessageWriter + GFutexPerMessageReader);
}
