/*
 * Runs inotify on a worker thread and turns a burst of its events into one window message. Execute
 * alternates between OpenNotification, which builds the set of watched folders, and WatchLoop,
 * which drains events until the break event fires or the root folder goes away. The owner's side
 * steers the worker through the mutex-guarded folder name and the atomic terminate flag, and a
 * change to either needs SignalBreak afterwards to wake the wait. The filters and the sub-folder
 * switch are fixed when the thread is made, so changing them replaces the thread.
 */
#include "Units/base/DirWatch.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "platform/win/ThreadPriority.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

constexpr int BurstMs = 10;
constexpr int BreakSettleMs = 100;

constexpr uint32_t NameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

bool FolderExists(const std::string& Folder)
{
    std::error_code Error;
    return !Folder.empty() && fs::is_directory(fs::path(Folder), Error);
}

std::string WithTrailingSeparator(const std::string& Value)
{
    // Value must not be empty, because back() on an empty string is undefined. For example "a\b"
    // becomes "a/b/"; this one spelling lets SetDirectory compare folders by plain equality.
    std::string Folder = Value;
    for (char& C : Folder)
        if (C == '\\')
            C = '/';
    if (Folder.back() != '/')
        Folder += '/';
    return Folder;
}

[[noreturn]] void RaiseInvalidFolder(const std::string& Folder)
{
    throw Exception(u"Недопустимый каталог: " + AnsiToUnicode(Folder));
}

uint32_t InotifyMask(uint32_t Flags, bool WatchSubDirs)
{
    // These three bits are set whatever the filters: IN_ONLYDIR refuses a path that is no folder,
    // and the two SELF events let DrainNotification notice that the root was deleted or renamed.
    uint32_t Mask = IN_ONLYDIR | IN_DELETE_SELF | IN_MOVE_SELF;
    if (Flags & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
        Mask |= NameEvents;
    if (Flags & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY))
        Mask |= IN_ATTRIB;
    if (Flags & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        Mask |= IN_MODIFY;
    if (WatchSubDirs)
        Mask |= IN_CREATE | IN_MOVED_TO; // to follow new sub-folders
    return Mask;
}

bool IsRelevant(const inotify_event& Event, uint32_t Flags)
{
    // Following sub-folders puts IN_CREATE and IN_MOVED_TO into the mask even without a name
    // filter, so such events are sorted out here. With FILE_NOTIFY_CHANGE_SIZE alone (0x8), a new
    // file asks for 0x1, and 0x8 & 0x1 is 0, so it does not count.
    if (Event.mask & NameEvents) {
        uint32_t Wanted = (Event.mask & IN_ISDIR) ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME;
        if (Flags & Wanted)
            return true;
    }
    if ((Event.mask & IN_ATTRIB) && (Flags & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)))
        return true;
    return (Event.mask & IN_MODIFY) && (Flags & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE));
}

} // namespace

// The folders watched by one notification: each watch and its folder.
struct TWatchSet {
    int Notify = -1;
    uint32_t Mask = 0;
    int RootWatch = -1;
    std::unordered_map<int, std::string> Folders;

    // With sub-folders: the FILE_NOTIFY_CHANGE_FILE_NAME / _DIR_NAME flags of what the folder and
    // its sub-folders already hold; for a folder just made, entries created before its watch was up.
    uint32_t AddFolder(const std::string& Folder, bool WithSubFolders)
    {
        // The watch goes up before the folder is listed, so an entry made in between is caught by
        // the listing, by an event or by both.
        int Watch = inotify_add_watch(Notify, Folder.c_str(), Mask);
        if (Watch < 0)
            return 0;
        // inotify gives the same descriptor back for a folder it already watches, so a sub-folder
        // moved within the tree gets its new path here instead of a second entry.
        Folders[Watch] = Folder;
        if (!WithSubFolders)
            return 0;
        uint32_t Held = 0;
        std::error_code Error;
        for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
            // Links are not entered, which keeps a link to a parent folder from recursing without
            // end.
            const bool SubFolder = It->is_directory(Error) && !It->is_symlink(Error);
            Held |= SubFolder ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME;
            if (SubFolder)
                Held |= AddFolder(It->path().string(), true);
        }
        return Held;
    }
};


