/*
 * Runs a folder browser modally behind a window that is never shown here. SHBrowseForFolderW makes
 * the window, tells the callback, then hands a session to the installed browser function and
 * returns its choice. Meanwhile the window's handler turns messages into changes of that session.
 * The two meet in one pointer captured by reference: while it is null, messages get default
 * handling.
 */
#include "platform/win/ShellBrowse.h"

#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

namespace {

TFolderBrowser ActiveBrowser;
TFolderBrowser DesktopBrowser;

// A selection posted from another thread: LParam a TShellItem the window's thread frees.
constexpr UINT BrowseSelectPosted = WM_USER + 199;

const char* const BrowserClass = "VnFolderBrowser";

HWND MakeBrowserWindow(TBrowseSession*& Session)
{
    // A static initialiser, so the class is registered once however many browsers open.
    [[maybe_unused]] static const bool Registered =
        RegisterClass(TWndClass{0, DefWindowProc, 0, 0, BrowserClass}) != 0;
    HWND Wnd = CreateWindowEx(0, BrowserClass, u"", WS_POPUP, 0, 0, 420, 460, nullptr, 0, nullptr, nullptr);
    SubclassWindow(Wnd, [&Session](HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (!Session)
            return DefWindowProc(W, Msg, WParam, LParam);
        switch (Msg) {
        case BFFM_ENABLEOK: Session->OkEnabled = LParam != 0; break;
        case BFFM_SETSTATUSTEXTW: Session->StatusText = LParam ? reinterpret_cast<const char16_t*>(LParam) : u""; break;
        case BFFM_SETSELECTIONW:
            Session->Selection = LParam ? reinterpret_cast<const char16_t*>(LParam) : u"";
            Session->Select({Session->Selection, {}});
            break;
        case BrowseSelectPosted: {
            // Takes ownership of the copy PostSelect made, so it is freed after the callback has
            // seen it.
            const std::unique_ptr<TShellItem> Item(reinterpret_cast<TShellItem*>(LParam));
            Session->Select(*Item);
            return 0;
        }
        default: return DefWindowProc(W, Msg, WParam, LParam);
        }
        if (Session->OnChange)
            Session->OnChange();
        return 0;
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

void TBrowseSession::PostSelect(HWND Window, const TShellItem& Item)
{
    // The message is handled later, when the caller's item may be gone. A successful post passes
    // the copy to the window's handler; otherwise it is freed here.
    auto* Copy = new TShellItem(Item);
    if (!PostMessage(Window, BrowseSelectPosted, 0, reinterpret_cast<LPARAM>(Copy)))
        delete Copy;
}

void SetFolderBrowser(TFolderBrowser Browser) { ActiveBrowser = std::move(Browser); }

void SetDesktopFolderBrowser(TFolderBrowser Browser) { DesktopBrowser = std::move(Browser); }

std::unique_ptr<TShellItem> SHBrowseForFolderW(const TBrowseInfo& Info)
{
    TBrowseSession* Current = nullptr;
    const HWND Wnd = MakeBrowserWindow(Current);
    TBrowseSession Session(Info, Wnd);
    Current = &Session;
    if (Info.Callback)
        Info.Callback(Wnd, BFFM_INITIALIZED, 0, Info.Data);
    const TFolderBrowser& Browser = ActiveBrowser ? ActiveBrowser : DesktopBrowser;
    std::unique_ptr<TShellItem> Chosen = Browser ? Browser(Session) : nullptr;
    // Detached before the window is destroyed, so a message arriving meanwhile no longer reaches
    // the session.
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
