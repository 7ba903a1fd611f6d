// The ALSA sequencer: ports listed and watched through a client of our own, opened through
// RtMidi. Without /dev/snd/seq the backend does not start.
#include "platform/midi/MIDIBackend.h"
#include "platform/midi/MIDIPorts.h"
#include "platform/midi/RtMidiPorts.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

// The library prints its own line when the device is missing; ours says it once.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// A synth type with the hardware mark gives MOD_SYNTH, without it MOD_SWSYNTH; whatever is no
// synth counts as a plain MIDI port.
uint16_t Technology(unsigned Type)
{
    if (Type & (SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_SYNTHESIZER))
        return (Type & SND_SEQ_PORT_TYPE_HARDWARE) ? MOD_SYNTH : MOD_SWSYNTH;
    return MOD_MIDIPORT;
}

// RtMidi names an ALSA port "client:port C:P".
std::string Key(int Client, int Port)
{
    // The leading space keeps client numbers whole: " 28:0" ends "Synth:Port 28:0" but not
    // "Synth:Port 128:0".
    return " " + std::to_string(Client) + ":" + std::to_string(Port);
}

TRtMidiNameMatch EndsWith(const std::string& Key)
{
    // The key is captured by value, so the matcher does not depend on the port record it was made
    // from.
    return [Key](const std::string& Name) { return Name.size() >= Key.size() && Name.ends_with(Key); };
}

// Two threads use the sequencer handle: the watcher that Start launches reads announcements, while
// callers of Ports() query clients and ports. Opened inputs and outputs do not share it, as they
// go through RtMidi.
class TAlsaMIDIBackend final : public TMIDIBackend {
public:
    explicit TAlsaMIDIBackend(std::string ClientName) : FClientName(std::move(ClientName)) {}
    ~TAlsaMIDIBackend() override
    {
        // The watcher sleeps in poll without a timeout, so a write to the eventfd wakes it. It
        // must be joined before FStop and FSeq are closed, as it uses both.
        if (FWatcher.joinable()) {
            const uint64_t One = 1;
            [[maybe_unused]] ssize_t N = write(FStop, &One, sizeof One);
            FWatcher.join();
        }
        if (FStop >= 0)
            close(FStop);
        if (FSeq)
            snd_seq_close(FSeq);
    }