uint32_t NotifyFlagsOf(TNotifyFilters Filters)
{
    // The order must match TNotifyFilter, since the enum value is the index. The default filters
    // 0x13 (bits 0, 1 and 4) give 0x1 | 0x2 | 0x10 = 0x13, while nfSecurity, bit 5, gives 0x100.
    static constexpr uint32_t Flags[] = {FILE_NOTIFY_CHANGE_FILE_NAME, FILE_NOTIFY_CHANGE_DIR_NAME,
                                         FILE_NOTIFY_CHANGE_ATTRIBUTES, FILE_NOTIFY_CHANGE_SIZE,
                                         FILE_NOTIFY_CHANGE_LAST_WRITE, FILE_NOTIFY_CHANGE_SECURITY};
    uint32_t Result = 0;
    for (int F = nfFilename; F <= nfSecurity; ++F)
        if (Filters & NotifyFilterBit(TNotifyFilter(F)))
            Result |= Flags[F];
    return Result;
}

TDirectoryWatch::TDirectoryWatch()
{
    fWindowHandle = AllocateHWnd([this](HWND W, UINT M, WPARAM WP, LPARAM LP) { return WndProc(W, M, WP, LP); });
}

TDirectoryWatch::~TDirectoryWatch()
{
    // The thread is joined before the window goes, so it cannot post to a freed handle.
    SetActive(false);
    DeallocateHWnd(fWindowHandle);
}

LRESULT TDirectoryWatch::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg != WM_DIRECTORY_CHANGED)
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    if (OnChange)
        OnChange(this);
    return 0;
}

void TDirectoryWatch::SetDirectory(const std::string& Value)
{
    if (Value.empty()) {
        SetActive(false);
        fDirectory.clear();
        return;
    }
    std::string Folder = WithTrailingSeparator(Value);
    if (Folder == fDirectory)
        return;
    if (!FolderExists(Folder))
        RaiseInvalidFolder(Folder);
    // Stored after the check, so a raised exception leaves the old folder in force; an inactive
    // watch just keeps the name for the next SetActive(true).
    fDirectory = Folder;
    if (fWatchThread)
        fWatchThread->SetDirectory(Folder);
}

void TDirectoryWatch::SetActive(bool Value)
{
    if (Value == fActive)
        return;
    if (Value) {
        if (!FolderExists(fDirectory))
            RaiseInvalidFolder(fDirectory);
        fWatchThread = std::make_unique<TWatchThread>(fWindowHandle, fDirectory, fWatchSubDirs,
                                                      NotifyFlagsOf(fNotifyFilters));
    } else {
        fWatchThread.reset();
    }
    fActive = Value;
}

void TDirectoryWatch::Restart()
{
    if (!fWatchThread)
        return;
    // Switching on checks the folder again, so a restart after the folder vanished raises and
    // leaves the watch off.
    SetActive(false);
    SetActive(true);
}

void TDirectoryWatch::SetNotifyFilters(TNotifyFilters Value)
{
    if (Value == fNotifyFilters)
        return;
    fNotifyFilters = Value;
    Restart();
}

void TDirectoryWatch::SetWatchSubDirs(bool Value)
{
    if (Value == fWatchSubDirs)
        return;
    fWatchSubDirs = Value;
    Restart();
}

TWatchThread::TWatchThread(HWND OwnerHdl, const std::string& InitialDir, bool WatchSubDirs, uint32_t NotifyFilters)
    : fOwnerHdl(OwnerHdl), fBreakEvent(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), fDirectory(InitialDir),
      fWatchSubDirs(WatchSubDirs), fNotifyFilters(NotifyFilters), fWatches(std::make_unique<TWatchSet>())
{
    if (fBreakEvent < 0)
        throw Exception("Cannot watch the folder \"" + InitialDir + "\". " + std::strerror(errno));
    // Started last, when the members Execute reads are ready.
    fThread = std::thread([this] { Execute(); });
}

TWatchThread::~TWatchThread()
{
    // The flag must be set before the signal: a thread woken first could use up the signal, find
    // the flag clear and wait again, and join would hang.
    fTerminated.store(true, std::memory_order_release);
    SignalBreak();
    fThread.join();
    close(fBreakEvent);
}

void TWatchThread::SetDirectory(const std::string& Value)
{
    {
        std::lock_guard<std::mutex> Guard(fDirectoryLock);
        if (Value == fDirectory)
            return;
        fDirectory = Value;
    }
    SignalBreak();
}

void TWatchThread::SignalBreak()
{
    uint64_t One = 1;
    // Writes add to the eventfd's counter, so signals sent before the thread looks merge into one
    // wake-up.
    [[maybe_unused]] ssize_t Done = write(fBreakEvent, &One, sizeof One);
}

void TWatchThread::Execute()
{
    SetThreadPriority(THREAD_PRIORITY_LOWEST);
    while (!fTerminated.load(std::memory_order_acquire)) {
        int Notify = OpenNotification();
        if (Notify < 0) {
            // A new folder or termination ends this wait.
            pollfd Break{fBreakEvent, POLLIN, 0};
            poll(&Break, 1, -1);
            uint64_t Count;
            [[maybe_unused]] ssize_t Done = read(fBreakEvent, &Count, sizeof Count);
            continue;
        }
        WatchLoop(Notify);
        close(Notify);
    }
}

