/*
 * Exercises the paced streams without a sound device. With virtual pacing a test moves time by
 * calling Advance, so cursor positions can be checked exactly; with as-rendered pacing playback
 * follows FinishWrite and the test waits for it. The WAV tests compare a closed file with the
 * ring, by bytes and through sox, and check that a failed open names the file.
 */
#include "platform/audio/PacedStream.h"
#include "platform/audio/WAVFileStream.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> PacedFileBytes(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(PacedStream, VirtualClockPlaysOnlyWhenAdvanced)
{
    TStreamRing Ring;
    Ring.Setup(TStreamSampleFormat::Int16, 1024);
    TNullOutputStream Null(TStreamPacing::Virtual);
    std::string Error;
    ASSERT_TRUE(Null.Connect(Error));
    ASSERT_TRUE(Null.OpenStream(Ring, 44100, Error));
    EXPECT_EQ(Null.PeriodFrames(), 512);
    // Starts at the second half, byte 4096 of 8192, so 1024 frames of 4 bytes end exactly at the
    // wrap to 0.
    Ring.SetPlayCursor(Ring.HalfBytes());
    ASSERT_TRUE(Null.Start());
    EXPECT_EQ(Ring.FramesPlayed(), 0);
    Null.Advance(1024);
    EXPECT_EQ(Ring.FramesPlayed(), 1024);
    EXPECT_EQ(Ring.PlayCursor(), 0);
    // The lead is the 512-frame period, 2048 bytes past a cursor at 0.
    EXPECT_EQ(Ring.WriteCursor(), 512 * 4);
    Null.Stop();
    Null.Advance(1024);
    EXPECT_EQ(Ring.FramesPlayed(), 1024) << "stopped: nothing moves";
    EXPECT_EQ(Null.StartCount, 1);
    EXPECT_EQ(Null.StopCount, 1);

    Null.ConnectFailure = "refused";
    EXPECT_FALSE(Null.Connect(Error));
    EXPECT_EQ(Error, "refused");
    EXPECT_TRUE(Null.Connect(Error)) << "the failure is for one attempt";
}

TEST(PacedStream, AsRenderedPlaysEachHalfOnceWritten)
{
    TStreamRing Ring;
    Ring.Setup(TStreamSampleFormat::Int16, 256);
    TNullOutputStream Null(TStreamPacing::AsRendered);
    std::string Error;
    ASSERT_TRUE(Null.OpenStream(Ring, 44100, Error));
    ASSERT_TRUE(Null.Start());
    Ring.FinishWrite(Ring.HalfBytes());
    while (Ring.FramesPlayed() < 256)
        std::this_thread::yield();
    // Gives the stream time to run on too far; without the wait the check could pass before it
    // did.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Ring.FramesPlayed(), 256) << "it waits for the writer";
    Ring.FinishWrite(Ring.HalfBytes());
    while (Ring.FramesPlayed() < 512)
        std::this_thread::yield();
    Null.Stop();
}

TEST(WAVFileStream, WritesWhatItPlaysAsAWAVFileOnClose)
{
    VN_REQUIRE_TOOLS("sox");
    vntest::TTempFolder Folder;
    const std::string Path = Folder.Path("out.wav");
    for (TStreamSampleFormat Format : {TStreamSampleFormat::Int16, TStreamSampleFormat::Float32}) {
        TStreamRing Ring;
        Ring.Setup(Format, 512);
        // 7 is odd, so 256 bytes in a row hold 256 different values and a shifted or swapped byte
        // is noticed.
        for (int32_t I = 0; I < Ring.TotalBytes(); ++I)
            Ring.Data()[I] = uint8_t(I * 7);
        if (Format == TStreamSampleFormat::Float32)
            for (int32_t I = 0; I < Ring.TotalBytes() / 4; ++I)
                reinterpret_cast<float*>(Ring.Data())[I] = float(I % 100) / 200;
        TWAVFileStream File(Path, TStreamPacing::Virtual);
        std::string Error;
        ASSERT_TRUE(File.OpenStream(Ring, 48000, Error)) << Error;
        EXPECT_FALSE(std::filesystem::exists(Path)) << "the file appears only once complete";
        ASSERT_TRUE(File.Start());
        // One lap, both halves of 512 frames, so the file's data should equal the ring from its
        // first byte.
        File.Advance(1024);
        // The header's final size and the rename happen in the close, so Healthy is asked after
        // it.
        File.CloseStream();
        ASSERT_TRUE(File.Healthy());
        EXPECT_FALSE(std::filesystem::exists(Path + ".part"));

        const std::string Info = vntest::ToolOutput("sox --i '" + Path + "'");
        EXPECT_NE(Info.find("Channels       : 2"), std::string::npos) << Info;
        EXPECT_NE(Info.find("Sample Rate    : 48000"), std::string::npos) << Info;
        EXPECT_NE(Info.find("1024 samples"), std::string::npos) << Info;
        EXPECT_NE(Info.find(Format == TStreamSampleFormat::Int16 ? "16-bit Signed Integer PCM"
                                                                 : "32-bit Floating Point PCM"),
                  std::string::npos) << Info;
        const std::vector<uint8_t> Bytes = PacedFileBytes(Path);
        ASSERT_EQ(Bytes.size(), size_t(44 + Ring.TotalBytes()));
        EXPECT_TRUE(std::equal(Bytes.begin() + 44, Bytes.end(), Ring.Data()));
        // Removed so that the next format starts without a target and the check for its absence
        // holds.
        std::filesystem::remove(Path);
    }
}

TEST(WAVFileStream, AFolderThatCannotBeWrittenIsAnErrorAndLeavesNoFile)
{
    vntest::TTempFolder Folder;
    TStreamRing Ring;
    Ring.Setup(TStreamSampleFormat::Int16, 128);
    // The folder "missing" is not created, so opening the temporary file in it fails.
    TWAVFileStream File(Folder.Path("missing/out.wav"), TStreamPacing::Virtual);
    std::string Error;
    EXPECT_FALSE(File.OpenStream(Ring, 44100, Error));
    EXPECT_NE(Error.find("out.wav"), std::string::npos);
    EXPECT_FALSE(File.Start());
}