    bool Start(std::string& Error) override
    {
        // The handler applies beyond this handle, so it is replaced just for the open; nullptr
        // brings back the library's own.
        snd_lib_error_set_handler(Quiet);
        // Nonblocking mode lets Watch read events until none is left, instead of waiting inside
        // the read with FLock held.
        const int E = snd_seq_open(&FSeq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
        snd_lib_error_set_handler(nullptr);
        if (E < 0) {
            // Null tells the destructor that there is nothing to close. The later failures keep
            // the handle and leave closing it to the destructor.
            FSeq = nullptr;
            Error = "the ALSA sequencer cannot be opened (" + std::string(snd_strerror(E)) + ")";
            return false;
        }
        snd_seq_set_client_name(FSeq, FClientName.c_str());
        // The write capabilities let the system's announce port be connected to this one;
        // NO_EXPORT makes Ports() pass over it.
        const int Port = snd_seq_create_simple_port(FSeq, "announce", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                    SND_SEQ_PORT_TYPE_APPLICATION);
        if (Port < 0 || snd_seq_connect_from(FSeq, Port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0) {
            Error = "the ALSA sequencer does not announce its ports";
            return false;
        }
        FStop = eventfd(0, EFD_CLOEXEC);
        // Started last, so that the thread finds the handle, the subscription and the eventfd in
        // place.
        FWatcher = std::thread([this] { Watch(); });
        return true;
    }

    std::vector<TMIDIBackendPort> Ports() override
    {
        std::vector<TMIDIBackendPort> Ports;
        std::lock_guard Hold(FLock);
        snd_seq_client_info_t* Client;
        snd_seq_port_info_t* Port;
        snd_seq_client_info_alloca(&Client);
        snd_seq_port_info_alloca(&Port);
        // Querying asks for the next id after the one stored, so -1 starts before the first
        // client. The port number is set back to -1 for each client in the same way.
        snd_seq_client_info_set_client(Client, -1);
        while (snd_seq_query_next_client(FSeq, Client) >= 0) {
            const int Id = snd_seq_client_info_get_client(Client);
            if (Id == SND_SEQ_CLIENT_SYSTEM)
                continue;
            // Compared by process and not by client id, because RtMidi opens sequencer clients of
            // its own for our inputs and outputs.
            const bool Own = snd_seq_client_info_get_pid(Client) == getpid();
            snd_seq_port_info_set_client(Port, Id);
            snd_seq_port_info_set_port(Port, -1);
            while (snd_seq_query_next_port(FSeq, Port) >= 0) {
                const unsigned Caps = snd_seq_port_info_get_capability(Port);
                const unsigned Type = snd_seq_port_info_get_type(Port);
                // The kinds RtMidi opens.
                if ((Caps & SND_SEQ_PORT_CAP_NO_EXPORT) ||
                    !(Type & (SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_APPLICATION)))
                    continue;
                TMIDIBackendPort P;
                P.Client = snd_seq_client_info_get_name(Client);
                P.ClientId = Id;
                P.Key = Key(Id, snd_seq_port_info_get_port(Port));
                // Connections are made by subscription, so a port that can be read but not
                // subscribed to is no input for us. The same holds for writing.
                P.Readable = (Caps & SND_SEQ_PORT_CAP_READ) && (Caps & SND_SEQ_PORT_CAP_SUBS_READ);
                P.Writable = (Caps & SND_SEQ_PORT_CAP_WRITE) && (Caps & SND_SEQ_PORT_CAP_SUBS_WRITE);
                P.Own = Own;
                P.Technology = Technology(Type);
                Ports.push_back(std::move(P));
            }
        }
        return Ports;
    }

    std::unique_ptr<TMIDIBackendInput> OpenInput(const TMIDIBackendPort& Port, TMIDIBackendSink& Sink,
                                                 std::string& Error) override
    {
        return OpenRtMidiInput(RtMidi::LINUX_ALSA, FClientName, EndsWith(Port.Key), Sink, Error);
    }

    std::unique_ptr<TMIDIBackendOutput> OpenOutput(const TMIDIBackendPort& Port, std::string& Error) override
    {
        return OpenRtMidiOutput(RtMidi::LINUX_ALSA, FClientName, EndsWith(Port.Key), Error);
    }

private:
    // A port of another process came or went. Ours are known from their start, as a client that
    // has gone has no pid left to ask.
    void Watch()
    {
        // Slot 0 is kept for the eventfd and the sequencer's descriptors follow: one descriptor
        // makes a vector of two.
        std::vector<pollfd> Fds(size_t(snd_seq_poll_descriptors_count(FSeq, POLLIN)) + 1);
        snd_seq_poll_descriptors(FSeq, Fds.data() + 1, unsigned(Fds.size() - 1), POLLIN);
        Fds[0] = {FStop, POLLIN, 0};
        // Clients of this process, by id. If 129 is ours, its port start puts 129 here, its port
        // exit is then passed over without a notice, and its client exit takes the number out.
        std::set<int> OwnClients;
        snd_seq_client_info_t* Client;
        snd_seq_client_info_alloca(&Client);
        for (;;) {
            // A signal ends poll early with EINTR; the loop carries on, and the nonblocking read
            // below ends at once if no event is there.
            if (poll(Fds.data(), Fds.size(), -1) < 0 && errno != EINTR)
                return;
            if (Fds[0].revents)
                return;
            // Held until the waiting events are read, the notices included, so OnPortsChanged must
            // not call Ports() on this thread: the mutex is not recursive.
            std::lock_guard Hold(FLock);
            snd_seq_event_t* Event = nullptr;
            while (snd_seq_event_input(FSeq, &Event) >= 0 && Event) {
                const int Id = Event->data.addr.client;
                if (Event->type == SND_SEQ_EVENT_PORT_START) {
                    // If the client has already gone the query fails, and the port is reported
                    // like one of another process.
                    if (snd_seq_get_any_client_info(FSeq, Id, Client) >= 0 && snd_seq_client_info_get_pid(Client) == getpid())
                        OwnClients.insert(Id);
                    else if (OnPortsChanged)
                        OnPortsChanged();
                } else if (Event->type == SND_SEQ_EVENT_PORT_EXIT && !OwnClients.count(Id) && OnPortsChanged) {
                    OnPortsChanged();
                } else if (Event->type == SND_SEQ_EVENT_CLIENT_EXIT) {
                    // The sequencer can give the number to another client later; left in the set,
                    // it would hide that client's port exits.
                    OwnClients.erase(Id);
                }
            }
        }
    }

    std::string FClientName;
    std::mutex FLock;  // the sequencer handle, between the watcher and the lister
    snd_seq_t* FSeq = nullptr;
    int FStop = -1;
    std::thread FWatcher;
};

} // namespace

std::unique_ptr<TMIDIBackend> MakeAlsaMIDIBackend(const std::string& ClientName)
{
    // Nothing is opened yet; the caller has to run Start before using the backend.
    return std::make_unique<TAlsaMIDIBackend>(ClientName);
}
