/*
 * Makes a window whose messages go to a std::function, and pumps a thread's messages until a
 * condition holds. The window procedure finds its object through GWLP_USERDATA, which the
 * constructor sets once the window exists.
 */
#include "platform/win/tests/PublicWindowFixture.h"

#include <thread>

#include "platform/win/WindowTree.h"

namespace wintest {

TPublicWindow::TPublicWindow(const std::string& ClassName, THandler Handler) : FHandler(std::move(Handler))
{
    TWndClass Class;
    // A second window of the same name reuses the class: the procedure captures nothing and looks
    // its object up per window.
    if (!GetClassInfo(ClassName, Class)) {
        Class.lpszClassName = ClassName;
        Class.lpfnWndProc = [](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
            auto* Self = reinterpret_cast<TPublicWindow*>(GetWindowLongPtr(W, GWLP_USERDATA));
            // Messages that arrive during creation find no object yet and get the default
            // handling, as destruction does.
            if (!Self || M == WM_DESTROY || M == WM_NCDESTROY)
                return DefWindowProc(W, M, WP, LP);
            return Self->FHandler ? Self->FHandler(W, M, WP, LP) : DefWindowProc(W, M, WP, LP);
        };
        RegisterClass(Class);
    }
    Wnd = CreateWindowEx(0, ClassName, u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0,
                         nullptr, nullptr);
    SetWindowLongPtr(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TPublicWindow::~TPublicWindow()
{
    DestroyWindow(Wnd);
}

void PumpUntil(const std::function<bool()>& Done)
{
    TMsg Msg;
    while (!Done()) {
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace wintest
