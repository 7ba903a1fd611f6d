#pragma once
// Windows that record their messages, for the window-core tests.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

namespace wintest {

struct TSeen {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

// Every recording window of a test writes into one log, so orders across windows show.
struct TLog {
    std::vector<TSeen> Seen;
    std::vector<UINT> Of(HWND Wnd, std::vector<UINT> Only = {}) const;
    std::vector<std::pair<HWND, UINT>> Sequence(std::vector<UINT> Only) const;
    void Clear() { Seen.clear(); }
};

// A handler may answer a message itself; nullopt passes it to DefWindowProc.
using THandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// Registers the recording class of that class style once; its procedure logs into the TLog
// and asks the THandler that the creation parameter points to.
std::string RecordingClass(UINT ClassStyle = 0);

struct TWindowSetup {
    DWORD Style = WS_POPUP | WS_VISIBLE;
    DWORD ExStyle = 0;
    TRect Rect{0, 0, 100, 100};
    HWND Parent = nullptr;
    UINT ClassStyle = 0;
};

class TRecordedWindow {
public:
    TRecordedWindow(TLog& Log, const TWindowSetup& Setup, THandler Handler = nullptr);
    ~TRecordedWindow();
    TRecordedWindow(const TRecordedWindow&) = delete;
    HWND Wnd = nullptr;
    THandler Handler;
    struct TContext {
        TLog* Log;
        THandler* Handler;
    } Context;
};

// Dispatches everything that is ready now; returns the count.
int PumpReady();
// Puts the core back to no windows' input state: pointer at (-1000, -1000) over nothing, no
// capture, focus or activation, the clock moved past any double click.
void ResetInput();
THeadlessBackend& Headless();

} // namespace wintest
