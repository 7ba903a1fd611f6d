// A request and its reply on share 0 of a bridge between two processes, 2,048-byte blocks,
// against a SOCK_SEQPACKET socket pair carrying the same 2,048 bytes there and back. The other
// side is a forked child in both cases; the bridge's child answers on its processing thread.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ForkedChild.h"
#include "RatioReporter.h"
#include "Units/host/Bridge.h"
#include "platform/vcl/Synchronize.h"

namespace {

// The size of a whole block, header included; the bridges get BlockSize - BridgeHeader::Size as
// payload so that both transports carry 2,048 bytes.
constexpr int64_t BlockSize = 2048;
constexpr uint32_t cmdWork = 0x1000;

// Dispatches the messages waiting for this thread without blocking, then runs the calls other
// threads have queued for it through Synchronize. A thread that owns a bridge but has no message
// loop must call it repeatedly.
void PumpOnce()
{
    TMsg M;
    while (PeekMessage(M, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(M);
    CheckSynchronize();
}

void BM_BridgeRequestReply(benchmark::State& State)
{
    // Created before the child, which needs the address to connect to.
    auto Server = std::make_unique<TBridge>(std::string(), BlockSize - BridgeHeader::Size);
    const std::string Address = Server->Address();
    TChild Client([&](auto Ready) {
        TBridge Bridge(Address, BlockSize - BridgeHeader::Size);
        std::atomic<bool> Ended{false};
        uint64_t Handled = 0;
        // Both callbacks are in place before Start, so no early message or disconnection goes
        // unseen.
        Bridge.FOnDisconnected = [&](TBridge&, int) { Ended = true; };
        Bridge.FOnReceiveMessage = [&](TBridge&, int, TBridgeMessage& Msg) {
            if (Msg.Command() == cmdWork)
                ++Handled;
        };
        Bridge.Start();
        Ready();
        while (!Ended) {
            PumpOnce();
            // The processing thread answers the requests, so this sleep does not add to the time
            // of a reply; it just spaces out the checks for the end.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Handled;
    });
    Server->Start();
    Server->WaitForConnection(10000);
    // The wait's own result is not used, so the connection is checked here before a message is
    // requested.
    if (!Server->IsConnected()) {
        State.SkipWithError("no connection");
        return;
    }
    TBridgeMessage* Msg = Server->RequestMessage(0);
    std::memset(Msg->FDataPtr, 1, size_t(Msg->PayloadSize()));
    for (auto _ : State) {
        // One message object serves all requests, so its command and flags are set again before
        // each send.
        Msg->SetCommand(cmdWork);
        Msg->SetFlags(bmfWantReply);
        if (!Server->SendMessage(0, Msg, false))
            State.SkipWithError("no reply");
    }
    // The message came from the server's bridge and is given back before that bridge is destroyed.
    Msg->Release();
    Server.reset(); // Closed ends the child
    // Finish comes after the reset because the child loops until it is disconnected. Its count
    // must equal the iterations: a lost or doubled request fails the run.
    if (Client.Finish() != uint64_t(State.iterations()))
        State.SkipWithError("requests lost");
    State.SetItemsProcessed(State.iterations());
}

void BM_SocketPairRequestReply(benchmark::State& State)
{
    int Pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, Pair) != 0)
        std::abort();
    TChild Client([&](auto Ready) {
        // Each side closes the end it does not use; otherwise its own copy would keep the
        // connection open and recv would not report that the other process has gone.
        close(Pair[0]);
        Ready();
        std::vector<uint8_t> Buffer(BlockSize);
        uint64_t N = 0;
        // A packet socket keeps message boundaries, so one recv takes a whole block and no loop
        // for partial reads is needed. The child stops on an error, a closed peer or a first byte
        // of 0xFF; that last block is neither echoed nor counted.
        while (recv(Pair[1], Buffer.data(), BlockSize, 0) > 0 && Buffer[0] != 0xFF &&
               send(Pair[1], Buffer.data(), BlockSize, 0) > 0)
            ++N;
        return N;
    });
    close(Pair[1]);
    std::vector<uint8_t> Buffer(BlockSize, 1);
    for (auto _ : State) {
        send(Pair[0], Buffer.data(), BlockSize, 0);
        recv(Pair[0], Buffer.data(), BlockSize, 0);
    }
    // Data blocks are filled with 1, so 0xFF cannot be mistaken for one of them.
    Buffer[0] = 0xFF;
    send(Pair[0], Buffer.data(), BlockSize, 0);
    if (Client.Finish() != uint64_t(State.iterations()))
        State.SkipWithError("requests lost");
    close(Pair[0]);
    State.SetItemsProcessed(State.iterations());
}

// Part of the work happens in another process, which this process's CPU time would leave out,
// hence wall-clock time.
BENCHMARK(BM_BridgeRequestReply)->UseRealTime();
BENCHMARK(BM_SocketPairRequestReply)->UseRealTime();

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Time per request and reply: ours over the socket pair's.
    Reporter.PrintRatio("bridge_request_reply_vs_socketpair", "BM_BridgeRequestReply/real_time",
                        "BM_SocketPairRequestReply/real_time");
}
