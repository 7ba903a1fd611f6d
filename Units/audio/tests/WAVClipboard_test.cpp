/*
 * Checks that a span of a sample survives the trip over the clipboard, either as wave data or,
 * when that block is refused, as a reference to a temporary file. The fixture resets the clipboard
 * store before and after each test, so what one test copies does not reach the next. ClipRamp
 * supplies frames, a loop and a marker whose shifted positions can be predicted; ClipboardBlock
 * and PutOnClipboard go below the sample's own methods to read or plant raw blocks.
 */
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVClipboard.h"
#include "Units/audio/WAVFiles.h"
#include "Units/base/ClipboardTools.h"
#include "Units/base/FileFolderTools.h"
#include "platform/win/CodePage.h"

namespace {

// A clipboard that refuses blocks larger than Limit bytes, as a system short of memory does.
class TSmallClipboard : public TClipboardStore {
public:
    explicit TSmallClipboard(size_t SetLimit) : Limit(SetLimit) {}
    void Clear() override { Blocks.clear(); }
    bool Put(UINT Format, std::vector<uint8_t> Data) override {
        // The limit holds for each block by itself, not for their sum, and a refused block leaves
        // an earlier one of the same format in place.
        if (Data.size() > Limit)
            return false;
        Blocks[Format] = std::move(Data);
        return true;
    }
    bool Get(UINT Format, std::vector<uint8_t>& Data) override {
        const auto It = Blocks.find(Format);
        if (It == Blocks.end())
            return false;
        Data = It->second;
        return true;
    }
    bool Has(UINT Format) override { return Blocks.count(Format) != 0; }

private:
    size_t Limit;
    std::map<UINT, std::vector<uint8_t>> Blocks;
};

// Each test starts from an empty headless clipboard and leaves one behind.
class WAVClipboard : public ::testing::Test {
protected:
    void SetUp() override { SetClipboardStore(nullptr); }
    void TearDown() override { SetClipboardStore(nullptr); }
};

struct ClipRamp : TWAVSample {
    explicit ClipRamp(int32_t Frames) : TWAVSample(2, WF_16I, Frames, true) {
        auto* v = Frames16I();
        // Values are interleaved, so a stereo sample has 2 * Frames of them; i * 977 wraps in 16
        // bits, for example i = 34 gives 33218, stored as -32318.
        for (int32_t i = 0; i < 2 * Frames; ++i)
            v[i] = int16_t(i * 977);
        SetLoopPoints(20, 39);
        // An end of MaxInt makes this a marker with no length.
        AddRegion("hit", 30, MaxInt);
    }
};

bool SameFrames(const TWAVSample& A, int32_t AFrom, const TWAVSample& B, int32_t Frames) {
    // The length is compared first, so memcmp never reads past the end of B; the shift turns
    // frames into bytes.
    return B.Length == Frames && A.FNumChans == B.FNumChans && A.FFormat == B.FFormat &&
           std::memcmp(A.GetFrameAt(AFrom), B.WAVP, size_t(Frames) << A.FFrameShift) == 0;
}

std::vector<uint8_t> ClipboardBlock(UINT Format) {
    TMemoryStream Stream;
    ReadClipboardToStream(Format, Stream);
    const auto* p = static_cast<const uint8_t*>(Stream.Memory());
    return std::vector<uint8_t>(p, p + Stream.GetSize());
}

void PutOnClipboard(UINT Format, const std::vector<uint8_t>& Bytes) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    // A failed ASSERT only leaves this helper, not the calling test, which goes on running.
    ASSERT_TRUE(WriteStreamToClipboard(Format, Stream));
}

} // namespace

TEST_F(WAVClipboard, SpanRoundTripsAsWaveData) {
    ClipRamp S(100);
    EXPECT_FALSE(TWAVSample::IsInClipboard());
    S.CopyFromTo(10, 59);
    EXPECT_TRUE(TWAVSample::IsInClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_WAVE));
    EXPECT_FALSE(IsClipboardFormatAvailable(AudioClipboardFormat()));

    TWAVSample Pasted;
    ASSERT_EQ(Pasted.LoadFromClipboard(), WAVE_OK);
    EXPECT_TRUE(SameFrames(S, 10, Pasted, 50));
    // Positions count from the copied span's first frame: the loop 20..39 becomes 10..29 and the
    // marker at 30 moves to 20.
    EXPECT_EQ(Pasted.LoopRegion.SampleStart, 10);
    EXPECT_EQ(Pasted.LoopRegion.SampleEnd, 29);
    ASSERT_EQ(Pasted.RegionCount(), 1);
    EXPECT_EQ(Pasted.Regions[0].SampleStart, 20);
    EXPECT_EQ(Pasted.Regions[0].Name, "hit");
}

