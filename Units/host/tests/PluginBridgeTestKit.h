#pragma once
// What the plugin bridge tests share: a server plugin bridge on the test thread, which runs the GUI
// loop while it waits, and the scripted peer program (tests/programs/PluginBridgePeer.cpp).
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/host/BridgedPlug.h"
#include "Units/host/tests/BridgeTestKit.h"

namespace vntest {

// A server plugin bridge on the test thread and the scripted peer program.
class TPluginBridgeFixture : public ::testing::Test {
protected:
    TPluginBridgeFixture()
    {
        Bridge.FOnLog = [this](TBridge&, const std::string& Text, bool, bool, bool) {
            std::lock_guard<std::mutex> Held(Lock);
            Logs.push_back(Text);
        };
    }
    ~TPluginBridgeFixture() override
    {
        if (Peer)
            Peer->Send("exit");
        Peer.reset();
    }

    void Connect()
    {
        Bridge.Start();
        Peer = std::make_unique<TIPCPeer>(VN_PLUGIN_BRIDGE_PEER,
                                          std::vector<std::string>{"-address", Bridge.Address()});
        Bridge.WaitForConnection(10000);
        ASSERT_TRUE(Bridge.IsConnected());
        ASSERT_TRUE(WaitLine(*Peer, "connected"));
    }

    // Lines the peer printed before are passed over.
    void Tell(const std::string& Command)
    {
        Peer->Send(Command);
        ASSERT_EQ(LineStarting("ok"), "ok") << Command;
    }

    // The next peer line that starts with Prefix.
    std::string LineStarting(const std::string& Prefix)
    {
        for (;;) {
            const auto Got = Peer->Answer(10000);
            if (!Got)
                return "(none)";
            if (Got->rfind(Prefix, 0) == 0)
                return *Got;
        }
    }

    bool Load(TAudioPluginInfo& Info)
    {
        TAudioProps Props;
        Props.SampleRate = 44100;
        Props.BlockSize = 512;
        Props.Tempo = 120;
        Props.TimeSig = {16, 4, 96};
        return Bridge.Send_LoadPlugin(Info, Props);
    }

    bool LoggedStarting(const std::string& Prefix)
    {
        std::lock_guard<std::mutex> Held(Lock);
        for (const std::string& L : Logs)
            if (L.rfind(Prefix, 0) == 0)
                return true;
        return false;
    }

    // The log outlives the bridge, which logs as it goes.
    std::mutex Lock;
    std::vector<std::string> Logs;
    TWrapperBridge Bridge{""};
    std::unique_ptr<TIPCPeer> Peer;
};

} // namespace vntest
