#pragma once
// The engine's MIDI ports over the platform's fake system: a keyboard that plays in ("20:0"),
// outputs the tests read back, and a message pump for the ports' hidden windows.
#include "platform/midi/MIDIPorts.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace miditest {

class MIDIRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        System->Ports = {FakePort("Keys", 20, "20:0", true, false), FakePort("Synth", 24, "24:0", false, true),
                         FakePort("Lights", 28, "28:0", false, true), FakePort("Drums", 32, "32:0", false, true)};
        UseMIDIBackend(std::make_unique<TFakeMIDIBackend>(System));
    }
    void TearDown() override { UseMIDIBackend(nullptr); }

    // As the driver's thread delivers it; nothing when the port is closed.
    void Play(const TBytes& Message, const std::string& Key = "20:0")
    {
        std::lock_guard Hold(System->Lock);
        auto Found = System->Inputs.find(Key);
        if (Found != System->Inputs.end())
            Found->second->Received(Message.data(), Message.size());
    }
    // Handles this thread's messages until Done holds or ten seconds have passed.
    static bool PumpUntil(const std::function<bool()>& Done)
    {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        TMsg Msg;
        while (!Done()) {
            if (std::chrono::steady_clock::now() > Until)
                return false;
            while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(Msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Lets what is on its way through the relay arrive.
    static void PumpAWhile()
    {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        PumpUntil([&] { return std::chrono::steady_clock::now() > Until; });
    }

    std::shared_ptr<TFakeMIDISystem> System = std::make_shared<TFakeMIDISystem>();
};

} // namespace miditest
