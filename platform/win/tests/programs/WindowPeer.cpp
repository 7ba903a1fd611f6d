// A second process for the window-core tests: owns a published window of the class named on
// its command line and reports on standard output what reaches it. Lines on standard input ask
// for its state ("state") or end it ("quit", or the end of input).
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "platform/win/Focus.h"
#include "platform/win/PublicWindows.h"
#include "platform/win/RegisteredMessages.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

namespace {

constexpr UINT ReportState = WM_USER + 1;
// Stays 0 until main registers the message, and Procedure tests for that, since a message numbered
// 0 would otherwise be taken for a transport.
UINT Transport = 0;

// Flushes after each line: output into a pipe is block buffered, and a reader waiting for this
// line would not get it otherwise.
void Say(const std::string& Line)
{
    std::fputs((Line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Two digits a byte, high half first: the bytes 10 and 255 give "0aff". No bytes give "-", so the
// printed line keeps its last field.
std::string Hex(const COPYDATASTRUCT& Data)
{
    static const char Digits[] = "0123456789abcdef";
    std::string Text;
    for (DWORD I = 0; I < Data.cbData; ++I) {
        const uint8_t B = static_cast<const uint8_t*>(Data.lpData)[I];
        Text += Digits[B >> 4];
        Text += Digits[B & 15];
    }
    return Text.empty() ? "-" : Text;
}

LRESULT Procedure(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_COPYDATA) {
        const auto& Data = *reinterpret_cast<const COPYDATASTRUCT*>(LParam);
        Say("copydata " + std::to_string(Data.dwData) + " " + std::to_string(Data.cbData) + " " + Hex(Data));
        // The answer depends on the number sent: 7 returns 1007.
        return LRESULT(Data.dwData) + 1000;
    }
    if (Msg == Transport && Transport != 0) {
        Say("transport " + std::to_string(int64_t(WParam)) + " " + std::to_string(int64_t(LParam)));
        // Both parameters go into the answer: 4 and 2 return 42.
        return LRESULT(WParam) * 10 + LParam;
    }
    if (Msg == ReportState) {
        const auto Shown = HeadlessBackend()->Shown(Wnd);
        Say("state iconic=" + std::to_string(IsIconic(Wnd)) + " foreground=" +
            std::to_string(GetForegroundWindow() == Wnd) + " raises=" + std::to_string(Shown ? Shown->Raises : 0));
        return 0;
    }
    if (Msg == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

} // namespace

int main(int Argc, char** Argv)
{
    if (Argc < 2) {
        std::fputs("usage: window_peer CLASS [minimized]\n", stderr);
        return 2;
    }
    const std::string ClassName = Argv[1];
    // Other names first, so that this process's numbers differ from its peer's.
    RegisterWindowMessage(u"peer's own message");
    RegisterWindowMessage(u"another one of the peer's");
    Transport = RegisterWindowMessage(u"Velvona transport");

    TWndClass Class;
    Class.lpfnWndProc = Procedure;
    Class.lpszClassName = ClassName;
    RegisterClass(Class);
    RegisterPublicClass(ClassName);
    HWND Wnd = CreateWindowEx(0, ClassName, u"peer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, 0,
                              nullptr, nullptr);
    if (Argc > 2 && std::strcmp(Argv[2], "minimized") == 0)
        ShowWindow(Wnd, SW_MINIMIZE);
    Say(PublishWindow(Wnd) ? "published" : "unpublished");

    // Reading blocks, so it has its own thread, which only posts: the window is touched on the
    // thread that made it. Leaving the loop posts WM_CLOSE, which DefWindowProc turns into the
    // window's destruction; WM_DESTROY then posts the quit message that ends the loop below.
    std::thread Input([Wnd] {
        std::string Line;
        while (std::getline(std::cin, Line) && Line != "quit")
            if (Line == "state")
                PostMessage(Wnd, ReportState, 0, 0);
        PostMessage(Wnd, WM_CLOSE, 0, 0);
    });
    TMsg Msg;
    while (GetMessage(Msg, nullptr, 0, 0))
        DispatchMessage(Msg);
    // A std::thread destroyed while still joinable would terminate the process.
    Input.join();
    Say("ended");
    return 0;
}
