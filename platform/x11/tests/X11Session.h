#pragma once
// The desktop of the x11 tests: an Xvfb server of its own (1920 x 1080 x 24), the GDK backend
// installed on it, and on request a window manager; all stopped by pid when
// the test program ends. What the backend is shown is also kept by a headless backend, whose
// composite the screenshots are held against.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/win/WindowBackend.h"
#include "platform/x11/GdkBackend.h"

namespace x11test {

struct TSession {
    std::string Display; // ":N"
    gdkdesk::TGdkBackend* Backend = nullptr;
    THeadlessBackend* Reference = nullptr;
};

// The session, started at the first call; nullptr with the reason when it cannot start.
TSession* Session(std::string& Failure);
// Start once, stay until the end; false with the reason when they cannot.
bool StartWindowManager(std::string& Failure);

// Another program on the session's display, whose standard output is read line by line;
// stopped by pid at the end of the scope.
class TOtherProgram {
public:
    explicit TOtherProgram(const std::vector<std::string>& Args);
    ~TOtherProgram();
    TOtherProgram(const TOtherProgram&) = delete;
    // Whether a line so far or within Milliseconds is Wanted.
    bool AwaitLine(const std::function<bool(const std::string&)>& Wanted, int Milliseconds = 3000);
    const std::vector<std::string>& Lines() const { return FLines; }

private:
    pid_t FPid = 0;
    int FOutput = -1;
    std::string FPartial;
    std::vector<std::string> FLines;
};

// A command's standard output, run against the session's display.
std::string RunOnDisplay(const std::string& Command);
// The screen's pixels within Area as 0x00RRGGBB, read back from the server.
std::vector<uint32_t> Screenshot(const TRect& Area);

// Dispatches this thread's messages until Done holds or Milliseconds pass; Done's last answer.
bool PumpUntil(const std::function<bool()>& Done, int Milliseconds = 3000);

} // namespace x11test

// Skips the test (fails it under CI) without the tools or the server.
#define VN_REQUIRE_X11(...)                                                                        \
    VN_REQUIRE_TOOLS("Xvfb", ##__VA_ARGS__);                                                       \
    std::string VnX11Failure;                                                                      \
    ::x11test::TSession* X11 = ::x11test::Session(VnX11Failure);                                   \
    if (X11) {                                                                                     \
    } else if (::vntest::CheckTools({}).Fails)                                                     \
        GTEST_FAIL() << VnX11Failure;                                                              \
    else                                                                                           \
        GTEST_SKIP() << VnX11Failure
