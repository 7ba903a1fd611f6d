#pragma once
// What the MIDI ports ask of the system under them: its ports, opening one for input or output,
// and a notice when ports come or go. The ALSA sequencer and JACK provide it; tests bring their
// own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TMIDIBackendPort {
    std::string Client;  // the device's name, UTF-8
    int32_t ClientId = 0;  // tells two devices of one name apart; never shown
    std::string Key;     // finds the port again in the backend; never shown
    bool Readable = false;  // it sends to us: one of our inputs
    bool Writable = false;  // we send to it: one of our outputs
    bool Own = false;       // a port of this process
    uint16_t Technology = 0;  // an output's kind, as the capability codes give it
};

// Called on the backend's thread with one whole message (a SysEx from F0 to F7). Must neither
// allocate nor lock: on JACK it runs on the server's process thread.
class TMIDIBackendSink {
public:
    virtual void Received(const uint8_t* Bytes, size_t Length) noexcept = 0;
protected:
    ~TMIDIBackendSink() = default;
};

// Open until destroyed; after the destructor no call reaches the sink.
class TMIDIBackendInput {
public:
    virtual ~TMIDIBackendInput() = default;
};

// One caller at a time (the port's lock holds the others), unless it takes many.
class TMIDIBackendOutput {
public:
    virtual ~TMIDIBackendOutput() = default;
    virtual bool Send(const uint8_t* Bytes, size_t Length, std::string& Error) = 0;
    // Whole messages in each caller's order from any number of threads at once, without a lock.
    virtual bool TakesManySenders() const { return false; }
};

class TMIDIBackend {
public:
    virtual ~TMIDIBackend() = default;
    // False with the reason when the system cannot be reached; such a backend lists nothing.
    virtual bool Start(std::string& Error) = 0;
    // Clients in the system's order, each client's ports in its own order.
    virtual std::vector<TMIDIBackendPort> Ports() = 0;
    virtual std::unique_ptr<TMIDIBackendInput> OpenInput(const TMIDIBackendPort& Port, TMIDIBackendSink& Sink,
                                                         std::string& Error) = 0;
    virtual std::unique_ptr<TMIDIBackendOutput> OpenOutput(const TMIDIBackendPort& Port, std::string& Error) = 0;
    // Called from any thread, once for each port of another process that appears or goes.
    std::function<void()> OnPortsChanged;
};

// The system's MIDI: the ALSA sequencer, or JACK's MIDI ports. Our own clients carry ClientName.
std::unique_ptr<TMIDIBackend> MakeAlsaMIDIBackend(const std::string& ClientName);
std::unique_ptr<TMIDIBackend> MakeJackMIDIBackend(const std::string& ClientName);
