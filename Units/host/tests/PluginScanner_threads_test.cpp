// Threaded plugin scans: the end reported on the GUI thread, a scan started over a running one,
// and the scanner destroyed while its thread scans a large tree.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Units/host/tests/PluginScanTree.h"
#include "platform/vcl/Synchronize.h"

namespace plugin_scanner_threads_test {

using scan_tree::TScanTree;

// Each file its own plugin: files of one name would combine into one result.
void LayLargeTree(const TScanTree& T, int Folders, int FilesPerFolder)
{
    for (int F = 0; F < Folders; ++F) {
        const std::string Folder = "F" + std::to_string(F);
        for (int I = 0; I < FilesPerFolder; ++I)
            T.Elf("Plugins/VST/" + Folder + "/" + Folder + "P" + std::to_string(I) + ".so");
    }
}

// Runs the calls handed to the GUI thread (this one) until Done, with a deadline far beyond any run.
template <class TCondition>
bool PumpUntil(TCondition Done)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        if (!CheckSynchronize())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(PluginScannerThreads, AThreadedScanEndsOnTheGUIThread)
{
    TScanTree T;
    LayLargeTree(T, 4, 5);
    auto S = T.MakeScanner();
    int Finished = 0;
    S->OnScanFinished = [&Finished](TPluginScanner& Sender) {
        EXPECT_TRUE(IsMainThread());
        EXPECT_FALSE(Sender.IsScanning());
        ++Finished;
    };
    // A second scan ends the first one before it empties the list.
    S->Scan(0x184 | soThreadedScan);
    S->Scan(0x184 | soThreadedScan);
    EXPECT_TRUE(S->IsScanning());
    ASSERT_TRUE(PumpUntil([&] { return Finished > 0; }));
    EXPECT_EQ(S->ResultList.size(), 20u);
    // The first scan's end handler was taken away with it.
    while (CheckSynchronize()) {
    }
    EXPECT_EQ(Finished, 1);
}

TEST(PluginScannerThreads, DestroyingTheScannerStopsAThreadedScan)
{
    TScanTree T;
    LayLargeTree(T, 40, 50);
    auto S = T.MakeScanner();
    std::atomic<int> Files{0}, FilesAfterDestroy{0};
    std::atomic<bool> Destroying{false};
    int Finished = 0;
    S->OnScanFinished = [&Finished](TPluginScanner&) { ++Finished; };
    // The first file holds the scan until the scanner is being destroyed.
    S->OnScanPlugin = [&](TPluginScanner& Sender, const std::u16string&, int32_t) {
        if (Destroying)
            ++FilesAfterDestroy;
        if (++Files == 1)
            while (Sender.IsScanning())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    S->Scan(0x184 | soThreadedScan);
    ASSERT_TRUE(PumpUntil([&] { return Files > 0; }));
    Destroying = true;
    S.reset();
    while (CheckSynchronize()) {
    }
    EXPECT_EQ(Finished, 0);
    EXPECT_EQ(FilesAfterDestroy, 0);
    EXPECT_LT(Files, 100);
}

} // namespace plugin_scanner_threads_test
