#pragma once
// A MIDI system in the test's own process: ports the test lists, messages it feeds to the open
// inputs, and what the outputs sent, by port key.
#include "platform/midi/MIDIBackend.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace miditest {

using TBytes = std::vector<uint8_t>;

struct TFakeMIDISystem {
    std::mutex Lock;
    std::vector<TMIDIBackendPort> Ports;
    bool Fails = false;
    std::set<std::string> Refused;                    // keys that do not open
    std::map<std::string, TMIDIBackendSink*> Inputs;  // open inputs by key
    std::map<std::string, std::vector<TBytes>> Sent;  // by key
    std::atomic<int32_t> Sending{0};                  // callers inside an output's Send now
    std::atomic<int32_t> Overlaps{0};                 // times a second caller came in
    TMIDIBackend* Backend = nullptr;

    TMIDIBackendSink* SinkOf(const std::string& Key)
    {
        std::lock_guard Hold(Lock);
        return Inputs.at(Key);
    }
    // As the system's thread would deliver it.
    void Feed(const std::string& Key, const TBytes& Message) { SinkOf(Key)->Received(Message.data(), Message.size()); }
    std::vector<TBytes> SentTo(const std::string& Key)
    {
        std::lock_guard Hold(Lock);
        return Sent[Key];
    }
    void PortsChanged() { Backend->OnPortsChanged(); }
};

class TFakeMIDIBackend final : public TMIDIBackend {
public:
    explicit TFakeMIDIBackend(std::shared_ptr<TFakeMIDISystem> System) : FSystem(std::move(System))
    {
        FSystem->Backend = this;
    }
    bool Start(std::string& Error) override
    {
        Error = "the fake system is down";
        return !FSystem->Fails;
    }
    std::vector<TMIDIBackendPort> Ports() override
    {
        std::lock_guard Hold(FSystem->Lock);
        return FSystem->Ports;
    }
    std::unique_ptr<TMIDIBackendInput> OpenInput(const TMIDIBackendPort& Port, TMIDIBackendSink& Sink,
                                                 std::string& Error) override
    {
        std::lock_guard Hold(FSystem->Lock);
        if (FSystem->Refused.count(Port.Key)) {
            Error = "the port is busy";
            return nullptr;
        }
        FSystem->Inputs[Port.Key] = &Sink;
        return std::make_unique<TInput>(FSystem, Port.Key);
    }
    std::unique_ptr<TMIDIBackendOutput> OpenOutput(const TMIDIBackendPort& Port, std::string& Error) override
    {
        if (FSystem->Refused.count(Port.Key)) {
            Error = "the port is busy";
            return nullptr;
        }
        return std::make_unique<TOutput>(FSystem, Port.Key);
    }

private:
    struct TInput final : TMIDIBackendInput {
        TInput(std::shared_ptr<TFakeMIDISystem> S, std::string K) : System(std::move(S)), Key(std::move(K)) {}
        ~TInput() override
        {
            std::lock_guard Hold(System->Lock);
            System->Inputs.erase(Key);
        }
        std::shared_ptr<TFakeMIDISystem> System;
        std::string Key;
    };
    struct TOutput final : TMIDIBackendOutput {
        TOutput(std::shared_ptr<TFakeMIDISystem> S, std::string K) : System(std::move(S)), Key(std::move(K)) {}
        // Takes one caller at a time, as RtMidi does, and counts it when the port lets two in.
        bool Send(const uint8_t* Bytes, size_t Length, std::string&) override
        {
            if (System->Sending.fetch_add(1) != 0)
                ++System->Overlaps;
            {
                std::lock_guard Hold(System->Lock);
                System->Sent[Key].emplace_back(Bytes, Bytes + Length);
            }
            std::this_thread::yield();
            --System->Sending;
            return true;
        }
        std::shared_ptr<TFakeMIDISystem> System;
        std::string Key;
    };
    std::shared_ptr<TFakeMIDISystem> FSystem;
};

inline TMIDIBackendPort FakePort(std::string Client, int32_t ClientId, std::string Key, bool Readable, bool Writable,
                                 bool Own = false)
{
    TMIDIBackendPort P;
    P.Client = std::move(Client);
    P.ClientId = ClientId;
    P.Key = std::move(Key);
    P.Readable = Readable;
    P.Writable = Writable;
    P.Own = Own;
    P.Technology = 1;
    return P;
}

} // namespace miditest