int TWatchThread::OpenNotification()
{
    TWatchSet& Watches = *fWatches;
    std::string Folder;
    {
        std::lock_guard<std::mutex> Guard(fDirectoryLock);
        Folder = fDirectory;
    }
    // Descriptors of the previous round mean nothing on a new inotify instance, so the map starts
    // empty. The old instance is already closed, by Execute or by the failure path below.
    Watches = TWatchSet{};
    Watches.Notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (Watches.Notify < 0)
        return -1;
    Watches.Mask = InotifyMask(fNotifyFilters, fWatchSubDirs);
    Watches.AddFolder(Folder, fWatchSubDirs);
    if (Watches.Folders.empty()) {
        close(Watches.Notify);
        return -1;
    }
    Watches.RootWatch = Watches.Folders.begin()->first;
    for (const auto& [Watch, Path] : Watches.Folders)
        if (Path == Folder)
            Watches.RootWatch = Watch;
    return Watches.Notify;
}

// Reads every pending event; true when one of them is of a watched kind. Sets the root's
// watch to -1 when the folder itself went away.
bool TWatchThread::DrainNotification(int Notify)
{
    // read hands over whole events, and the largest, a 16-byte header with a 256-byte name, fits
    // many times over. The alignment is for the cast to inotify_event.
    alignas(inotify_event) char Buffer[8192];
    bool Relevant = false;
    for (;;) {
        // The descriptor is non-blocking, so an empty queue gives -1 and ends the loop.
        ssize_t Got = read(Notify, Buffer, sizeof Buffer);
        if (Got <= 0)
            return Relevant;
        for (char* P = Buffer; P < Buffer + Got;) {
            auto* Event = reinterpret_cast<inotify_event*>(P);
            P += sizeof(inotify_event) + Event->len;
            Relevant = Relevant || IsRelevant(*Event, fNotifyFilters);
            TWatchSet& Watches = *fWatches;
            if (Event->wd == Watches.RootWatch && (Event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)))
                Watches.RootWatch = -1;
            if (fWatchSubDirs && (Event->mask & IN_ISDIR) && (Event->mask & (IN_CREATE | IN_MOVED_TO)) &&
                Event->len > 0) {
                // What was made inside before the new folder's watch was up has no event of its own.
                auto Parent = Watches.Folders.find(Event->wd);
                if (Parent != Watches.Folders.end() &&
                    (Watches.AddFolder((fs::path(Parent->second) / Event->name).string(), true) & fNotifyFilters))
                    Relevant = true;
            }
        }
    }
}

void TWatchThread::WatchLoop(int Notify)
{
    while (!fTerminated.load(std::memory_order_acquire)) {
        pollfd Waits[2] = {{fBreakEvent, POLLIN, 0}, {Notify, POLLIN, 0}};
        int Ready = poll(Waits, 2, -1);
        if (Ready < 0 && errno == EINTR)
            continue;
        if (Ready > 0 && !(Waits[0].revents & POLLIN) && (Waits[1].revents & POLLIN)) {
            bool Relevant = DrainNotification(Notify);
            // Changes that keep coming within 10 ms of each other make one message.
            pollfd Again{Notify, POLLIN, 0};
            while (fWatches->RootWatch >= 0 && poll(&Again, 1, BurstMs) > 0)
                Relevant = DrainNotification(Notify) || Relevant;
            if (fTerminated.load(std::memory_order_acquire))
                return;
            if (Relevant)
                PostMessage(fOwnerHdl, WM_DIRECTORY_CHANGED, 0, 0);
            if (fWatches->RootWatch < 0)
                return; // the folder went away: open it anew
            continue;
        }
        WaitForBreak();
        return;
    }
}

// The break event fired (or the wait failed): let it settle, so that a run of folder changes
// re-opens the watch once.
void TWatchThread::WaitForBreak()
{
    pollfd Break{fBreakEvent, POLLIN, 0};
    uint64_t Count;
    do {
        // Reading resets the counter to 0, so the poll below answers to newer signals alone. Three
        // folder changes 50 ms apart keep the loop going, and it ends 100 ms after the last one.
        [[maybe_unused]] ssize_t Done = read(fBreakEvent, &Count, sizeof Count);
        if (fTerminated.load(std::memory_order_acquire))
            return;
    } while (poll(&Break, 1, BreakSettleMs) > 0);
}
