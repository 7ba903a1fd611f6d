/*
 * Sends MIDI messages to one JACK port through a ring between the sending threads and JACK's
 * process thread. Send pushes a message and waits while the ring is full; Process empties the ring
 * into the port's buffer each period. Open has to succeed before either runs, and the destructor
 * lets the ring empty before it closes the client.
 */
#include "platform/midi/JackMIDIOutput.h"

#include "platform/midi/MIDIRing.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

constexpr size_t RingBytes = 1 << 17;  // a whole SysEx of 65535 bytes fits
constexpr auto LongestWait = std::chrono::seconds(2);

class TJackMIDIOutput final : public TMIDIBackendOutput {
public:
    ~TJackMIDIOutput() override
    {
        // The wait ends after 200 steps of 5 ms, about a second, so a stalled server cannot hold
        // the destructor for good. After a failed Open the ring is empty and nothing is waited
        // for.
        if (FClient) {
            // What is sent leaves before the port goes.
            for (int Try = 0; Try < 200 && !FRing.IsEmpty(); ++Try)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            jack_deactivate(FClient);
            jack_client_close(FClient);
        }
    }

    bool Open(const std::string& ClientName, const std::string& PortName, std::string& Error)
    {
        FClient = jack_client_open(ClientName.c_str(), JackNoStartServer, nullptr);
        if (!FClient) {
            Error = "no JACK server is running";
            return false;
        }
        FPort = jack_port_register(FClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        // The port comes before the activation because Process uses it from the first period on;
        // the connection comes after, as JACK connects ports of active clients only.
        if (!FPort || jack_set_process_callback(FClient, Process, this) != 0 || jack_activate(FClient) != 0) {
            Error = "JACK refused our MIDI port";
            return false;
        }
        if (jack_connect(FClient, jack_port_name(FPort), PortName.c_str()) != 0) {
            Error = "JACK did not connect to " + PortName;
            return false;
        }
        return true;
    }

    bool Send(const uint8_t* Bytes, size_t Length, std::string& Error) override
    {
        if (FRing.Push(Bytes, Length))
            return true;
        // The clock is read only once the ring has refused a message. From then on the push is
        // tried every 500 microseconds for about two seconds.
        const auto Until = std::chrono::steady_clock::now() + LongestWait;
        while (!FRing.Push(Bytes, Length)) {
            if (std::chrono::steady_clock::now() > Until) {
                Error = "JACK takes no more messages";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }

    // The ring takes many pushers.
    bool TakesManySenders() const override { return true; }

private:
    // Runs on JACK's process thread, so nothing here may block or allocate.
    static int Process(jack_nframes_t Frames, void* Arg)
    {
        auto* Self = static_cast<TJackMIDIOutput*>(Arg);
        void* Buffer = jack_port_get_buffer(Self->FPort, Frames);
        jack_midi_clear_buffer(Buffer);
        bool Empty = true;
        Self->FRing.Drain([&](const uint8_t* Message, size_t Length) {
            // Asked again for each message, as every event written leaves less room. If 4096 bytes
            // fit at first, a message of 3000 goes now and a following one of 2000 waits to be
            // first in the next period.
            const size_t Room = jack_midi_max_event_size(Buffer);
            if (Room < Length && !Empty)
                return false;  // the next period takes it
            // A message no period can hold is dropped.
            if (jack_midi_data_t* Data = Room >= Length ? jack_midi_event_reserve(Buffer, 0, Length) : nullptr) {
                std::memcpy(Data, Message, Length);
                Empty = false;
            }
            return true;
        });
        return 0;
    }

    TMIDIRing FRing{RingBytes};
    jack_client_t* FClient = nullptr;
    jack_port_t* FPort = nullptr;
};

} // namespace

std::unique_ptr<TMIDIBackendOutput> OpenJackMIDIOutput(const std::string& ClientName, const std::string& PortName,
                                                       std::string& Error)
{
    auto Output = std::make_unique<TJackMIDIOutput>();
    // Dropping the object closes whatever Open had already obtained.
    if (!Output->Open(ClientName, PortName, Error))
        return nullptr;
    return Output;
}
