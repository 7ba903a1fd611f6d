/*
 * Checks a file stream whose writes go to memory while one thread, shared by all open streams,
 * carries them to disk. Calls that depend on the file, such as seeking, reading or closing, first
 * wait until the pending bytes are written. A disk error met by that thread is kept and reported
 * by the next such call. StopBuffering ends this mode, after which writes go straight to the file.
 */
#include "Units/base/ParallelFileStream.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct TStreamDir {
    vntest::TTempFolder Temp;
    // Must stay below Temp, since members are initialized in order and this one reads its folder.
    fs::path Path = Temp.Folder;
    std::u16string File(const char* Name) const { return Utf8ToUtf16((Path / Name).string()); }
    // Opens the file separately, so it sees only bytes that have really left the stream's buffers.
    std::string Contents(const char* Name) const
    {
        std::ifstream In(Path / Name, std::ios::binary);
        return {std::istreambuf_iterator<char>(In), {}};
    }
};

} // namespace

TEST(ParallelFileStream, PendingBytesReachTheFileBeforeSeekReadAndClose)
{
    TStreamDir Dir;
    {
        TParallelFileStream S(Dir.File("a.bin"), fmCreate);
        S.WriteBuffer("0123456789", 10);
        // Asking for the position also flushes, which is why the file can be compared right after
        // it.
        EXPECT_EQ(S.GetPosition(), 10);
        EXPECT_EQ(Dir.Contents("a.bin"), "0123456789");
        S.Write("", 0);
        EXPECT_EQ(S.GetSize(), 10);
        S.SetPosition(2);
        S.WriteBuffer("ab", 2);
        S.SetPosition(0);
        char Back[4] = {};
        S.ReadBuffer(Back, 4);
        EXPECT_EQ(std::string(Back, 4), "01ab");
        S.SetPosition(10);
        S.WriteBuffer("tail", 4); // still pending when the stream goes
    }
    EXPECT_EQ(Dir.Contents("a.bin"), "01ab456789tail");

    TParallelFileStream S(Dir.File("b.bin"), fmCreate);
    S.WriteBuffer("xyz", 3);
    S.Close();
    EXPECT_EQ(Dir.Contents("b.bin"), "xyz");
}

