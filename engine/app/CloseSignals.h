#pragma once
// While the program runs standalone, SIGINT and SIGTERM close the main window as its close
// button does: the window hears WM_CLOSE, on its own thread, and the program ends as usual.
// The program blocks both before its start; they are let through once the watcher listens.
#include <signal.h>

#include <thread>

#include "platform/win/WinTypes.h"

class TCloseSignals {
public:
    explicit TCloseSignals(HWND MainWindow);
    ~TCloseSignals();
    TCloseSignals(const TCloseSignals&) = delete;
    TCloseSignals& operator=(const TCloseSignals&) = delete;

private:
    void Watch(HWND MainWindow);

    int FPipe[2] = {-1, -1};
    struct sigaction FOldInt {}, FOldTerm {};
    std::thread FWatcher;
};
