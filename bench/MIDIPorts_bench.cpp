// Short messages through our MIDI output against RtMidiOut::sendMessage, both on JACK, on a
// server of the benchmark's own (dummy driver), to one reader client. Only the sending is
// timed: between chunks both sides wait while JACK carries what was sent, as a chunk fits in
// what a period takes.
#include "bench/RatioReporter.h"
#include "platform/midi/MIDIPorts.h"
#include "testing/JackTestServer.h"

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr int Messages = 100000;
constexpr int Chunk = 200;

struct TBenchJack {
    TBenchJack()
        : Name("vn_midi_bench_" + std::to_string(getpid())), Set((setenv("JACK_DEFAULT_SERVER", Name.c_str(), 1), true)),
          Server(Name)
    {
        Reader = Server.Connect("bench_reader");
        if (!Reader)
            return;
        // The port must exist on an active client before the senders below look for it and
        // connect.
        jack_port_register(Reader, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_activate(Reader);
        UseMIDIBackend(MakeJackMIDIBackend("Velvona"));
        // Our ports are matched by the client name alone, RtMidi's by "client:port". Without a
        // match Ours stays null and its benchmark is skipped.
        for (uint32_t I = 0, N = MIDIOutCount(); I < N; ++I) {
            TMIDIPortCaps Caps;
            if (MIDIOutCaps(int32_t(I), Caps) == MMSYSERR_NOERROR && Caps.Name == u"bench_reader")
                TMIDIOut::Open(int32_t(I), Ours);
        }
        Reference = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "Reference");
        for (unsigned I = 0; I < Reference->getPortCount(); ++I)
            if (Reference->getPortName(I) == "bench_reader:in")
                Reference->openPort(I, "out");
    }
    // Both senders close before the backend goes, and the reader after them; the server, a member,
    // outlives this body and stops last.
    ~TBenchJack()
    {
        Ours.reset();
        Reference.reset();
        UseMIDIBackend(nullptr);
        if (Reader)
            jack_client_close(Reader);
    }
    std::string Name;
    // Exists for its initializer, which runs setenv. Members initialize in declaration order, so
    // it must stay between Name, which it reads, and Server, so that the variable is set before
    // the server is constructed.
    bool Set;
    vntest::TJackTestServer Server;
    jack_client_t* Reader = nullptr;
    std::unique_ptr<TMIDIOut> Ours;
    std::unique_ptr<RtMidiOut> Reference;
};

TBenchJack& Jack()
{
    // Built on the first call, before any timed loop, and shared by both benchmarks.
    static TBenchJack J;
    return J;
}

// Adds up only the time spent in Send and reports it as the iteration's manual time. 100,000
// messages in chunks of 200 make 500 chunks, so the pauses add at least 6 seconds of unreported
// waiting to each iteration.
template <typename TSend>
void SendInChunks(benchmark::State& State, TSend&& Send)
{
    for (auto _ : State) {
        std::chrono::duration<double> Sending{0};
        for (int Sent = 0; Sent < Messages; Sent += Chunk) {
            const auto Start = std::chrono::steady_clock::now();
            for (int I = 0; I < Chunk; ++I)
                Send(uint8_t(I & 0x7F));
            Sending += std::chrono::steady_clock::now() - Start;
            std::this_thread::sleep_for(std::chrono::milliseconds(12));  // two periods of 256 frames
        }
        State.SetIterationTime(Sending.count());
    }
    State.SetItemsProcessed(State.iterations() * Messages);
}

void BM_OurPort(benchmark::State& State)
{
    if (!Jack().Ours) {
        State.SkipWithError("no JACK server or no port");
        return;
    }
    // The status is in the low byte, then key and velocity: key 60 gives 0x403C90, the same
    // message as the bytes 90 3C 40 sent through RtMidi.
    SendInChunks(State, [](uint8_t Key) { Jack().Ours->ShortMsg(0x400090u | uint32_t(Key) << 8); });
}

void BM_RtMidiOut(benchmark::State& State)
{
    // The object can exist with no port open, when the reader's port was not found, so both are
    // checked.
    if (!Jack().Reference || !Jack().Reference->isPortOpen()) {
        State.SkipWithError("no JACK server or no port");
        return;
    }
    SendInChunks(State, [](uint8_t Key) {
        const unsigned char Bytes[3] = {0x90, Key, 0x40};
        Jack().Reference->sendMessage(Bytes, 3);
    });
}

// The iteration count and manual time become part of the reported name, which main must repeat
// exactly to find the result.
BENCHMARK(BM_OurPort)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtMidiOut)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("MIDIPorts_short_messages_vs_rtmidi", "BM_OurPort/iterations:2/manual_time",
                        "BM_RtMidiOut/iterations:2/manual_time");
}
