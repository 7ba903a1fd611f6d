/*
 * Runs one end of a bridge for a test, launches the peer program on its address and offers two
 * waits, one on this thread's message loop and one on the lines that the peer prints. Construction
 * wires the callbacks, Connect starts the bridge before the peer, and Request leaves the answer in
 * the message it sent. Callbacks may run off the test thread, so they record into atomics and a
 * log under a mutex, which tests then poll.
 */
#pragma once
// What the bridge tests share: a server bridge on the test thread, which runs the GUI loop while
// it waits, the peer program, and the tests' side of the test commands.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Units/host/Bridge.h"
#include "Units/host/tests/BridgeTestCommands.h"
#include "Units/host/tests/IPCPeerProcess.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/NamedObjectOwner.h"

namespace vntest {

// Runs the test thread's loop until Done or Ms pass; answers Done.
inline bool PumpUntil(const std::function<bool()>& Done, int Ms = 10000)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    for (;;) {
        TMsg M;
        while (PeekMessage(M, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(M);
        // Calls that other threads queued for this one run here; dispatching messages alone would
        // leave them waiting.
        CheckSynchronize();
        if (Done())
            return true;
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Lines of the peer until one is Line; false when it does not come.
inline bool WaitLine(TIPCPeer& Peer, const std::string& Line, int Ms = 10000)
{
    // Ms bounds each line and not the whole wait. Lines that do not match are lost, so a test has
    // to wait for lines in the order the peer prints them.
    for (;;) {
        const auto Got = Peer.Answer(Ms);
        if (!Got)
            return false;
        if (*Got == Line)
            return true;
    }
}

inline std::vector<TShareInitInfo> TestShares()
{
    return {{3, PeerDataShareSize, 0, NewBridgeShare<TBridgeDataShare>}};
}

class TBridgeSide {
public:
    explicit TBridgeSide(TBridgeClock Clock = {}, const std::string& Address = {})
        : Bridge(std::make_unique<TBridge>(Address, 1996, 0, std::move(Clock), TestShares()))
    {
        Bridge->FOnLog = [this](TBridge&, const std::string& Text, bool, bool, bool) {
            std::lock_guard<std::mutex> Held(Lock);
            Logs.push_back(Text);
        };
        Bridge->FOnDisconnected = [this](TBridge&, int R) { Reason = R; };
        Bridge->FOnShareMemoryChanged = [this](TBridge&, int Index) { Changed = Index; };
        Bridge->FOnReceiveMessage = [this](TBridge& B, int, TBridgeMessage& Msg) { Handle(B, Msg); };
    }
    ~TBridgeSide()
    {
        const std::string Address = Bridge->Address();
        const bool Owned = !Bridge->IsClient;
        // Ends the bridge while Lock and Logs still exist. They are declared after Bridge, so
        // member destruction would take them away first, under a callback that may still log.
        Bridge.reset();
        if (Owned) {
            EXPECT_TRUE(ListNamedObjects(Address + "_").empty()) << "named objects left behind";
        }
    }

    // The peer program, connected.
    std::unique_ptr<TIPCPeer> Connect()
    {
        Bridge->Start();
        auto Peer = std::make_unique<TIPCPeer>(VN_BRIDGE_PEER, std::vector<std::string>{"-address", Bridge->Address()});
        Bridge->WaitForConnection(10000);
        EXPECT_TRUE(Bridge->IsConnected());
        // This end being connected says nothing of the other, so the peer's own line is awaited
        // too.
        EXPECT_TRUE(WaitLine(*Peer, "connected"));
        return Peer;
    }

    // A request on share 0; the reply is left in the message.
    struct TReply {
        bool Ok;
        TBridgeMessage* Msg;
        // Drops the caller's hold whether or not the request succeeded; the struct travels in a
        // unique_ptr because a copy would release twice.
        ~TReply() { Msg->Release(); }
    };
    std::unique_ptr<TReply> Request(uint32_t Command, uint32_t Flags, int64_t P0 = 0, int64_t P1 = 0, int64_t P2 = 0)
    {
        TBridgeMessage* Msg = Bridge->RequestMessage(0);
        Msg->SetCommand(Command);
        Msg->SetFlags(Flags | bmfWantReply);
        Msg->SetParam(0, P0);
        Msg->SetParam(1, P1);
        Msg->SetParam(2, P2);
        const bool Ok = Bridge->SendMessage(0, Msg, false);
        return std::unique_ptr<TReply>(new TReply{Ok, Msg});
    }

    bool Logged(const std::string& Text)
    {
        std::lock_guard<std::mutex> Held(Lock);
        for (const std::string& L : Logs)
            if (L == Text)
                return true;
        return false;
    }

    std::unique_ptr<TBridge> Bridge;
    // -1 stands for no disconnect yet, as 0 is a real reason.
    std::atomic<int> Reason{-1};
    std::atomic<int> Changed{-1};
    std::atomic<int> CallBacks{0};
    std::atomic<int> CallBacksOnGUIThread{0};

private:
    void Handle(TBridge& B, TBridgeMessage& Msg)
    {
        if (Msg.Command() == cmdThrow)
            throw std::runtime_error("boom");
        if (Msg.Command() != cmdCallBack)
            return;
        ++CallBacks;
        if (GetCurrentThreadId() == B.GUIThreadID())
            ++CallBacksOnGUIThread;
        if (Msg.Param(0) > 0) {
            // With Param(0) 1 and Param(2) 101 the peer calls back once more with 0 and 101; both
            // callbacks then leave 102. When the inner request fails, Param(3) is left as it came.
            auto Deeper = Request(cmdCallMeBack, 0, Msg.Param(0) - 1, Msg.Param(1), Msg.Param(2));
            if (!Deeper->Ok)
                return;
        }
        Msg.SetParam(3, Msg.Param(2) + 1);
    }

    std::mutex Lock;
    std::vector<std::string> Logs;
};

} // namespace vntest
