#pragma once
// The MIDI ports on a JACK server of the test's own (dummy driver), with peers outside the
// process: jack_midi_dump printing what reaches it, and a python-rtmidi client.
#include "platform/midi/MIDIPorts.h"
#include "testing/JackTestServer.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace miditest {

// Another program with a pipe to its standard input and its standard output in a file (removed
// at the end); stopped by pid.
class TPeerProgram {
public:
    TPeerProgram(std::vector<std::string> Args, std::string OutputFile) : FOutput(std::move(OutputFile))
    {
        int Pipe[2];
        if (pipe2(Pipe, O_CLOEXEC) != 0)
            return;
        std::vector<char*> Argv;
        for (std::string& A : Args)
            Argv.push_back(A.data());
        Argv.push_back(nullptr);
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, Pipe[0], 0);
        posix_spawn_file_actions_addopen(&Actions, 1, FOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&FPid, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&Actions);
        close(Pipe[0]);
        FInput = Pipe[1];
    }
    ~TPeerProgram()
    {
        if (FInput >= 0)
            close(FInput);
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
        unlink(FOutput.c_str());
    }
    TPeerProgram(const TPeerProgram&) = delete;
    TPeerProgram& operator=(const TPeerProgram&) = delete;

    void Say(const std::string& Line) const
    {
        const std::string L = Line + "\n";
        [[maybe_unused]] ssize_t N = write(FInput, L.data(), L.size());
    }
    std::string Output() const
    {
        std::ifstream F(FOutput);
        std::ostringstream S;
        S << F.rdbuf();
        return S.str();
    }
    // Waits up to Seconds until the output has Text.
    bool AwaitOutput(const std::string& Text, int Seconds = 10) const
    {
        for (int Try = 0; Try < Seconds * 50; ++Try) {
            if (Output().find(Text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Ends the program's input and waits for it to end by itself.
    void Finish()
    {
        close(FInput);
        FInput = -1;
        if (FPid > 0)
            waitpid(FPid, nullptr, 0);
        FPid = -1;
    }
    pid_t Pid() const { return FPid; }

private:
    std::string FOutput;
    pid_t FPid = -1;
    int FInput = -1;
};

// The messages jack_midi_dump printed, one a line: "<frame>: <hex bytes> <description>".
inline std::vector<std::vector<uint8_t>> DumpedMessages(const std::string& Text)
{
    std::vector<std::vector<uint8_t>> Messages;
    std::istringstream Lines(Text);
    for (std::string Line; std::getline(Lines, Line);) {
        const size_t Colon = Line.find(':');
        if (Colon == std::string::npos)
            continue;
        std::istringstream Words(Line.substr(Colon + 1));
        std::vector<uint8_t> Bytes;
        for (std::string W; Words >> W && W.size() == 2 && std::isxdigit(uint8_t(W[0])) && std::isxdigit(uint8_t(W[1]));)
            Bytes.push_back(uint8_t(std::stoul(W, nullptr, 16)));
        if (!Bytes.empty())
            Messages.push_back(std::move(Bytes));
    }
    return Messages;
}

class TJackMIDIRig {
public:
    explicit TJackMIDIRig(vntest::TJackServerOptions Options = {})
        : FServerName("vn_midi_" + std::to_string(getpid()) + "_" + std::to_string(Counter()++)),
          FEnv("JACK_DEFAULT_SERVER", FServerName.c_str()), Server(FServerName, Options)
    {
        Probe = Server.Connect("vn_probe");
        UseMIDIBackend(MakeJackMIDIBackend("Velvona"));
    }
    ~TJackMIDIRig()
    {
        UseMIDIBackend(nullptr);
        if (Probe)
            jack_client_close(Probe);
    }
    TJackMIDIRig(const TJackMIDIRig&) = delete;
    TJackMIDIRig& operator=(const TJackMIDIRig&) = delete;

    // The index of the port of that name once it is listed; -1 when it never is.
    static int32_t AwaitPort(bool Input, const std::u16string& Name)
    {
        for (int Try = 0; Try < 250; ++Try) {
            for (uint32_t I = 0, N = Input ? MIDIInCount() : MIDIOutCount(); I < N; ++I) {
                TMIDIPortCaps Caps;
                if ((Input ? MIDIInCaps(I, Caps) : MIDIOutCaps(int32_t(I), Caps)) == MMSYSERR_NOERROR && Caps.Name == Name)
                    return int32_t(I);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    std::string TempFile(const std::string& Stem) const { return "/tmp/" + FServerName + "_" + Stem; }

private:
    static std::atomic<int>& Counter()
    {
        static std::atomic<int> C{0};
        return C;
    }
    std::string FServerName;
    vntest::TScopedEnv FEnv;

public:
    vntest::TJackTestServer Server;
    jack_client_t* Probe = nullptr;  // null when the server never answered
};

// A MIDI input port of the test's own on the rig's probe client, keeping what arrives in store
// reserved ahead (short messages only).
class TJackMIDIReader {
public:
    TJackMIDIReader(jack_client_t* Client, size_t Capacity) : FClient(Client), FStore(Capacity)
    {
        FPort = jack_port_register(Client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(Client, Process, this);
        jack_activate(Client);
    }
    ~TJackMIDIReader() { jack_deactivate(FClient); }
    TJackMIDIReader(const TJackMIDIReader&) = delete;
    TJackMIDIReader& operator=(const TJackMIDIReader&) = delete;

    size_t Count() const { return FCount.load(std::memory_order_acquire); }
    uint32_t At(size_t I) const { return FStore[I]; }  // packed as the ports pack them
    uint64_t Longer() const { return FLonger.load(); }
    // Waits until Count messages arrived or nothing more comes for a second.
    size_t Await(size_t Wanted) const
    {
        size_t Seen = Count();
        for (int Quiet = 0; Seen < Wanted && Quiet < 50;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Quiet = Count() == Seen ? Quiet + 1 : 0;
            Seen = Count();
        }
        return Seen;
    }

private:
    static int Process(jack_nframes_t Frames, void* Arg)
    {
        auto* Self = static_cast<TJackMIDIReader*>(Arg);
        void* Buffer = jack_port_get_buffer(Self->FPort, Frames);
        size_t At = Self->FCount.load(std::memory_order_relaxed);
        for (uint32_t E = 0, N = jack_midi_get_event_count(Buffer); E < N; ++E) {
            jack_midi_event_t Event;
            if (jack_midi_event_get(&Event, Buffer, E) != 0)
                continue;
            if (Event.size > 3)
                ++Self->FLonger;
            else if (At < Self->FStore.size())
                Self->FStore[At++] = uint32_t(Event.buffer[0]) | uint32_t(Event.size > 1 ? Event.buffer[1] : 0) << 8 |
                                     uint32_t(Event.size > 2 ? Event.buffer[2] : 0) << 16;
        }
        Self->FCount.store(At, std::memory_order_release);
        return 0;
    }
    jack_client_t* FClient;
    jack_port_t* FPort = nullptr;
    std::vector<uint32_t> FStore;
    std::atomic<size_t> FCount{0};
    std::atomic<uint64_t> FLonger{0};
};

// jack_midi_dump's client, once its port is listed.
struct TMIDIDump {
    // Line by line, so that its file shows each message as soon as it is printed.
    explicit TMIDIDump(const TJackMIDIRig& Rig)
        : File(Rig.TempFile("dump")), Program({"stdbuf", "-oL", "jack_midi_dump"}, File)
    {
        Output = TJackMIDIRig::AwaitPort(false, u"midi-monitor");
    }
    std::vector<std::vector<uint8_t>> Messages() const { return DumpedMessages(Program.Output()); }
    // Waits until Count messages arrived or nothing more comes for a second.
    std::vector<std::vector<uint8_t>> AwaitMessages(size_t Count) const
    {
        std::vector<std::vector<uint8_t>> Seen = Messages();
        for (int Quiet = 0; Seen.size() < Count && Quiet < 50;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::vector<std::vector<uint8_t>> Now = Messages();
            Quiet = Now.size() == Seen.size() ? Quiet + 1 : 0;
            Seen = std::move(Now);
        }
        return Seen;
    }
    std::string File;
    TPeerProgram Program;
    int32_t Output = -1;
};

} // namespace miditest
