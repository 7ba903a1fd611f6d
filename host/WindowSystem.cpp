#include "host/WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/Messages.h"
#include "platform/win/WindowBackend.h"
#include "platform/x11/GdkBackend.h"

bool ChooseWindowSystem()
{
    const char* Forced = std::getenv("VELVONA_PLATFORM");
    const std::string Choice = Forced ? Forced : "";
    if (Choice != "headless") {
        std::string Failure;
        if (auto Desktop = gdkdesk::TGdkBackend::Open(Failure)) {
            SetWindowBackend(std::move(Desktop));
            return true;
        }
        if (Choice == "x11") {
            std::fprintf(stderr, "velvona: the desktop cannot be reached: %s\n", Failure.c_str());
            return false;
        }
        std::fprintf(stderr, "velvona: no desktop (%s): running without windows\n", Failure.c_str());
    }
    SetWindowBackend(std::make_unique<THeadlessBackend>(THeadlessBackend::RealClock));
    return true;
}

void EndWindowSystem()
{
    // The desktop's threads may still be sending to this thread's windows (activation, focus):
    // they are answered, so that they can end.
    EndThreadMessages();
    SetWindowBackend(std::make_unique<THeadlessBackend>());
}
