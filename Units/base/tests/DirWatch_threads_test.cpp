#include "Units/base/DirWatch.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct TWatchedDir {
    vntest::TTempFolder Temp;
    fs::path Path = Temp.Folder;
    std::string Folder() const { return Path.string() + "/"; }
    void Write(const fs::path& Name, const char* Text = "x") const { std::ofstream(Path / Name) << Text; }
};

// Pumps the GUI thread's messages for the given real time.
void PumpFor(std::chrono::milliseconds Time)
{
    auto Until = std::chrono::steady_clock::now() + Time;
    TMsg Msg;
    while (std::chrono::steady_clock::now() < Until) {
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Pumps until Count changes have arrived or a generous time has passed.
void PumpUntil(const int& Changes, int Count)
{
    auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Changes < Count && std::chrono::steady_clock::now() < Until)
        PumpFor(std::chrono::milliseconds(5));
}

struct TWatched {
    TDirectoryWatch Watch;
    int Changes = 0;
    TWatched()
    {
        Watch.OnChange = [this](TDirectoryWatch* Sender) {
            EXPECT_EQ(Sender, &Watch);
            ++Changes;
        };
    }
};

// The watch thread opens its notification in its own time: touch a probe file until a change
// comes through, then wait until the changes stop (a loaded machine may bring the later probes'
// late) and start counting from zero.
void Arm(TWatched& W, const fs::path& Folder, bool ProbeWithFolder = false)
{
    // What was counted before says nothing of the watch just opened.
    W.Changes = 0;
    auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (W.Changes == 0 && std::chrono::steady_clock::now() < Until) {
        if (ProbeWithFolder) {
            fs::create_directory(Folder / ".probe_dir");
            fs::remove(Folder / ".probe_dir");
        } else {
            std::ofstream(Folder / ".probe") << "p";
            fs::remove(Folder / ".probe");
        }
        PumpFor(std::chrono::milliseconds(20));
    }
    ASSERT_GT(W.Changes, 0) << "the watch never started";
    for (int Seen = -1; Seen != W.Changes;) {
        Seen = W.Changes;
        PumpFor(std::chrono::milliseconds(100));
    }
    W.Changes = 0;
}

std::u16string MessageOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const Exception& E) {
        return E.Message;
    }
    return u"(nothing raised)";
}

} // namespace

TEST(DirectoryWatch, FolderNamesAndTheirErrors)
{
    TWatchedDir Dir;
    TDirectoryWatch Watch;
    EXPECT_EQ(Watch.Directory(), "/");
    EXPECT_FALSE(Watch.Active());
    EXPECT_EQ(Watch.NotifyFilters(),
              NotifyFilterBit(nfFilename) | NotifyFilterBit(nfDirname) | NotifyFilterBit(nfLastWrite));
    EXPECT_EQ(NotifyFlagsOf(Watch.NotifyFilters()), 0x13u);
    EXPECT_EQ(NotifyFlagsOf(NotifyFilterBit(nfSecurity) | NotifyFilterBit(nfAttrib)), 0x104u);

    Watch.SetDirectory(Dir.Path.string());
    EXPECT_EQ(Watch.Directory(), Dir.Folder());
    fs::create_directory(Dir.Path / "sub");
    Watch.SetDirectory(Dir.Path.string() + "\\sub");
    EXPECT_EQ(Watch.Directory(), Dir.Folder() + "sub/");

    std::string Missing = Dir.Folder() + "missing";
    EXPECT_EQ(MessageOf([&] { Watch.SetDirectory(Missing); }), u"Недопустимый каталог: " + AnsiToUnicode(Missing + "/"));
    EXPECT_EQ(Watch.Directory(), Dir.Folder() + "sub/");

    fs::remove(Dir.Path / "sub");
    EXPECT_EQ(MessageOf([&] { Watch.SetActive(true); }), u"Недопустимый каталог: " + AnsiToUnicode(Dir.Folder() + "sub/"));
    EXPECT_FALSE(Watch.Active());

    Watch.SetDirectory("");
    EXPECT_EQ(Watch.Directory(), "");
}

