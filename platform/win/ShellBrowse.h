#pragma once
// The system's folder browser: a chooser run modally in a nested loop of the caller, behind a
// hidden window of the core that stands for it (its caption, place, status text, OK state and
// selection are set through messages to it, as the caller's callback does). The browser itself
// is installed: the desktop backend's shows a folder chooser, tests script one (which can
// offer items without a file-system path as well).
#include <functional>
#include <memory>
#include <string>

#include "platform/win/Messages.h"

// Flags of the browse record; those without a counterpart here are kept and ignored.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
constexpr UINT BIF_STATUSTEXT = 0x0004;
constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BIF_BROWSEINCLUDEURLS = 0x0080;
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x0200;
constexpr UINT BIF_BROWSEFORCOMPUTER = 0x1000;
constexpr UINT BIF_BROWSEFORPRINTER = 0x2000;
constexpr UINT BIF_BROWSEINCLUDEFILES = 0x4000;

// To the callback: the browser is up (LParam 0), the selection changed (LParam the item).
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
// To the browser's window: OK enabled (LParam non-zero), the status text and the selection
// (LParam a const char16_t* path; the callback hears of the new selection).
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
constexpr UINT BFFM_SETSELECTIONW = WM_USER + 103;
constexpr UINT BFFM_SETSTATUSTEXTW = WM_USER + 104;

// An item of the browser: a folder (or file) with its path, or a virtual item without one.
struct TShellItem {
    std::u16string Path;
    std::u16string DisplayName;
};

// Always answers 0.
using TBrowseCallback = int32_t (*)(HWND Wnd, UINT Msg, LPARAM LParam, LPARAM Data);

struct TBrowseInfo {
    HWND Owner = nullptr;
    const TShellItem* Root = nullptr; // nullptr: the whole file system
    std::u16string Title;             // the instruction text above the folders
    UINT Flags = 0;
    TBrowseCallback Callback = nullptr;
    LPARAM Data = 0;
};

// The open browser as its window keeps it.
class TBrowseSession {
public:
    TBrowseSession(const TBrowseInfo& Info, HWND Window) : Info(Info), FWindow(Window) {}
    const TBrowseInfo& Info;
    HWND Window() const { return FWindow; }
    std::u16string Caption() const;
    std::u16string StatusText;
    std::u16string Selection;
    bool OkEnabled = true;
    // The user moved to Item: the callback hears it.
    void Select(const TShellItem& Item);
    // The same from any thread, to the session's window: handled on its thread, nothing once
    // the window has gone.
    static void PostSelect(HWND Window, const TShellItem& Item);
    // After each change the caller made through the window's messages (status, OK, selection).
    std::function<void()> OnChange;

private:
    HWND FWindow;
};

// Runs the browser until the user chooses an item (nullptr: cancelled). It starts with the
// session's window made and the callback told, and runs on the caller's thread.
using TFolderBrowser = std::function<std::unique_ptr<TShellItem>(TBrowseSession& Session)>;
// nullptr: the desktop's chooser where the desktop backend installed one, else every browse
// is cancelled.
void SetFolderBrowser(TFolderBrowser Browser);
// The desktop backend's chooser, used while no browser is set.
void SetDesktopFolderBrowser(TFolderBrowser Browser);

std::unique_ptr<TShellItem> SHBrowseForFolderW(const TBrowseInfo& Info);
// False for an item without a path (nothing is written then).
bool SHGetPathFromIDListW(const TShellItem* Item, std::u16string& Path);
