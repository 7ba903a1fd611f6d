// XI instruments built byte by byte: delta decoding, loops, names and files that lie.
#include <gtest/gtest.h>

#include "Units/audio/SmpLoader_XI.h"
#include "Units/audio/WAV.h"
#include "WAVBuilder.h"

namespace {

struct XISample {
    int32_t ByteLength = -1; // -1: the data's own size
    int32_t LoopStart = 0, LoopLength = 0;
    // The tests use 0x10 for 16-bit data and 0x01 for a forward loop.
    uint8_t Type = 0;
    std::string Name = "piano";
    std::vector<uint8_t> Data;
};

// Layout: the header text padded to 296 bytes, a 16-bit count, 40-byte sample headers from byte
// 298, then the data. The data is written once, however many headers there are.
std::vector<uint8_t> MakeXI(const XISample& S, uint16_t Count = 1, const std::string& Header = "Extended Instrument:") {
    WAVBuilder B;
    B.Text(Header);
    B.Bytes.resize(296, 0);
    B.U16(Count);
    // Runs at least once; for a count of 0 the header it wrote is cut off again below.
    for (uint16_t i = 0; i < std::max<uint16_t>(Count, 1); ++i) {
        const size_t Start = B.Bytes.size();
        B.U32(uint32_t(S.ByteLength != -1 ? S.ByteLength : int32_t(S.Data.size()))).U32(uint32_t(S.LoopStart)).U32(uint32_t(S.LoopLength));
        B.U8(0).U8(0).U8(S.Type).U8(0).U8(0).U8(0);
        B.Text(S.Name);
        // The fields take 18 bytes, which leaves 22 for the name: a shorter one is padded with
        // spaces, a longer one cut.
        B.Bytes.resize(Start + 40, ' ');
    }
    if (Count == 0)
        B.Bytes.resize(B.Bytes.size() - 40);
    B.Raw(S.Data);
    return B.Bytes;
}

int32_t LoadXI(const std::vector<uint8_t>& Bytes, TWAVSample& Sample) {
    TempFile F("xi.xi");
    F.Write(Bytes);
    return LoadXIFile(F.Path, Sample);
}

// Returns the left channel and checks on the way that the right one equals it. It reads frames as
// two 16-bit values, so it suits just that format.
std::vector<int16_t> Left(const TWAVSample& S) {
    std::vector<int16_t> Out;
    for (int32_t i = 0; i < S.Length; ++i) {
        const auto* Frame = reinterpret_cast<const int16_t*>(S.GetFrameAt(i));
        EXPECT_EQ(Frame[0], Frame[1]) << "frame " << i;
        Out.push_back(Frame[0]);
    }
    return Out;
}

} // namespace

TEST(XIFiles, DecodesDeltasOfBothWidths) {
    XISample Eight;
    // The running sums are 10, 20 and 0; times 256 they become the 16-bit values 2560, 5120 and 0.
    Eight.Data = {10, 10, uint8_t(-20)};
    TWAVSample S;
    ASSERT_EQ(LoadXI(MakeXI(Eight), S), 0);
    EXPECT_EQ(Left(S), (std::vector<int16_t>{2560, 5120, 0}));
    EXPECT_EQ(S.FNumChans, 2);
    EXPECT_EQ(S.FFormat, WF_16I);
    EXPECT_EQ(S.FSmpRate, 44100);
    EXPECT_EQ(XIInstrumentName, "piano");

    XISample Sixteen; // the running sum wraps at 16 bits; an odd byte is not a frame
    Sixteen.Type = 0x10;
    // The deltas are 30000, 30000 and 1. The second sum, 60000, wraps to 60000 - 65536 = -5536,
    // and the third is one more.
    Sixteen.Data = {0x30, 0x75, 0x30, 0x75, 0x01, 0x00, 0x7F};
    ASSERT_EQ(LoadXI(MakeXI(Sixteen, 3), S), 0);
    EXPECT_EQ(Left(S), (std::vector<int16_t>{30000, -5536, -5535}));
}

TEST(XIFiles, LoopsAsStoredOrDropped) {
    struct Case { int32_t Start, Length; int32_t WantStart, WantEnd; int32_t WantFlags; };
    // The stored length becomes an inclusive end: start 1 and length 2 end at 1 + 2 - 1 = 2. All
    // cases use eight frames, so 7 is the last valid end.
    const Case Cases[] = {
        {1, 2, 1, 2, 0x01},               // forward loop over frames 1..2
        {-3, 100, 0, 7, 0x01},            // clipped to the sample
        {0, 0, -1, MaxInt, 0x01},         // no length: no loop, flags as read
        {8, 4, -1, MaxInt, 0x00},         // starts past the end: loop bits cleared
        {5, 1, -1, MaxInt, 0x00},         // a single frame is no loop
    };
    for (const Case& C : Cases) {
        XISample X;
        X.Type = 0x01;
        X.LoopStart = C.Start;
        X.LoopLength = C.Length;
        X.Data.assign(8, 1);
        TWAVSample S;
        ASSERT_EQ(LoadXI(MakeXI(X), S), 0);
        EXPECT_EQ(S.LoopRegion.SampleStart, C.WantStart) << C.Start << "," << C.Length;
        EXPECT_EQ(S.LoopRegion.SampleEnd, C.WantEnd) << C.Start << "," << C.Length;
        // The flags live in a global that each load sets, so they are checked before the next one.
        EXPECT_EQ(XISampleTypeFlags, C.WantFlags) << C.Start << "," << C.Length;
    }
}

TEST(XIFiles, NameLosesItsPadding) {
    XISample X;
    // The explicit length of 11 keeps the zero byte and what follows it. The name ends at the
    // zero, and then its trailing spaces go.
    X.Name = std::string("bass  \0junk", 11);
    X.Data = {1};
    TWAVSample S;
    ASSERT_EQ(LoadXI(MakeXI(X), S), 0);
    EXPECT_EQ(XIInstrumentName, "bass");
}

TEST(XIFiles, RefusesWhatIsNotAWholeInstrument) {
    XISample X;
    X.Data = {1, 2, 3, 4};
    const std::vector<uint8_t> Good = MakeXI(X);
    XISample Long = X;
    Long.ByteLength = 5; // one byte more than the file holds
    XISample Huge = X;
    // Not -1, which would make MakeXI write the true size.
    Huge.ByteLength = -2;
    std::vector<uint8_t> ManyHeaders = Good;
    // Byte 296 is the low byte of the count. 200 headers of 40 bytes need 8000 bytes, far more
    // than the file has.
    ManyHeaders[296] = 200;
    struct Case { const char* What; std::vector<uint8_t> Bytes; int32_t Want; };
    // The 300-byte cut ends two bytes into the first sample header. An empty file has its own code
    // because there is nothing to map.
    const Case Cases[] = {
        {"header in other case", MakeXI(X, 1, "Extended instrument:"), XI_NotXI},
        {"no samples", MakeXI(X, 0), XI_NotXI},
        {"data past the end", MakeXI(Long), XI_NotXI},
        {"negative length", MakeXI(Huge), XI_NotXI},
        {"headers past the end", ManyHeaders, XI_NotXI},
        {"cut in the header", std::vector<uint8_t>(Good.begin(), Good.begin() + 300), XI_NotXI},
        {"empty file", {}, XI_CannotMap},
    };
    for (const Case& C : Cases) {
        TWAVSample S;
        EXPECT_EQ(LoadXI(C.Bytes, S), C.Want) << C.What;
    }
    TWAVSample S;
    EXPECT_EQ(LoadXIFile("/nonexistent/folder/a.xi", S), XI_CannotOpen);
}
