#include <cstring>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Units/audio/DSP_Resample.h"
#include "Units/audio/WAV.h"
#include "testing/RealtimeTrap.h"
#include "WAVBuilder.h"
#include "platform/win/FileMapping.h"

namespace {

int16_t ValueAt(int64_t i) { return int16_t(i * 7919 % 65536 - 32768); }

// A stereo 16-bit file whose frames start at byte 44, kept on disk by hand.
struct DiskKept : ::testing::Test {
    static constexpr int32_t Frames = 200000;
    TempFile File{"diskkept.raw"};
    TWAVSample S;

    void SetUp() override {
        WAVBuilder B;
        B.Bytes.resize(44);
        for (int64_t i = 0; i < int64_t(Frames) * 2; ++i)
            B.U16(uint16_t(ValueAt(i)));
        File.Write(B.Bytes);
        S.hMapping = TFileMapping::OpenForReading(File.Path16());
        ASSERT_TRUE(S.hMapping);
        S.hMappingOfs = 44;
        S.Length = Frames;
    }
};

} // namespace

TEST_F(DiskKept, LockMapsAlignedViewsAndReusesThem) {
    const uint64_t G = AllocationGranularity();
    TWAVLockData Lock;
    auto* First = static_cast<uint8_t*>(Lock.LockDataFromTo(S, 0, 0));
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(Lock.LastX, 0u);
    EXPECT_EQ(Lock.LastL, 2 * G);
    EXPECT_EQ(First, static_cast<uint8_t*>(Lock.pMapping) + 44);
    void* View = Lock.pMapping;
    EXPECT_NE(Lock.LockDataFromTo(S, 100, 200), nullptr);
    EXPECT_EQ(Lock.pMapping, View);

    // The last frames: the view is cut at the end of the data.
    auto* Last = static_cast<int16_t*>(Lock.LockDataFromTo(S, Frames - 1, Frames + 50));
    ASSERT_NE(Last, nullptr);
    EXPECT_EQ(Last[1], ValueAt(int64_t(Frames) * 2 - 1));
    EXPECT_EQ(Lock.LastX + Lock.LastL, 44 + uint64_t(Frames) * 4);
    EXPECT_EQ(Lock.LastX % G, 0u);

    for (int32_t x : {0, 12345, 65536, 131071, 199999})
        EXPECT_EQ(S.GetSampleAt(Lock, x, 1), ValueAt(int64_t(x) * 2 + 1) / 32768.0f) << x;
    Lock.DeInit();
    EXPECT_EQ(Lock.pMapping, nullptr);
}

TEST_F(DiskKept, LockingDoesNotAllocate) {
    TWAVLockData Lock;
    {
        vntest::AudioThreadScope Audio;
        for (int32_t x = 0; x < Frames; x += 1000)
            ASSERT_NE(Lock.LockDataFromTo(S, x, x + 511), nullptr);
    }
    Lock.DeInit();
}

TEST_F(DiskKept, MoveToRAMCopiesEveryFrame) {
    S.MoveToRAM();
    ASSERT_TRUE(S.IsInRAM());
    ASSERT_EQ(S.Length, Frames);
    const auto* v = S.Frames16I();
    int64_t Wrong = 0;
    for (int64_t i = 0; i < int64_t(Frames) * 2; ++i)
        Wrong += v[i] != ValueAt(i);
    EXPECT_EQ(Wrong, 0);
}

TEST_F(DiskKept, CopiesShareTheMapping) {
    TWAVSample Copy(S, true);
    EXPECT_FALSE(Copy.IsInRAM());
    S.FreeWAVP(true);
    TWAVLockData Lock;
    EXPECT_EQ(Copy.GetSampleAt(Lock, 7, 0), ValueAt(14) / 32768.0f);
    Lock.DeInit();
}

// The file loses its second half after loading: the first half plays exactly as before, the
// rest as silence.
TEST_F(DiskKept, AHalfTruncatedFileReadsItsFirstHalf) {
    TWAVSample Mem(2, WF_16I, Frames, true);
    for (int64_t i = 0; i < int64_t(Frames) * 2; ++i)
        Mem.Frames16I()[i] = ValueAt(i);
    const int32_t Kept = Frames / 2;
    ASSERT_EQ(truncate(File.Path.c_str(), 44 + int64_t(Kept) * 4), 0);
    TResampler FromDisk, FromMem;
    for (TResampler* R : {&FromDisk, &FromMem}) {
        R->SetWAVSample(R == &FromDisk ? &S : &Mem, false);
        R->SetIPMethod(IP_Sinc16);
        R->SetStep(1.0);
        R->FCanCopy = false;
        R->PrepareTempBuffers(1000);
    }
    std::vector<float> A(2000), B(2000);
    for (int32_t Block = 0; Block < Frames / 1000; ++Block) {
        ASSERT_EQ(FromDisk.ProcessFileMap_32F(A.data(), 1000, false), 1000) << Block;
        ASSERT_EQ(FromMem.ProcessFileMap_32F(B.data(), 1000, false), 1000);
        const int32_t Start = Block * 1000;
        for (int32_t i = 0; i < 1000; ++i) {
            const int32_t Frame = Start + i;
            if (Frame + 16 < Kept) { // the kernel reaches 16 frames ahead
                ASSERT_EQ(A[2 * i], B[2 * i]) << Frame;
                ASSERT_EQ(A[2 * i + 1], B[2 * i + 1]) << Frame;
            } else if (Frame >= Kept + 16) {
                ASSERT_EQ(A[2 * i], 0.0f) << Frame;
                ASSERT_EQ(A[2 * i + 1], 0.0f) << Frame;
            }
        }
    }
    EXPECT_TRUE(FromDisk.LockData.ViewFaulted());
}

TEST_F(DiskKept, ATruncatedFileNeverKillsTheProcess) {
    TWAVLockData Lock;
    auto* Data = static_cast<const int16_t*>(Lock.LockDataFromTo(S, 150000, 150100));
    ASSERT_NE(Data, nullptr);
    ASSERT_EQ(truncate(File.Path.c_str(), 4096), 0);
    // The pages behind the view are gone: reads give zeros and mark the view.
    EXPECT_EQ(Data[0], 0);
    EXPECT_TRUE(Lock.ViewFaulted());
    Lock.DeInit();
    // New views read what is left as before, and silence past it.
    Data = static_cast<const int16_t*>(Lock.LockDataFromTo(S, 150000, 150100));
    ASSERT_NE(Data, nullptr);
    EXPECT_EQ(Data[0], 0);
    EXPECT_TRUE(Lock.ViewFaulted());
    Data = static_cast<const int16_t*>(Lock.LockDataFromTo(S, 0, 1000));
    ASSERT_NE(Data, nullptr);
    EXPECT_EQ(Data[0], ValueAt(0));
    Lock.DeInit();
    // Moving to memory fails and empties the sample: the frames past the end are lost.
    S.MoveToRAM();
    EXPECT_TRUE(S.IsInRAM());
    EXPECT_EQ(S.Length, 0);
}
