// JACK's MIDI ports: listed and watched through a client of our own; inputs opened through
// RtMidi, outputs through a client of ours that never drops what a period cannot hold.
#include "platform/midi/JackMIDIOutput.h"
#include "platform/midi/MIDIBackend.h"
#include "platform/midi/MIDIPorts.h"
#include "platform/midi/RtMidiPorts.h"

#include <jack/jack.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

std::string ClientOf(const std::string& PortName)
{
    // JACK's full port names read "client:port". Without a colon the find gives npos and the whole
    // name comes back.
    return PortName.substr(0, PortName.find(':'));
}

class TJackMIDIBackend final : public TMIDIBackend {
public:
    explicit TJackMIDIBackend(std::string ClientName) : FClientName(std::move(ClientName)) {}
    ~TJackMIDIBackend() override
    {
        // Closed before the members go, as the registration callback reaches FKnown and
        // OnPortsChanged through a plain pointer to this object.
        if (FClient) {
            jack_deactivate(FClient);
            jack_client_close(FClient);
        }
    }

    bool Start(std::string& Error) override
    {
        // With JackNoStartServer the open fails when no server runs, instead of launching one.
        FClient = jack_client_open(FClientName.c_str(), JackNoStartServer, nullptr);
        if (!FClient) {
            Error = "no JACK server is running";
            return false;
        }
        // Taken before the callback is set and the client activated, so the first notification has
        // a list to compare with and FKnown needs no lock. JACK wants callbacks set before
        // activation.
        FKnown = ForeignPorts();
        jack_set_port_registration_callback(FClient, Registered, this);
        if (jack_activate(FClient) != 0) {
            Error = "JACK does not activate our client";
            return false;
        }
        return true;
    }

    std::vector<TMIDIBackendPort> Ports() override
    {
        std::vector<TMIDIBackendPort> Ports;
        std::vector<std::string> Clients;  // in order of their first port
        if (const char** Names = jack_get_ports(FClient, nullptr, JACK_DEFAULT_MIDI_TYPE, 0)) {
            for (const char** N = Names; *N; ++N) {
                jack_port_t* Port = jack_port_by_name(FClient, *N);
                // A port can vanish between the listing and this lookup.
                if (!Port)
                    continue;
                const int Flags = jack_port_flags(Port);
                TMIDIBackendPort P;
                P.Client = ClientOf(*N);
                auto Seen = std::find(Clients.begin(), Clients.end(), P.Client);
                if (Seen == Clients.end())
                    Seen = Clients.insert(Clients.end(), P.Client);
                // JACK ports carry no client number, so the client's place in this listing serves
                // as one. It holds for this listing alone: when a client goes, those after it move
                // up.
                P.ClientId = int32_t(Seen - Clients.begin());
                P.Key = *N;
                // The flags speak from the port's own side: a JACK output port sends data, which
                // makes it an input for us.
                P.Readable = Flags & JackPortIsOutput;
                P.Writable = Flags & JackPortIsInput;
                P.Own = IsOwn(P.Client);
                P.Technology = (Flags & JackPortIsPhysical) ? MOD_MIDIPORT : MOD_SWSYNTH;
                Ports.push_back(std::move(P));
            }
            jack_free(Names);
        }
        // Brings each client's ports together and keeps their order: ids 0, 1, 0 become 0, 0, 1,
        // with the two ports of client 0 as they were.
        std::stable_sort(Ports.begin(), Ports.end(),
                         [](const TMIDIBackendPort& A, const TMIDIBackendPort& B) { return A.ClientId < B.ClientId; });
        return Ports;
    }

    std::unique_ptr<TMIDIBackendInput> OpenInput(const TMIDIBackendPort& Port, TMIDIBackendSink& Sink,
                                                 std::string& Error) override
    {
        const std::string Key = Port.Key;
        // The key is the full port name, so the whole name is compared.
        return OpenRtMidiInput(RtMidi::UNIX_JACK, FClientName, [Key](const std::string& Name) { return Name == Key; },
                               Sink, Error);
    }

    std::unique_ptr<TMIDIBackendOutput> OpenOutput(const TMIDIBackendPort& Port, std::string& Error) override
    {
        return OpenJackMIDIOutput(FClientName, Port.Key, Error);
    }

private:
    // JACK names a second client of one name "<name>-01".
    bool IsOwn(const std::string& Client) const
    {
        // With the name "Velvona", the clients "Velvona" and "Velvona-01" are ours, while
        // "Velvona2", "Velvona-" and "Velvona-x" are not. Searching backwards from position 0
        // tests the start of the name alone.
        if (Client.rfind(FClientName, 0) != 0)
            return false;
        const std::string Rest = Client.substr(FClientName.size());
        return Rest.empty() || (Rest.size() > 1 && Rest[0] == '-' &&
                                std::all_of(Rest.begin() + 1, Rest.end(), [](char C) { return std::isdigit(uint8_t(C)); }));
    }

    std::set<std::string> ForeignPorts() const
    {
        std::set<std::string> Names;
        if (const char** Ports = jack_get_ports(FClient, nullptr, JACK_DEFAULT_MIDI_TYPE, 0)) {
            for (const char** P = Ports; *P; ++P)
                if (!IsOwn(ClientOf(*P)))
                    Names.insert(*P);
            // The array is JACK's to free; the names were copied into the set before.
            jack_free(Ports);
        }
        return Names;
    }

    // JACK's notification thread. A port that went has no name or type left to ask: the ports
    // are compared with those known before instead.
    static void Registered(jack_port_id_t, int, void* Arg)
    {
        auto* Self = static_cast<TJackMIDIBackend*>(Arg);
        std::set<std::string> Now = Self->ForeignPorts();
        size_t Changes = 0;
        // Counts what is new and then what has gone: from {A, B} to {B, C, D} gives 2 + 1 = 3
        // notices. A port of our own is in neither set, so it gives none.
        for (const std::string& P : Now)
            Changes += !Self->FKnown.count(P);
        for (const std::string& P : Self->FKnown)
            Changes += !Now.count(P);
        Self->FKnown = std::move(Now);
        for (size_t I = 0; I < Changes && Self->OnPortsChanged; ++I)
            Self->OnPortsChanged();
    }

    std::string FClientName;
    jack_client_t* FClient = nullptr;
    std::set<std::string> FKnown;  // the notification thread's own after Start
};

} // namespace

std::unique_ptr<TMIDIBackend> MakeJackMIDIBackend(const std::string& ClientName)
{
    return std::make_unique<TJackMIDIBackend>(ClientName);
}