TEST(DirectoryWatch, ABurstOfChangesGivesOneOnChange)
{
    TWatchedDir Dir;
    TWatched W;
    W.Watch.SetDirectory(Dir.Folder());
    W.Watch.SetActive(true);
    Arm(W, Dir.Path);
    // A loaded machine can pause the writer longer than the changes' coalescing in the middle of
    // a burst, which then rightly gives two: such a burst is made again, three times at most.
    for (int Burst = 0; Burst < 3; ++Burst) {
        W.Changes = 0;
        for (int I = 0; I < 10; ++I)
            Dir.Write("file" + std::to_string(Burst) + "_" + std::to_string(I));
        PumpUntil(W.Changes, 1);
        PumpFor(std::chrono::milliseconds(150));
        if (W.Changes == 1)
            break;
    }
    EXPECT_EQ(W.Changes, 1);

    Dir.Write("later");
    PumpUntil(W.Changes, 2);
    EXPECT_EQ(W.Changes, 2);
    W.Watch.SetActive(false);
    Dir.Write("unwatched");
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(W.Changes, 2);
}

TEST(DirectoryWatch, MovingTheWatchAndWatchingSubFolders)
{
    TWatchedDir First, Second;
    TWatched W;
    W.Watch.SetDirectory(First.Folder());
    W.Watch.SetActive(true);
    W.Watch.SetDirectory(Second.Folder());
    Arm(W, Second.Path); // the break settles, the watch re-opens there
    First.Write("old");
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(W.Changes, 0);
    Second.Write("new");
    PumpUntil(W.Changes, 1);
    EXPECT_EQ(W.Changes, 1);

    fs::create_directory(Second.Path / "deep");
    PumpUntil(W.Changes, 2);
    Second.Write("deep/inside");
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(W.Changes, 2); // not below the folder

    W.Watch.SetWatchSubDirs(true);
    Arm(W, Second.Path / "deep");
    fs::create_directory(Second.Path / "deep" / "newer");
    PumpUntil(W.Changes, 1);
    EXPECT_EQ(W.Changes, 1);
}

// Files made in a new sub-folder before the thread has put a watch on it have no event of their
// own; they are a change all the same, and once only.
TEST(DirectoryWatch, WhatANewSubFolderAlreadyHoldsIsAChange)
{
    TWatchedDir Dir;
    TWatched W;
    W.Watch.SetDirectory(Dir.Folder());
    W.Watch.SetNotifyFilters(NotifyFilterBit(nfFilename)); // new folders alone are no change
    W.Watch.SetWatchSubDirs(true);
    W.Watch.SetActive(true);
    Arm(W, Dir.Path);
    for (int I = 1; I <= 3; ++I) {
        const fs::path Folder = "new" + std::to_string(I);
        fs::create_directories(Dir.Path / Folder / "inner");
        Dir.Write(Folder / "inner" / "file");
        PumpUntil(W.Changes, I);
        PumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(W.Changes, I);
    }
    fs::create_directory(Dir.Path / "empty");
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(W.Changes, 3);
}

TEST(DirectoryWatch, FiltersChooseTheKindsOfChange)
{
    TWatchedDir Dir;
    Dir.Write("existing", "");
    TWatched W;
    W.Watch.SetDirectory(Dir.Folder());
    W.Watch.SetNotifyFilters(NotifyFilterBit(nfDirname));
    W.Watch.SetActive(true);
    Arm(W, Dir.Path, true);
    Dir.Write("existing", "grown");
    Dir.Write("created");
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(W.Changes, 0);
    fs::create_directory(Dir.Path / "folder");
    PumpUntil(W.Changes, 1);
    EXPECT_EQ(W.Changes, 1);

    W.Watch.SetNotifyFilters(NotifyFilterBit(nfSize)); // restarts the watch
    Arm(W, Dir.Path);
    fs::create_directory(Dir.Path / "folder2");
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(W.Changes, 0);
    Dir.Write("existing", "grown more");
    PumpUntil(W.Changes, 1);
    EXPECT_EQ(W.Changes, 1);
}
