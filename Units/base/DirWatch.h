#pragma once
// Tells the GUI thread that something changed in a folder, without polling: a background
// thread waits on the system's change notification and posts a message to the component's
// hidden window, whose handler raises OnChange on the thread that made the component. A burst
// of changes within 10 ms gives one message.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/WinTypes.h"

enum TNotifyFilter : uint8_t { nfFilename, nfDirname, nfAttrib, nfSize, nfLastWrite, nfSecurity };
using TNotifyFilters = uint8_t; // one bit per TNotifyFilter
constexpr TNotifyFilters NotifyFilterBit(TNotifyFilter F) { return TNotifyFilters(1u << F); }

// The system's change-notification flags of each filter.
constexpr uint32_t FILE_NOTIFY_CHANGE_FILE_NAME = 0x1;
constexpr uint32_t FILE_NOTIFY_CHANGE_DIR_NAME = 0x2;
constexpr uint32_t FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x4;
constexpr uint32_t FILE_NOTIFY_CHANGE_SIZE = 0x8;
constexpr uint32_t FILE_NOTIFY_CHANGE_LAST_WRITE = 0x10;
constexpr uint32_t FILE_NOTIFY_CHANGE_SECURITY = 0x100;
uint32_t NotifyFlagsOf(TNotifyFilters Filters);

// The message the watch thread posts to the component's window.
constexpr UINT WM_DIRECTORY_CHANGED = 0x0400 + 1;

class TWatchThread;
struct TWatchSet;

class TDirectoryWatch {
public:
    TDirectoryWatch();
    ~TDirectoryWatch();
    TDirectoryWatch(const TDirectoryWatch&) = delete;
    TDirectoryWatch& operator=(const TDirectoryWatch&) = delete;

    // Always ends in a separator; "/" after construction.
    const std::string& Directory() const { return fDirectory; }
    // Empty switches the watch off. A folder that does not exist raises "Недопустимый
    // каталог: " with the folder. While active the running thread moves to the new folder.
    void SetDirectory(const std::string& Value);
    bool Active() const { return fActive; }
    // Switching on raises as above when the folder does not exist, and stays off.
    void SetActive(bool Value);
    TNotifyFilters NotifyFilters() const { return fNotifyFilters; }
    void SetNotifyFilters(TNotifyFilters Value);
    bool WatchSubDirs() const { return fWatchSubDirs; }
    void SetWatchSubDirs(bool Value);

    std::function<void(TDirectoryWatch* Sender)> OnChange;

private:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void Restart();

    HWND fWindowHandle = nullptr;
    std::unique_ptr<TWatchThread> fWatchThread;
    bool fWatchSubDirs = false;
    std::string fDirectory = "/";
    bool fActive = false;
    TNotifyFilters fNotifyFilters =
        NotifyFilterBit(nfFilename) | NotifyFilterBit(nfDirname) | NotifyFilterBit(nfLastWrite);
};

// The watch itself, on inotify; an eventfd is the break event that interrupts its wait.
class TWatchThread {
public:
    TWatchThread(HWND OwnerHdl, const std::string& InitialDir, bool WatchSubDirs, uint32_t NotifyFilters);
    // Terminates the thread and waits for it.
    ~TWatchThread();
    // Re-opens the watch on the new folder when it differs.
    void SetDirectory(const std::string& Value);

private:
    void Execute();
    void WatchLoop(int Notify);
    int OpenNotification();
    bool DrainNotification(int Notify);
    void WaitForBreak();
    void SignalBreak();

    HWND fOwnerHdl;
    int fBreakEvent;
    std::mutex fDirectoryLock;
    std::string fDirectory; // guarded by fDirectoryLock
    bool fWatchSubDirs;
    uint32_t fNotifyFilters;
    std::atomic<bool> fTerminated{false};
    std::unique_ptr<TWatchSet> fWatches; // the thread's own
    std::thread fThread;
};
