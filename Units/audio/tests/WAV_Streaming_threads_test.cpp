#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "Units/audio/DSP_Resample.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/WAVWriter.h"
#include "Units/audio/WAV_Streaming.h"
#include "WAVBuilder.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileMapping.h"

namespace {

// A mono 16-bit file of Frames frames at Rate, loaded disk-kept into Disk and whole into Whole.
struct DiskFile {
    DiskFile(const std::string& Name, int32_t Frames, double Rate) : File(Name) {
        TWAVSample S(1, WF_16I, Frames, false);
        S.SetSmpRate(Rate, IP_None);
        auto* v = S.Frames16I();
        for (int32_t i = 0; i < Frames; ++i)
            v[i] = int16_t(i * 2654435761u >> 16);
        SaveWAVFile(S, Utf8ToUtf16(File.Path));
        Disk.KeepOnDisk = true;
        EXPECT_EQ(LoadWAVFile(Disk, Utf8ToUtf16(File.Path)), 0);
        EXPECT_FALSE(Disk.IsInRAM());
        EXPECT_EQ(LoadWAVFile(Whole, Utf8ToUtf16(File.Path)), 0);
    }
    TempFile File;
    TWAVSample Disk, Whole;
};

} // namespace

TEST(WAVStreaming, AheadLengthIsTenSecondsWithinLimits) {
    struct Case { double Rate; int32_t Ahead; };
    for (const Case c : {Case{44100, 441000}, {8000, 80000}, {100, 1024}, {102.4, 1024}, {200000, 1048576}}) {
        TWAVSample S;
        S.SetSmpRate(c.Rate, IP_None);
        TWAVStreaming Client(S);
        EXPECT_EQ(Client.AheadLength, c.Ahead) << c.Rate;
    }
}

TEST(WAVStreaming, ThreadRunsWhileADiskKeptSampleIsConnected) {
    EXPECT_FALSE(StreamingThreadRunning());
    {
        DiskFile F("stream_life.wav", 100000, 44100);
        EXPECT_NE(F.Disk.WAVStreaming, nullptr);
        EXPECT_EQ(F.Whole.WAVStreaming, nullptr);
        EXPECT_TRUE(StreamingThreadRunning());
        F.Disk.FreeWAVP(true); // the last client goes: the thread ends
        EXPECT_EQ(F.Disk.WAVStreaming, nullptr);
        EXPECT_FALSE(StreamingThreadRunning());
        F.Disk.KeepOnDisk = true;
        ASSERT_EQ(LoadWAVFile(F.Disk, Utf8ToUtf16(F.File.Path)), 0);
        EXPECT_TRUE(StreamingThreadRunning());
    }
    EXPECT_FALSE(StreamingThreadRunning());
}

// The window follows the player: forward jumps restart at the new place, a small step back keeps
// reading after the current window, a long step back restarts.
TEST(WAVStreaming, WindowFollowsThePlayPosition) {
    DiskFile F("stream_window.wav", 2000000, 44100); // 4 MB of frames, 26460-byte windows
    TWAVSample& S = F.Disk;
    const uint64_t G = AllocationGranularity();
    const uint64_t w = std::max<uint64_t>((uint64_t(13230) << 1) / G * G, G);
    const uint64_t O = S.hMappingOfs;
    auto Window = [&](int32_t x) { return ((uint64_t(x) << 1) + O) / G * G; };
    TWAVLockData L;
    L.Init();
    EXPECT_TRUE(L.CacheFromTo(S, 0, 441000));
    EXPECT_EQ(L.LastX, 0u);
    EXPECT_TRUE(L.CacheFromTo(S, 0, 441000));
    EXPECT_EQ(L.LastX, w);
    EXPECT_TRUE(L.CacheFromTo(S, 1000000, 1441000)); // jump forward past the window
    EXPECT_EQ(L.LastX, Window(1000000));
    const uint64_t Current = L.LastX;
    EXPECT_TRUE(L.CacheFromTo(S, 990000, 1431000)); // back, the window still in range
    EXPECT_EQ(L.LastX, Current + w);
    EXPECT_TRUE(L.CacheFromTo(S, 100, 441100)); // back beyond the window
    EXPECT_EQ(L.LastX, Window(100));
    // Once the range is covered nothing more is mapped.
    int Rounds = 0;
    while (L.CacheFromTo(S, 1990000, 1999999))
        ++Rounds;
    EXPECT_GT(Rounds, 0);
    EXPECT_FALSE(L.CacheFromTo(S, 1990000, 1999999));
    L.DeInit();
    TWAVLockData InRAM;
    InRAM.Init();
    EXPECT_FALSE(InRAM.CacheFromTo(F.Whole, 0, 100));
}

// A player reads an hour-long file through its own lock while the streaming thread reads ahead.
TEST(WAVStreaming, PlayerReadsTheSameFramesAsFromMemory) {
    DiskFile F("stream_play.wav", 3600 * 8000, 8000);
    TWAVSample& S = F.Disk;
    ASSERT_EQ(S.Length, F.Whole.Length);
    TWAVLockData Player;
    Player.Init();
    const int32_t Block = 4096;
    bool Same = true;
    for (int32_t x = 0; x < S.Length && Same; x += Block) {
        const int32_t Last = std::min(x + Block, S.Length) - 1;
        const void* Frames = Player.LockDataFromTo(S, x, Last);
        ASSERT_NE(Frames, nullptr);
        Same = std::memcmp(Frames, F.Whole.GetFrameAt(x), size_t(Last - x + 1) * 2) == 0;
        S.WAVStreaming->SetPosition(Last);
    }
    EXPECT_TRUE(Same);
    Player.DeInit();
}

// A voice playing a disk-kept sample reports the end of each block's window to the read-ahead.
TEST(WAVStreaming, ResamplerReportsItsPosition) {
    DiskFile F("stream_voice.wav", 60 * 8000, 8000);
    ASSERT_NE(F.Disk.WAVStreaming, nullptr);
    TResampler Voice;
    Voice.SetWAVSample(&F.Disk, false);
    Voice.SetStep(1.0);
    float Out[512];
    Voice.ProcessFileMap_32F(Out, 256, false);
    const int32_t First = F.Disk.WAVStreaming->NextPosition.load();
    EXPECT_GE(First, 255);
    Voice.ProcessFileMap_32F(Out, 256, false);
    EXPECT_GE(F.Disk.WAVStreaming->NextPosition.load(), First + 256);
}
