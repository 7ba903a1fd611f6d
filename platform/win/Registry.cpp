/*
 * Keeps two hives, user and machine, as trees in memory backed by text files that several
 * processes may share. A call takes the store's lock, checks the handle, finds the key's node by
 * path and reads it, or records a TChange that is applied at once and queued. Flush takes the file
 * lock, reloads the file if it changed, replays the queue over it and writes the result. Queued
 * changes stay until a write succeeds, so a failed flush can be repeated.
 */
#include "platform/win/Registry.h"
#include "platform/win/FileWrite.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>

#include "platform/win/CodePage.h"
#include "platform/win/RegistryHive.h"

using vnreg::FoldName;
using vnreg::TNode;
using vnreg::TValue;

// Holds a path rather than a node pointer, because a reload replaces the whole tree and would
// leave such a pointer dangling. Each call looks the path up again, which also shows whether the
// key has been deleted.
struct TRegKeyHandle {
    int Hive = 0;                     // 0 user, 1 machine
    std::vector<std::u16string> Path; // from the hive's root
    REGSAM Access = KEY_ALL_ACCESS;
    bool Predefined = false;
    bool Dirty = false; // changes were made through it since it was opened
};

namespace {

// The root handles are static objects that never enter TStore::Open, so they are neither closed
// nor deleted. This one is a path inside the user hive, and its key may not exist yet.
TRegKeyHandle ClassesRootKey{0, {u"Software", u"Classes"}, KEY_ALL_ACCESS, true};
TRegKeyHandle CurrentUserKey{0, {}, KEY_ALL_ACCESS, true};
TRegKeyHandle LocalMachineKey{1, {}, KEY_ALL_ACCESS, true};

} // namespace

const HKEY HKEY_CLASSES_ROOT = &ClassesRootKey;
const HKEY HKEY_CURRENT_USER = &CurrentUserKey;
const HKEY HKEY_LOCAL_MACHINE = &LocalMachineKey;

