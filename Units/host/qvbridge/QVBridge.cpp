// The bridge program: hosts one plugin for the program that started it, over the bridge whose
// address it is given ("-wrapper -address ADDRESS [-dpiaware]"). It ends when that bridge goes,
// and with the thread that started it.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "Units/host/qvbridge/BridgedPluginServer.h"
#include "host/WindowSystem.h"
#include "platform/vcl/Application.h"

int main(int argc, char** argv)
{
    const pid_t Parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the signal was asked for.
    if (getppid() != Parent)
        return 1;
    std::string Address;
    for (int I = 1; I + 1 < argc; ++I)
        if (std::strcmp(argv[I], "-address") == 0)
            Address = argv[I + 1];
    if (Address.empty()) {
        std::fprintf(stderr, "qvbridge: no bridge address given (-address)\n");
        return 2;
    }
    // External editors are windows of this program, on the desktop the host runs on.
    if (!ChooseWindowSystem())
        return 3;
    TApplication App(nullptr);
    App.ShowMainForm = false;
    {
        TBridgedPluginServer Server(Address);
        Server.OnEnd = [&App] { App.Terminate(); };
        Server.Start();
        App.Run();
    }
    EndWindowSystem();
    return 0;
}