TEST_F(WAVClipboard, CutPutsTheSpanOnTheClipboard) {
    ClipRamp S(100), Original(100);
    // Both ends are included: 40..79 is 40 frames.
    S.DeleteFromTo(40, 79, true);
    EXPECT_EQ(S.Length, 60);
    TWAVSample Pasted;
    ASSERT_EQ(LoadWAVFromClipboard(Pasted), WAVE_OK);
    EXPECT_TRUE(SameFrames(Original, 40, Pasted, 40));

    S.DeleteFromTo(0, 9, false); // without Copy the clipboard keeps the earlier cut
    ASSERT_EQ(LoadWAVFromClipboard(Pasted), WAVE_OK);
    EXPECT_EQ(Pasted.Length, 40);
}

TEST_F(WAVClipboard, LargeSpanGoesThroughTheTemporaryFile) {
    SetClipboardStore(std::make_unique<TSmallClipboard>(1000));
    ClipRamp S(5000);
    // 4000 frames of 4 bytes make 16000 bytes, over the 1000 allowed, while the 268-byte reference
    // still fits.
    CopyWAVToClipboard(S, 100, 4099, 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_WAVE));
    ASSERT_TRUE(TWAVSample::IsInClipboard());

    const std::vector<uint8_t> Ref = ClipboardBlock(AudioClipboardFormat());
    // The block is four zero bytes followed by 264 bytes for the zero-terminated path.
    ASSERT_EQ(Ref.size(), 268u);
    EXPECT_EQ(std::memcmp(Ref.data(), "\0\0\0\0", 4), 0);
    const std::string Path = Utf16ToUtf8(GetTempFolder()) + "Audio clipboard.wav";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Ref[4])), Path);
    EXPECT_EQ(Ref.back(), 0);

    TWAVSample Pasted;
    ASSERT_EQ(Pasted.LoadFromClipboard(), WAVE_OK);
    EXPECT_TRUE(SameFrames(S, 100, Pasted, 4000));

    // A short reference reads its missing bytes as zeros.
    std::vector<uint8_t> Short(4, 0);
    Short.insert(Short.end(), Path.begin(), Path.end());
    PutOnClipboard(AudioClipboardFormat(), Short);
    ASSERT_EQ(Pasted.LoadFromClipboard(), WAVE_OK);
    EXPECT_EQ(Pasted.Length, 4000);
}

TEST_F(WAVClipboard, NothingOrBrokenDataOnTheClipboard) {
    ClipRamp S(10);
    EXPECT_EQ(S.LoadFromClipboard(), WAVE_NoClipboardData);
    EXPECT_TRUE(S.IsEmpty()); // loading starts from a default sample
    ASSERT_TRUE(SetClipboardText(u"no audio"));
    EXPECT_FALSE(TWAVSample::IsInClipboard());
    EXPECT_EQ(S.LoadFromClipboard(), WAVE_NoClipboardData);

    // A well-formed RIFF header whose form type is JUNK instead of WAVE.
    PutOnClipboard(CF_WAVE, {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'J', 'U', 'N', 'K', 0, 0, 0, 0});
    EXPECT_EQ(S.LoadFromClipboard(), WAVE_NotWAV);

    std::vector<uint8_t> Missing(4, 0);
    const std::string Gone = "/nonexistent/Audio clipboard.wav";
    Missing.insert(Missing.end(), Gone.begin(), Gone.end());
    PutOnClipboard(AudioClipboardFormat(), Missing);
    EXPECT_EQ(S.LoadFromClipboard(), WAVE_CannotOpen);

    PutOnClipboard(AudioClipboardFormat(), {}); // another program's empty reference
    EXPECT_EQ(S.LoadFromClipboard(), WAVE_CannotOpen);
}

TEST_F(WAVClipboard, ReferenceToAPipeFailsAtOnce) {
    // Another program's reference may name anything; opening a pipe must not wait for a writer.
    const std::string Pipe = Utf16ToUtf8(GetTempFolder()) + "Audio clipboard pipe " + std::to_string(getpid());
    unlink(Pipe.c_str());
    ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
    std::vector<uint8_t> Ref(268, 0);
    std::memcpy(&Ref[4], Pipe.data(), Pipe.size());
    PutOnClipboard(AudioClipboardFormat(), Ref);
    // Loading runs on a thread of its own, so an open that blocks can be timed out here instead of
    // hanging the test.
    auto Load = std::async(std::launch::async, [] {
        TWAVSample S;
        return S.LoadFromClipboard();
    });
    const bool Returned = Load.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Without a reader waiting, a non-blocking open for writing fails at once, so this cannot hang
    // either.
    if (!Returned) // let the waiting open through, so that the test can end
        close(open(Pipe.c_str(), O_WRONLY | O_NONBLOCK));
    EXPECT_TRUE(Returned);
    EXPECT_EQ(Load.get(), WAVE_CannotOpen);
    unlink(Pipe.c_str());
}