namespace {

using TPath = std::vector<std::u16string>;

// One change, kept until it is flushed, so that it can be replayed over another process's file.
struct TChange {
    // EmptyKey clears a key but leaves the key itself, while DeleteTree takes it out of its
    // parent.
    enum TKind { CreateKey, SetValue, DeleteValue, DeleteTree, EmptyKey } Kind;
    TPath Path;
    TValue Value; // SetValue; DeleteValue uses its Name
};

// An empty Path gives Root itself. Names are looked up folded, and nothing is created on the way.
TNode* FindNode(TNode& Root, const TPath& Path)
{
    TNode* Node = &Root;
    for (const auto& Name : Path) {
        auto It = Node->Keys.find(FoldName(Name));
        if (It == Node->Keys.end())
            return nullptr;
        Node = &It->second;
    }
    return Node;
}

TNode& MakeNode(TNode& Root, const TPath& Path)
{
    TNode* Node = &Root;
    for (const auto& Name : Path) {
        TNode& Child = Node->Keys[FoldName(Name)];
        // Only a new node takes its spelling from Name: creating "Software" and later "SOFTWARE"
        // leaves one key, shown as "Software".
        if (Child.Name.empty())
            Child.Name = Name;
        Node = &Child;
    }
    return *Node;
}

// Changes run once on the live tree and perhaps again over a file another process has altered. So
// a deletion whose target is gone does nothing, and setting a value creates the missing keys on
// its path.
void Apply(TNode& Root, const TChange& C)
{
    switch (C.Kind) {
    case TChange::CreateKey:
        MakeNode(Root, C.Path);
        break;
    case TChange::SetValue: {
        TNode& Node = MakeNode(Root, C.Path);
        auto [It, Added] = Node.Values.try_emplace(FoldName(C.Value.Name), C.Value);
        // An existing value takes the new type and data but keeps the Name it was created with.
        if (!Added) {
            It->second.Type = C.Value.Type;
            It->second.Data = C.Value.Data;
        }
        break;
    }
    case TChange::DeleteValue:
        if (TNode* Node = FindNode(Root, C.Path))
            Node->Values.erase(FoldName(C.Value.Name));
        break;
    case TChange::DeleteTree:
        // The root has no parent to be erased from, so an empty path is ignored.
        if (!C.Path.empty()) {
            TPath Parent(C.Path.begin(), C.Path.end() - 1);
            if (TNode* Node = FindNode(Root, Parent))
                Node->Keys.erase(FoldName(C.Path.back()));
        }
        break;
    case TChange::EmptyKey:
        if (TNode* Node = FindNode(Root, C.Path)) {
            Node->Keys.clear();
            Node->Values.clear();
        }
        break;
    }
}

// What tells that a hive file changed: the file itself, and a counter that every writer bumps
// in the lock file (a rewritten file may get the inode and time of an earlier one).
struct TStamp {
    bool Exists = false;
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    int64_t MTimeNs = 0;
    // Read from the lock file, not from the hive file.
    uint64_t Counter = 0;
    bool operator==(const TStamp&) const = default;
};

std::function<void(const std::u16string&)> Reporter;

void Report(const std::string& Utf8)
{
    if (Reporter) {
        Reporter(Utf8ToUtf16(Utf8));
    } else {
        std::fprintf(stderr, "%s\n", Utf8.c_str());
    }
}

// Call it before anything else that may change errno, or pass a saved value.
std::string SystemError(int Error) { return std::strerror(Error); }

// This process's id, kept without a system call per use; a forked child updates it.
pid_t ProcessId = getpid();
// The third argument runs in the child after a fork. The constant exists only so that the handler
// is registered during static initialization.
const bool ForkHandled = [] {
    pthread_atfork(nullptr, nullptr, [] { ProcessId = getpid(); });
    return true;
}();

// One hive: its tree in memory, the changes not yet written, and the link to its file. It has no
// mutex of its own, so callers hold TStore::Lock. The file lock only keeps processes apart.
class THive {
public:
    explicit THive(std::string AFileName) : FileName(std::move(AFileName)) {}
    ~THive()
    {
        if (LockFd >= 0 && LockPid == ProcessId)
            close(LockFd);
    }

    // The file as last loaded or written, with everything in Pending applied on top.
    TNode Current;
    // In the order made, which the replay must keep: a set followed by a delete of the same value
    // must not end as a set.
    std::vector<TChange> Pending;

    void Change(TChange C)
    {
        Apply(Current, C);
        // A hive in memory only is never flushed, so queuing its changes would just grow the list.
        if (!FileName.empty())
            Pending.push_back(std::move(C));
    }

    // Re-reads the file when another process changed it.
    void Refresh()
    {
        if (FileName.empty() || !OpenLock())
            return;
        // Compared without the file lock, so an unchanged hive costs only a look at the stamp.
        // Loaded is needed as well: with no hive file and a new lock file the stamp equals the
        // default TStamp.
        if (ReadStamp() == Stamp && Loaded)
            return;
        // If the lock cannot be had, the tree in memory stays in use as it is.
        if (flock(LockFd, LOCK_EX) != 0)
            return;
        Load();
        flock(LockFd, LOCK_UN);
    }

