#pragma once
// A published window of the test's own thread, and the socket folder the tests use.
#include <functional>
#include <string>

#include "platform/win/Messages.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

namespace wintest {

// Points the published windows' sockets into a fresh folder for the test's time.
class TSocketFolder {
public:
    TSocketFolder() : FRuntime("XDG_RUNTIME_DIR", Temp.Folder.c_str()) {}
    std::string SocketOf(const std::string& ClassName) const { return Temp.Path("velvona/" + ClassName); }
    vntest::TTempFolder Temp;
private:
    vntest::TScopedEnv FRuntime;
};

// A visible top-level window of a public class of that name, made on this thread; Handler
// answers its messages (nullptr: the default handling).
class TPublicWindow {
public:
    using THandler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
    TPublicWindow(const std::string& ClassName, THandler Handler);
    ~TPublicWindow();
    TPublicWindow(const TPublicWindow&) = delete;
    HWND Wnd = nullptr;
private:
    THandler FHandler;
};

// Dispatches this thread's messages until Done is true.
void PumpUntil(const std::function<bool()>& Done);

} // namespace wintest
