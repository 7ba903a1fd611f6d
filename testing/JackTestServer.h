#pragma once
// A JACK server of the test's own: jackd with the dummy driver (no sound card) under a name of
// its own, started by the constructor and stopped by pid. Clients of the process reach it once
// JACK_DEFAULT_SERVER names it.
#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vntest {

struct TJackServerOptions {
    int32_t Rate = 44100;
    int32_t Period = 256;
    int32_t PlaybackPorts = 0;  // 0: the driver's default
    int32_t CapturePorts = 0;
    // The server waits for every client each period rather than running a late one's period
    // without it, which loses what that client sends on a busy machine.
    bool Synchronous = false;
};

class TJackTestServer {
public:
    TJackTestServer(std::string ServerName, TJackServerOptions Options = {}) : Name(std::move(ServerName))
    {
        std::vector<std::string> Args = {"jackd", "--no-realtime", "--name", Name};
        if (Options.Synchronous)
            Args.push_back("--sync");
        Args.insert(Args.end(), {"-d", "dummy", "-r", std::to_string(Options.Rate), "-p", std::to_string(Options.Period)});
        if (Options.PlaybackPorts > 0)
            Args.insert(Args.end(), {"-P", std::to_string(Options.PlaybackPorts)});
        if (Options.CapturePorts > 0)
            Args.insert(Args.end(), {"-C", std::to_string(Options.CapturePorts)});
        std::vector<char*> Argv;
        for (std::string& A : Args)
            Argv.push_back(A.data());
        Argv.push_back(nullptr);
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", 0, 0);
        posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", 0, 0);
        if (posix_spawnp(&Pid, "jackd", &Actions, nullptr, Argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&Actions);
    }
    ~TJackTestServer()
    {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }
    TJackTestServer(const TJackTestServer&) = delete;
    TJackTestServer& operator=(const TJackTestServer&) = delete;

    // A client of the server once it answers; nullptr when it never does.
    jack_client_t* Connect(const char* ClientName)
    {
        for (int Try = 0; Pid > 0 && Try < 100; ++Try) {
            if (jack_client_t* C = jack_client_open(ClientName, jack_options_t(JackServerName | JackNoStartServer), nullptr, Name.c_str()))
                return C;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return nullptr;
    }

    std::string Name;
    pid_t Pid = -1;
};

} // namespace vntest