    LSTATUS Flush()
    {
        if (FileName.empty() || Pending.empty())
            return ERROR_SUCCESS;
        if (!OpenLock() || flock(LockFd, LOCK_EX) != 0)
            return WriteFailed(SystemError(errno));
        // Another process may have written since the last load. If it set value X while Pending
        // sets Y, loading here and replaying Pending keeps both; where both set the same value,
        // the later flush wins.
        if (!Loaded || ReadStamp() != Stamp)
            Load();
        LSTATUS Result = ERROR_SUCCESS;
        std::string Error;
        if (!Readable) {
            Result = ERROR_CANTWRITE; // never replace a file that could not be read
        } else if (!WriteFile(vnreg::FormatHive(Current), Error)) {
            Result = WriteFailed(Error);
        } else {
            Pending.clear();
            FailureReported = false;
            // The counter goes up before the stamp is taken. In the other order this process would
            // take its own write for a foreign one and reload at the next Refresh.
            BumpCounter();
            Stamp = ReadStamp();
        }
        flock(LockFd, LOCK_UN);
        return Result;
    }

private:
    std::string FileName; // empty: kept in memory only
    TStamp Stamp;
    bool Loaded = false;
    // False after a failed read or a failed set-aside. Flush then refuses to write, as the tree
    // lacks what is in the file.
    bool Readable = true;
    // Shared by read and write failures, so the user gets one message until a write succeeds
    // again.
    bool FailureReported = false;
    int LockFd = -1;
    // The process that opened LockFd; a different ProcessId means the descriptor came through a
    // fork.
    pid_t LockPid = 0;

    std::string Folder() const { return FileName.substr(0, FileName.rfind('/') + 1); }

