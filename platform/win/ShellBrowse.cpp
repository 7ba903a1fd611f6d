#include "platform/win/ShellBrowse.h"

#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

namespace {

TFolderBrowser ActiveBrowser;

const char* const BrowserClass = "VnFolderBrowser";

HWND MakeBrowserWindow(TBrowseSession*& Session)
{
    static const bool Registered = RegisterClass(TWndClass{0, DefWindowProc, 0, 0, BrowserClass}) != 0;
    (void)Registered;
    HWND Wnd = CreateWindowEx(0, BrowserClass, u"", WS_POPUP, 0, 0, 420, 460, nullptr, 0, nullptr, nullptr);
    SubclassWindow(Wnd, [&Session](HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (!Session)
            return DefWindowProc(W, Msg, WParam, LParam);
        switch (Msg) {
        case BFFM_ENABLEOK: Session->OkEnabled = LParam != 0; return 0;
        case BFFM_SETSTATUSTEXTW: Session->Status = LParam ? reinterpret_cast<const char16_t*>(LParam) : u""; return 0;
        case BFFM_SETSELECTIONW:
            Session->Selection = LParam ? reinterpret_cast<const char16_t*>(LParam) : u"";
            Session->Select({Session->Selection, {}});
            return 0;
        default: return DefWindowProc(W, Msg, WParam, LParam);
        }
    });
    return Wnd;
}

} // namespace

std::u16string TBrowseSession::Caption() const { return GetWindowText(FWindow); }

void TBrowseSession::Select(const TShellItem& Item)
{
    if (Info.Callback)
        Info.Callback(FWindow, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(&Item), Info.Data);
}

void SetFolderBrowser(TFolderBrowser Browser) { ActiveBrowser = std::move(Browser); }

std::unique_ptr<TShellItem> SHBrowseForFolderW(const TBrowseInfo& Info)
{
    TBrowseSession* Current = nullptr;
    const HWND Wnd = MakeBrowserWindow(Current);
    TBrowseSession Session(Info, Wnd);
    Current = &Session;
    if (Info.Callback)
        Info.Callback(Wnd, BFFM_INITIALIZED, 0, Info.Data);
    std::unique_ptr<TShellItem> Chosen = ActiveBrowser ? ActiveBrowser(Session) : nullptr;
    Current = nullptr;
    DestroyWindow(Wnd);
    return Chosen;
}

bool SHGetPathFromIDListW(const TShellItem* Item, std::u16string& Path)
{
    if (!Item || Item->Path.empty())
        return false;
    Path = Item->Path;
    return true;
}