TEST(ParallelFileStream, TheWriterThreadFlushesOnItsOwn)
{
    TStreamDir Dir;
    TParallelFileStream S(Dir.File("c.bin"), fmCreate);
    std::string Block(100000, 'r');
    S.WriteBuffer(Block.data(), int64_t(Block.size()));
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The stream is not touched while waiting, because a call such as GetPosition would flush and
    // hide a writer that never ran.
    while (fs::file_size(Dir.Path / "c.bin") < Block.size() && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(fs::file_size(Dir.Path / "c.bin"), Block.size());
}

TEST(ParallelFileStream, OneSharedThreadWhileAnyStreamIsOpen)
{
    TStreamDir Dir;
    // Zero means that no thread runs, so no stream from elsewhere may still be open at this point.
    EXPECT_EQ(ParallelFileStreamThreadSerial(), 0u);
    auto First = std::make_unique<TParallelFileStream>(Dir.File("1"), fmCreate);
    auto Second = std::make_unique<TParallelFileStream>(Dir.File("2"), fmCreate);
    uint32_t Shared = ParallelFileStreamThreadSerial();
    EXPECT_NE(Shared, 0u);
    First.reset();
    EXPECT_EQ(ParallelFileStreamThreadSerial(), Shared);
    Second.reset();
    EXPECT_EQ(ParallelFileStreamThreadSerial(), 0u);
    TParallelFileStream Third(Dir.File("3"), fmCreate);
    // A larger number proves a new thread, as serials are not reused.
    EXPECT_GT(ParallelFileStreamThreadSerial(), Shared);
}

TEST(ParallelFileStream, AFailedWriteIsReportedNotLost)
{
    // Every write to /dev/full fails with "no space left".
    {
        TParallelFileStream S(u"/dev/full", fmOpenWrite);
        // Succeeds because the bytes only reach memory; the failure shows up in the next call that
        // has to flush.
        S.WriteBuffer("lost", 4);
        try {
            S.Seek(0, TSeekOrigin::soCurrent);
            FAIL() << "no error reported";
        } catch (const EWriteError& E) {
            EXPECT_EQ(E.Message.rfind(u"Cannot write to file \"/dev/full\". ", 0), 0u) << E.what();
        }
        // Once reported, the error is cleared and the stream takes data again, so Close has a
        // failure of its own to throw.
        S.WriteBuffer("more", 4);
        EXPECT_THROW(S.Close(), EWriteError);
    }
    {
        TParallelFileStream S(u"/dev/full", fmOpenWrite);
        S.WriteBuffer("quiet", 5);
    } // the destructor cannot report
}

TEST(ParallelFileStream, WritesOnTheAudioThreadNeitherAllocateNorLockOnceWarm)
{
    TStreamDir Dir;
    TParallelFileStream S(Dir.File("rt.bin"), fmCreate);
    char Block[1024] = {};
    for (int Warm = 0; Warm < 2; ++Warm) { // both buffers get their size
        S.WriteBuffer(Block, sizeof Block);
        // Flushing hands the filled buffer over, so the second round warms the other one.
        S.GetPosition();
    }
    {
        vntest::AudioThreadScope Audio;
        for (int I = 0; I < 50; ++I)
            S.Write(Block, sizeof Block);
    }
    EXPECT_EQ(S.GetSize(), 52 * int64_t(sizeof Block));
}

TEST(ParallelFileStream, ReservedBlocksNeverGrowAndALostWriteLeavesSilenceInItsPlace)
{
    TStreamDir Dir;
    // Static because a lambda that becomes a plain function pointer cannot capture a local.
    static std::atomic<bool> Stalled;
    Stalled = true;
    // Declared before the stream, so the hook stays in place until the stream is gone.
    vntest::TScopedOverride<void (*)()> SlowDisk(ParallelFileStreamDiskHook, [] {
        while (Stalled.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    TParallelFileStream S(Dir.File("fixed.bin"), fmCreate);
    S.ReserveBuffer(8, 16);  // three blocks of eight: whatever the writer took, 24 bytes fit
    {
        vntest::AudioThreadScope Audio;
        S.Write("01234567", 8);
        S.Write("abcdefgh", 8);
        S.Write("ABCDEFGH", 8);
        S.Write("lostlost", 8);  // no room while the disk stalls
        S.Write("xy", 2);
    }
    // The 24 reserved bytes are full, so the eight and the two after them are dropped and counted.
    EXPECT_EQ(S.LostBytes(), 10);
    // Has to come before WaitForRoom, which could not get any room while the hook holds the disk.
    Stalled = false;
    S.WaitForRoom(8);
    {
        vntest::AudioThreadScope Audio;
        S.Write("ijklmnop", 8);
    }
    EXPECT_EQ(S.StopBuffering(), u"");
    S.Close();
    // Zeros fill the gap of ten bytes, so the later block keeps its proper offset of 24 + 10 = 34.
    EXPECT_EQ(Dir.Contents("fixed.bin"), "01234567abcdefghABCDEFGH" + std::string(10, '\0') + "ijklmnop");
    EXPECT_EQ(S.LostBytes(), 10);
}

TEST(ParallelFileStream, StoppingTheBufferingLetsTheWriterFinishTheFile)
{
    TStreamDir Dir;
    TParallelFileStream S(Dir.File("direct.bin"), fmCreate);
    S.ReserveBuffer(16, 16);
    S.Write("0123456789", 10);
    // An empty text means that everything pending was written without an error.
    EXPECT_EQ(S.StopBuffering(), u"");
    // Writes now go straight to the file.
    EXPECT_EQ(S.Seek(0, TSeekOrigin::soEnd), 10);
    S.WriteBuffer("!", 1);
    S.SetPosition(0);
    S.WriteBuffer("A", 1);
    EXPECT_NO_THROW(S.Close());
    EXPECT_EQ(Dir.Contents("direct.bin"), "A123456789!");
}

TEST(ParallelFileStream, StoppingTheBufferingHandsOverTheDiskFailureOnce)
{
    TParallelFileStream S(u"/dev/full", fmOpenWrite);
    S.WriteBuffer("lost", 4);
    // Here the error comes back as text instead of an exception, and handing it over clears it, so
    // the seek below does not report it again.
    EXPECT_EQ(S.StopBuffering().rfind(u"Cannot write to file \"/dev/full\". ", 0), 0u);
    EXPECT_NO_THROW(S.Seek(0, TSeekOrigin::soCurrent));
    EXPECT_THROW(S.WriteBuffer("more", 4), EWriteError);  // straight to the device now
}
