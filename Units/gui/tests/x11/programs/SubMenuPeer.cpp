// A second process for the menu desktop tests: a program whose form opens a popup menu with an
// item that has a sub-menu, on the display $DISPLAY names. It reports on standard output
// "window <X window of the form>" and "item <x> <y>" (the screen middle of the item with the
// sub-menu) once the menu shows, and "sub-menu" once hovering opened it. The form's close ends
// the program the usual way, through the end of its message loop and of main; SIGTERM closes
// the form as a program's termination signal does.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/FakeControls.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Application.h"
#include "platform/win/Focus.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowBackend.h"
#include "platform/x11/GdkBackend.h"
#include "testing/TempVelvonaHome.h"

namespace {

constexpr UINT ShowMenu = WM_USER + 1, TellItem = WM_USER + 2;

void Say(const std::string& Line)
{
    std::fputs((Line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class TPeerForm : public TCustomWPForm {
public:
    TPeerForm(TComponent* AOwner, gdkdesk::TGdkBackend& Backend) : TCustomWPForm(AOwner), FBackend(Backend)
    {
        Menu = new TQuickPopupMenu(this);
        for (const char16_t* Caption : {u"Open", u"Recent", u"Save"}) {
            auto* Item = new TQuickMenuItem(nullptr);
            Item->Caption = Caption;
            Menu->Items().Add(Item);
        }
        auto* Sub = new TQuickMenuItem(nullptr);
        Sub->Caption = u"First song";
        Menu->Items().Items(1)->Add(Sub);
        Menu->OnOpenWindow = [this](TObject&, TQuickPopupMenuWindow& W) {
            if (W.ParentItem == &Menu->Items()) {
                Top = &W;
                PostMessage(Handle(), TellItem, 0, 0); // once it is placed and laid out
            } else {
                Say("sub-menu");
            }
        };
    }

    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == ShowMenu) {
            Menu->PopupEx(200, 200, this);
        } else if (Message.Msg == TellItem && Top) {
            // Told once the server shows it, with its grab: a move before would go elsewhere.
            if (!FBackend.XWindowOf(Top->Handle()) || !FBackend.Settle()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                PostMessage(Handle(), TellItem, 0, 0);
                return;
            }
            const TRect& R = Top->ItemInfos[1].Bounds;
            const TPoint At = Top->ClientToScreen({(R.Left + R.Right) / 2 - Top->XOfs, (R.Top + R.Bottom) / 2});
            Say("item " + std::to_string(At.X) + " " + std::to_string(At.Y));
        } else {
            TCustomWPForm::WndProc(Message);
        }
    }

private:
    gdkdesk::TGdkBackend& FBackend;
    TQuickPopupMenu* Menu = nullptr;
    TQuickPopupMenuWindow* Top = nullptr;
};

} // namespace

int main()
{
    // Blocked before any thread starts, so that every thread keeps it blocked and only the
    // watcher below takes it.
    sigset_t Term;
    sigemptyset(&Term);
    sigaddset(&Term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &Term, nullptr);
    std::string Why;
    auto Desktop = gdkdesk::TGdkBackend::Open(Why);
    if (!Desktop) {
        Say("no desktop: " + Why);
        return 1;
    }
    gdkdesk::TGdkBackend& Backend = *Desktop;
    SetWindowBackend(std::move(Desktop));
    {
        vntest::TTempVelvonaHome Home{vntest::TTempVelvonaHome::Memory};
        TFontUnitScope Fonts;
        TFakeControlsScope Controls;
        InitDispMetrics();
        InitQuickPopupUnit();
        {
            TApplication App(nullptr);
            TCustomForm* Made = App.CreateForm([&Backend](TComponent* Owner) { return new TPeerForm(Owner, Backend); });
            auto* Form = static_cast<TPeerForm*>(Made);
            Form->SetBorderStyle(TFormBorderStyle::bsNone);
            Form->SetBounds(100, 100, 400, 300);
            Form->Show();
            const HWND Wnd = Form->Handle();
            std::thread([Term, Wnd] {
                int Signal = 0;
                if (sigwait(&Term, &Signal) == 0)
                    PostMessage(Wnd, WM_CLOSE, 0, 0);
            }).detach();
            // Shown and active before the menu opens, as when a user opens one: the form's
            // activation arriving later would put it above the menu.
            const auto Give = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!(Backend.XWindowOf(Wnd) && GetFocus() == Wnd && Backend.Settle()) &&
                   std::chrono::steady_clock::now() < Give) {
                App.ProcessMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            Say("window " + std::to_string(Backend.XWindowOf(Wnd)));
            PostMessage(Wnd, ShowMenu, 0, 0);
            App.Run();
        }
        DoneAnimClockConnection(); // the menu's windows took the font-cache library's clock
        DoneQuickPopupUnit();
    }
    // The desktop's threads may be sending to this thread's windows: they are answered, and end.
    EndThreadMessages();
    SetWindowBackend(std::make_unique<THeadlessBackend>());
    return 0;
}