    // An flock belongs to the open file description, which a forked child shares with its parent,
    // so the child opens the file anew to be shut out by the parent's lock. The lock has a file of
    // its own because a flush replaces the hive file, and a lock on the replaced one would hold
    // nobody back.
    bool OpenLock()
    {
        if (LockFd >= 0 && LockPid == ProcessId)
            return true;
        if (LockFd >= 0)
            close(LockFd); // inherited through fork: the lock must be this process's own
        LockFd = -1;
        MakeFolders(Folder());
        LockFd = open((FileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        LockPid = ProcessId;
        return LockFd >= 0;
    }

    static void MakeFolders(const std::string& Path)
    {
        // Creates one level at each slash: "/a/b/" makes "/a" and then "/a/b". The last folder
        // depends on the closing slash that Folder keeps. Errors are ignored, since existing
        // folders fail too and a missing one makes the open of the lock file fail.
        for (size_t I = 1; I < Path.size(); ++I)
            if (Path[I] == '/')
                mkdir(Path.substr(0, I).c_str(), 0700);
    }

    uint64_t ReadCounter() const
    {
        uint8_t B[8] = {};
        // A new lock file is empty and counts as 0.
        if (pread(LockFd, B, 8, 0) != 8)
            return 0;
        uint64_t V = 0;
        // Lowest byte first, as BumpCounter writes it: bytes 2, 1 and six zeros give 1 * 256 + 2 =
        // 258.
        for (int I = 7; I >= 0; --I)
            V = (V << 8) | B[I];
        return V;
    }

    void BumpCounter() const
    {
        uint64_t V = ReadCounter() + 1;
        uint8_t B[8];
        for (int I = 0; I < 8; ++I)
            B[I] = uint8_t(V >> (8 * I));
        (void)!pwrite(LockFd, B, 8, 0);
    }

    TStamp ReadStamp() const
    {
        TStamp S;
        struct stat St;
        if (stat(FileName.c_str(), &St) == 0) {
            S.Exists = true;
            S.Dev = St.st_dev;
            S.Ino = St.st_ino;
            S.Size = St.st_size;
            S.MTimeNs = int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
        }
        S.Counter = ReadCounter();
        return S;
    }

    // Under the file lock: the file's state, with this process's unflushed changes on top.
    void Load()
    {
        TNode Base;
        Readable = true;
        const int Fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
        // A missing file is simply an empty hive; any other failure must not be mistaken for one,
        // or the next flush would overwrite the settings.
        if (Fd < 0 && errno != ENOENT) {
            Readable = false;
            ReportUnreadable(SystemError(errno));
        } else if (Fd >= 0) {
            std::string Text;
            char Buffer[65536];
            ssize_t N;
            while ((N = read(Fd, Buffer, sizeof Buffer)) > 0)
                Text.append(Buffer, size_t(N));
            // Saved first, because close may change errno.
            const int ReadError = N < 0 ? errno : 0;
            close(Fd);
            if (ReadError) {
                Readable = false;
                ReportUnreadable(SystemError(ReadError));
            } else if (!Text.empty() && !vnreg::ParseHive(Text, Base)) {
                // Drops whatever the parser had filled in before it failed, so no half-read hive
                // is used.
                Base = TNode();
                SetAside();
            }
        }
        // Taken after SetAside, which may have moved the file away, so the stamp describes what is
        // there now.
        Stamp = ReadStamp();
        Loaded = true;
        for (const auto& C : Pending)
            Apply(Base, C);
        Current = std::move(Base);
    }

    void SetAside()
    {
        char Time[32];
        const std::time_t Now = std::time(nullptr);
        std::tm Tm;
        localtime_r(&Now, &Tm);
        std::strftime(Time, sizeof Time, "%Y%m%d-%H%M%S", &Tm);
        std::string Aside = FileName + ".broken-" + Time;
        // The time only goes down to seconds, so the name may be taken; the next tries end in
        // "-2", "-3" and so on.
        for (int I = 2; access(Aside.c_str(), F_OK) == 0; ++I)
            Aside = FileName + ".broken-" + Time + "-" + std::to_string(I);
        if (rename(FileName.c_str(), Aside.c_str()) != 0) {
            Readable = false; // it stays where it is, and is not written over
            ReportUnreadable(SystemError(errno));
            return;
        }
        Report("The settings file \"" + FileName + "\" is damaged and could not be read. It was kept as \"" +
               Aside + "\", and these settings start empty.");
    }

    void ReportUnreadable(const std::string& Error)
    {
        if (FailureReported)
            return;
        // Set before Report, so that a reporter that comes back into the registry does not cause
        // the same message again.
        FailureReported = true;
        Report("The settings file \"" + FileName + "\" could not be read (" + Error +
               "). Changed settings are not saved until it can be read.");
    }

    LSTATUS WriteFailed(const std::string& Error)
    {
        if (!FailureReported) {
            FailureReported = true;
            Report("The settings could not be saved to \"" + FileName + "\" (" + Error + ").");
        }
        return ERROR_CANTWRITE;
    }

    bool WriteFile(const std::string& Text, std::string& Error) const
    {
        if (SaveFileThroughTemp(FileName, Text.data(), Text.size(), 0600))
            return true;
        Error = SystemError(errno);
        return false;
    }
};

// The hives and the open handles; one lock guards them all.
struct TStore {
    // Recursive because a reporter runs with the lock held and may itself call the registry on the
    // same thread.
    std::recursive_mutex Lock;
    std::unique_ptr<THive> Hives[2];
    std::set<HKEY> Open;

    // Replaces both hives without flushing them, so unwritten changes are lost. Open handles are
    // deleted too, as their paths belong to the old hives; callers must not use them afterwards.
    void Use(const std::string& Folder, bool InMemory)
    {
        for (HKEY K : Open)
            delete K;
        Open.clear();
        std::string Dir = Folder.empty() ? VelvonaHome() : Folder;
        if (Dir.back() != '/')
            Dir += '/';
        // An empty file name is what makes a THive skip loading, queuing and flushing.
        Hives[0] = std::make_unique<THive>(InMemory ? std::string() : Dir + "user.registry");
        Hives[1] = std::make_unique<THive>(InMemory ? std::string() : Dir + "machine.registry");
    }

    THive& Hive(int Index)
    {
        // The first access without an earlier choice opens the default folder. Use sets both hives
        // together, so testing one is enough.
        if (!Hives[0])
            Use({}, false);
        return *Hives[Index];
    }

    bool Valid(HKEY Key) const
    {
        // Looks at the pointer value alone, so a closed handle is turned away before anything is
        // read through it.
        return Key == HKEY_CURRENT_USER || Key == HKEY_LOCAL_MACHINE || Key == HKEY_CLASSES_ROOT || Open.count(Key);
    }

    ~TStore()
    {
        // Writes the changes of handles that were never closed.
        for (auto& H : Hives)
            if (H) H->Flush();
        for (HKEY K : Open)
            delete K;
    }
};

TStore& Store()
{
    static TStore S;
    return S;
}

// Counted per thread, so a batch does not delay other threads' flushes. Such a flush still writes
// the whole hive, including changes the batch is holding back, and so does RegFlushKey.
thread_local int BatchDepth = 0;

// "A\\B\" gives A and B, as empty pieces are dropped. An empty SubKey gives an empty path, which
// callers take as the key itself.
TPath SplitPath(std::u16string_view SubKey)
{
    TPath Path;
    size_t Start = 0;
    while (Start <= SubKey.size()) {
        size_t End = SubKey.find(u'\\', Start);
        if (End == std::u16string_view::npos) End = SubKey.size();
        if (End > Start)
            Path.emplace_back(SubKey.substr(Start, End - Start));
        Start = End + 1;
    }
    return Path;
}

// Base path plus SubKey; the 32-bit view of the machine's software key is its WOW6432Node.
TPath ChildPath(HKEY Key, std::u16string_view SubKey, REGSAM Access)
{
    TPath Path = Key->Path;
    for (auto& Name : SplitPath(SubKey))
        Path.push_back(std::move(Name));
    // Tested on the joined path, so it works from the hive's root and from a Software handle
    // alike: Software\Foo becomes Software\WOW6432Node\Foo. A path already inside that node is
    // left alone, so it is not inserted twice.
    if ((Access & KEY_WOW64_32KEY) && Key->Hive == 1 && !Path.empty() && FoldName(Path[0]) == u"SOFTWARE" &&
        (Path.size() < 2 || FoldName(Path[1]) != u"WOW6432NODE"))
        Path.insert(Path.begin() + 1, u"WOW6432Node");
    return Path;
}

// After a change through Key: a root key's changes are written at once.
LSTATUS Changed(HKEY Key, THive& Hive)
{
    // A change through an opened handle waits for RegCloseKey. Root handles are never flushed by
    // closing, so theirs are written here, or by the batch's end.
    Key->Dirty = true;
    if (Key->Predefined && BatchDepth == 0)
        return Hive.Flush();
    return ERROR_SUCCESS;
}

LSTATUS Open(HKEY Key, std::u16string_view SubKey, REGSAM Access, HKEY* Result, bool Create, bool* Created)
{
    if (!Result)
        return ERROR_INVALID_PARAMETER;
    *Result = nullptr;
    auto& S = Store();
    std::lock_guard G(S.Lock);
    if (!S.Valid(Key))
        return ERROR_INVALID_HANDLE;
    THive& Hive = S.Hive(Key->Hive);
    Hive.Refresh();
    // Root keys are exempt, so that keys can be created under the classes root before that key
    // exists.
    if (!Key->Predefined && !FindNode(Hive.Current, Key->Path))
        return ERROR_KEY_DELETED;
    const TPath Path = ChildPath(Key, SubKey, Access);
    bool Made = false;
    if (!FindNode(Hive.Current, Path)) {
        if (!Create)
            return ERROR_FILE_NOT_FOUND;
        // The right is needed only when a key is really created; opening an existing one through
        // RegCreateKeyEx passes without it.
        if (!(Key->Access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        Hive.Change({TChange::CreateKey, Path, {}});
        Made = true;
    }
    if (Created)
        *Created = Made;
    // A key just created makes the handle dirty, so closing it writes the key even if no value was
    // set.
    auto* H = new TRegKeyHandle{Key->Hive, Path, Access, false, Made};
    S.Open.insert(H);
    *Result = H;
    return ERROR_SUCCESS;
}

// Runs Body on the node of Key when the handle is valid, has one of the rights and its key still exists.
template <typename F>
LSTATUS WithNode(HKEY Key, REGSAM Right, F&& Body)
{
    auto& S = Store();
    std::lock_guard G(S.Lock);
    if (!S.Valid(Key))
        return ERROR_INVALID_HANDLE;
    // One matching bit is enough when Right combines several.
    if (!(Key->Access & Right))
        return ERROR_ACCESS_DENIED;
    THive& Hive = S.Hive(Key->Hive);
    // Opened handles work on the tree as it stands in memory, while a root handle has no opening
    // call that would have refreshed it.
    if (Key->Predefined)
        Hive.Refresh();
    TNode* Node = FindNode(Hive.Current, Key->Path);
    if (!Node) // the classes root is a key of the user's hive that may not be there yet
        return Key->Predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    // Body must not use the node after Changed, whose flush may reload the hive and replace the
    // tree.
    return Body(Hive, *Node);
}

} // namespace

LSTATUS RegOpenKeyEx(HKEY Key, std::u16string_view SubKey, REGSAM Access, HKEY* Result)
{
    return Open(Key, SubKey, Access, Result, false, nullptr);
}

LSTATUS RegCreateKeyEx(HKEY Key, std::u16string_view SubKey, REGSAM Access, HKEY* Result, bool* Created)
{
    return Open(Key, SubKey, Access, Result, true, Created);
}

LSTATUS RegCloseKey(HKEY Key)
{
    auto& S = Store();
    std::lock_guard G(S.Lock);
    if (!S.Valid(Key))
        return ERROR_INVALID_HANDLE;
    if (Key->Predefined)
        return ERROR_SUCCESS;
    S.Open.erase(Key);
    // Both are copied before the delete, as the flush needs them after the handle is gone. The
    // handle is closed even when that flush fails and its error is returned.
    const bool Flush = Key->Dirty && BatchDepth == 0;
    const int Hive = Key->Hive;
    delete Key;
    return Flush ? S.Hive(Hive).Flush() : ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY Key)
{
    auto& S = Store();
    std::lock_guard G(S.Lock);
    if (!S.Valid(Key))
        return ERROR_INVALID_HANDLE;
    return S.Hive(Key->Hive).Flush();
}

LSTATUS RegQueryValueEx(HKEY Key, std::u16string_view Name, uint32_t* Type, std::vector<uint8_t>* Data)
{
    return WithNode(Key, KEY_QUERY_VALUE, [&](THive&, TNode& Node) {
        auto It = Node.Values.find(FoldName(Name));
        if (It == Node.Values.end())
            return ERROR_FILE_NOT_FOUND;
        if (Type) *Type = It->second.Type;
        if (Data) *Data = It->second.Data;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetValueEx(HKEY Key, std::u16string_view Name, uint32_t Type, const void* Data, size_t Size)
{
    // Null Data is fine with Size 0 and stores an empty value.
    if (Size && !Data)
        return ERROR_INVALID_PARAMETER;
    return WithNode(Key, KEY_SET_VALUE, [&](THive& Hive, TNode&) {
        const auto* Bytes = static_cast<const uint8_t*>(Data);
        TValue V{std::u16string(Name), Type, std::vector<uint8_t>(Bytes, Bytes + Size)};
        Hive.Change({TChange::SetValue, Key->Path, std::move(V)});
        return Changed(Key, Hive);
    });
}

LSTATUS RegDeleteValue(HKEY Key, std::u16string_view Name)
{
    return WithNode(Key, KEY_SET_VALUE, [&](THive& Hive, TNode& Node) {
        if (!Node.Values.count(FoldName(Name)))
            return ERROR_FILE_NOT_FOUND;
        Hive.Change({TChange::DeleteValue, Key->Path, {std::u16string(Name), REG_NONE, {}}});
        return Changed(Key, Hive);
    });
}

namespace {

LSTATUS DeleteKey(HKEY Key, std::u16string_view SubKey, bool WithSubkeys)
{
    return WithNode(Key, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, [&](THive& Hive, TNode&) {
        const TPath Path = ChildPath(Key, SubKey, Key->Access);
        TNode* Target = FindNode(Hive.Current, Path);
        if (!Target)
            return ERROR_FILE_NOT_FOUND;
        // Equal lengths mean that SubKey named nothing below Key, so the target is Key itself.
        if (Path.size() == Key->Path.size()) {
            if (!WithSubkeys)
                return ERROR_ACCESS_DENIED; // a key does not delete itself through its own handle
            // The key stays, so Key and other handles to it remain valid.
            Hive.Change({TChange::EmptyKey, Path, {}});
        } else {
            if (!WithSubkeys && !Target->Keys.empty())
                return ERROR_ACCESS_DENIED;
            Hive.Change({TChange::DeleteTree, Path, {}});
        }
        return Changed(Key, Hive);
    });
}

} // namespace

LSTATUS RegDeleteKey(HKEY Key, std::u16string_view SubKey) { return DeleteKey(Key, SubKey, false); }

LSTATUS RegDeleteTree(HKEY Key, std::u16string_view SubKey) { return DeleteKey(Key, SubKey, true); }

LSTATUS RegEnumKeyEx(HKEY Key, uint32_t Index, std::u16string* Name)
{
    return WithNode(Key, KEY_ENUMERATE_SUB_KEYS, [&](THive&, TNode& Node) {
        if (Index >= Node.Keys.size())
            return ERROR_NO_MORE_ITEMS;
        // Index is a position in the present listing: once the subkey at 0 is deleted, the former
        // 1 moves to 0. To delete while listing, go from the last index down.
        auto It = std::next(Node.Keys.begin(), Index);
        if (Name) *Name = It->second.Name;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValue(HKEY Key, uint32_t Index, std::u16string* Name, uint32_t* Type)
{
    return WithNode(Key, KEY_QUERY_VALUE, [&](THive&, TNode& Node) {
        if (Index >= Node.Values.size())
            return ERROR_NO_MORE_ITEMS;
        auto It = std::next(Node.Values.begin(), Index);
        if (Name) *Name = It->second.Name;
        if (Type) *Type = It->second.Type;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryInfoKey(HKEY Key, uint32_t* SubKeys, uint32_t* Values)
{
    // The query right covers both counts, so the enumerate right is not needed for the number of
    // subkeys.
    return WithNode(Key, KEY_QUERY_VALUE, [&](THive&, TNode& Node) {
        if (SubKeys) *SubKeys = uint32_t(Node.Keys.size());
        if (Values) *Values = uint32_t(Node.Values.size());
        return ERROR_SUCCESS;
    });
}

TRegistryWriteBatch::TRegistryWriteBatch() { ++BatchDepth; }

TRegistryWriteBatch::~TRegistryWriteBatch()
{
    // With two nested batches the inner one takes the depth from 2 to 1 and returns; the outer one
    // reaches 0 and flushes.
    if (--BatchDepth > 0)
        return;
    auto& S = Store();
    std::lock_guard G(S.Lock);
    // Both hives, as the batch does not note which were changed; one with nothing queued returns
    // at once. The status is dropped here, so a failed write shows only through the reporter.
    for (auto& H : S.Hives)
        if (H) H->Flush();
}

void RegistryUseFiles(const std::string& Folder)
{
    auto& S = Store();
    std::lock_guard G(S.Lock);
    S.Use(Folder, false);
}

void RegistryUseMemory()
{
    auto& S = Store();
    std::lock_guard G(S.Lock);
    S.Use({}, true);
}

void SetRegistryReporter(std::function<void(const std::u16string&)> AReporter)
{
    auto& S = Store();
    std::lock_guard G(S.Lock);
    // Under the lock, since other threads may be reporting. An empty function brings back standard
    // error.
    Reporter = std::move(AReporter);
}

std::string VelvonaHome()
{
    std::string Home;
    // A variable that is set but empty counts as unset. Without HOME as well, the result is
    // "/tmp/.config/velvona/".
    if (const char* V = std::getenv("VELVONA_HOME"); V && *V) {
        Home = V;
    } else {
        const char* H = std::getenv("HOME");
        Home = std::string(H && *H ? H : "/tmp") + "/.config/velvona";
    }
    if (Home.back() != '/')
        Home += '/';
    return Home;
}
