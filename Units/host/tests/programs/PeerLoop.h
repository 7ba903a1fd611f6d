#pragma once
// What the bridge tests' peer programs share: lines to the test on stdout, and the main loop that
// pumps this thread's messages and hands each command line from stdin to the peer.
#include <poll.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/vcl/Synchronize.h"
#include "platform/win/Messages.h"

namespace peerloop {

inline void Say(const std::string& Line)
{
    static std::mutex SayLock;
    std::lock_guard<std::mutex> Held(SayLock);
    std::cout << Line << std::endl;
}

inline bool PumpOnce()
{
    bool Any = false;
    TMsg M;
    while (PeekMessage(M, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(M);
        Any = true;
    }
    return CheckSynchronize() || Any;
}

// Until stdin ends or a command clears Running.
inline void RunCommands(const std::function<void(std::istringstream& In, bool& Running)>& Command)
{
    std::string Pending;
    bool Running = true;
    while (Running) {
        PumpOnce();
        pollfd P{0, POLLIN, 0};
        if (poll(&P, 1, 1) <= 0)
            continue;
        char Chunk[512];
        const ssize_t N = read(0, Chunk, sizeof Chunk);
        if (N <= 0)
            break;
        Pending.append(Chunk, size_t(N));
        for (size_t End; Running && (End = Pending.find('\n')) != std::string::npos;) {
            std::istringstream In(Pending.substr(0, End));
            Pending.erase(0, End + 1);
            Command(In, Running);
        }
    }
}

} // namespace peerloop
