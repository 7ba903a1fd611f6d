/*
 * Creates real windows of the core whose window procedure logs messages into a TLog before a
 * test's handler may answer them. The creation parameter carries a context pointer, which
 * WM_NCCREATE stores in the window's user data and later messages read back. The log, and the
 * TRecordedWindow that holds the context, must therefore outlive the window. ResetInput and
 * PumpReady bring shared input state and the queue to a known point between tests.
 */
#include "platform/win/tests/WindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace wintest {

std::vector<UINT> TLog::Of(HWND Wnd, std::vector<UINT> Only) const
{
    std::vector<UINT> Messages;
    for (const TSeen& S : Seen)
        if (S.Wnd == Wnd && (Only.empty() || std::find(Only.begin(), Only.end(), S.Msg) != Only.end()))
            Messages.push_back(S.Msg);
    return Messages;
}

std::vector<std::pair<HWND, UINT>> TLog::Sequence(std::vector<UINT> Only) const
{
    std::vector<std::pair<HWND, UINT>> Messages;
    for (const TSeen& S : Seen)
        if (std::find(Only.begin(), Only.end(), S.Msg) != Only.end())
            Messages.emplace_back(S.Wnd, S.Msg);
    return Messages;
}

namespace {

LRESULT RecordingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Until this has run the user data is null, so an earlier message would go to DefWindowProc
    // unlogged.
    if (Msg == WM_NCCREATE)
        SetWindowLongPtr(Wnd, GWLP_USERDATA,
                         reinterpret_cast<LONG_PTR>(reinterpret_cast<TCreateStruct*>(LParam)->lpCreateParams));
    auto* Context = reinterpret_cast<TRecordedWindow::TContext*>(GetWindowLongPtr(Wnd, GWLP_USERDATA));
    if (Context) {
        Context->Log->Seen.push_back(TSeen{Wnd, Msg, WParam, LParam});
        if (*Context->Handler)
            if (std::optional<LRESULT> Answer = (*Context->Handler)(Wnd, Msg, WParam, LParam))
                return *Answer;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

} // namespace

std::string RecordingClass(UINT ClassStyle)
{
    static std::set<UINT> Registered;
    std::string Name = "Recording" + std::to_string(ClassStyle);
    // insert reports true only for a new style, so a second window of style 0 reuses "Recording0".
    if (Registered.insert(ClassStyle).second)
        RegisterClass(TWndClass{ClassStyle, RecordingProc, 0, 0, Name});
    return Name;
}

TRecordedWindow::TRecordedWindow(TLog& Log, const TWindowSetup& Setup, THandler H)
    : Handler(std::move(H)), Context{&Log, &Handler}
{
    const TRect& R = Setup.Rect;
    Wnd = CreateWindowEx(Setup.ExStyle, RecordingClass(Setup.ClassStyle), u"", Setup.Style, R.Left, R.Top,
                         R.Right - R.Left, R.Bottom - R.Top, Setup.Parent, 0, nullptr, &Context);
}

TRecordedWindow::~TRecordedWindow()
{
    if (IsWindow(Wnd)) {
        // Clearing the user data first keeps the messages of this destruction out of the log and
        // the handler.
        SetWindowLongPtr(Wnd, GWLP_USERDATA, 0);
        DestroyWindow(Wnd);
    }
}

int PumpReady()
{
    int Count = 0;
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(Msg);
        ++Count;
    }
    return Count;
}

void ResetInput()
{
    // Capture goes first, so that the move below is not directed to a capturing window.
    ReleaseCapture();
    FeedOtherProgramActivated();
    FeedMouseMove(TPoint{-1000, -1000});
    Headless().AdvanceClock(10000);
    PumpReady();
}

THeadlessBackend& Headless()
{
    THeadlessBackend* B = HeadlessBackend();
    EXPECT_NE(B, nullptr);
    return *B;
}

} // namespace wintest
