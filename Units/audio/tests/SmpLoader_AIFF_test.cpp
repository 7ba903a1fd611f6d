// AIFF and AIFC: files made by sox from the WAV fixtures must load as those WAVs do; the chunks
// sox does not write are built here byte by byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Units/audio/SmpLoader_AIFF.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "WAVBuilder.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"

namespace {

// Big-endian chunk images.
struct AIFFBuilder {
    // The methods append here and return the builder, so a chained expression lays the bytes out
    // in the order it is read.
    std::vector<uint8_t> Bytes;
    // The cast keeps the low eight bits, which is what lets U16 and U32 pass values whose higher
    // bits are still set: U16(0x1234) pushes 0x12, then 0x34.
    AIFFBuilder& U8(uint32_t v) { Bytes.push_back(uint8_t(v)); return *this; }
    AIFFBuilder& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    AIFFBuilder& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    AIFFBuilder& Text(const std::string& s) { Bytes.insert(Bytes.end(), s.begin(), s.end()); return *this; }
    AIFFBuilder& Raw(const std::vector<uint8_t>& b) { Bytes.insert(Bytes.end(), b.begin(), b.end()); return *this; }
    // The size field holds the body's own length, while the pad byte after an odd body is left out
    // of it. A 5-byte body stores 5 but takes 8 + 5 + 1 = 14 bytes, so the next chunk starts at an
    // even offset.
    AIFFBuilder& Chunk(const std::string& ID, const std::vector<uint8_t>& Body) {
        Text(ID).U32(uint32_t(Body.size())).Raw(Body);
        if (Body.size() % 2)
            U8(0);
        return *this;
    }
    // The FORM size counts the four type bytes and the chunks, not the eight bytes before them; an
    // empty builder gives 12 bytes with a size of 4. The builder itself stays as it was, so it can
    // be wrapped again.
    std::vector<uint8_t> Form(const std::string& Type) const {
        AIFFBuilder F;
        F.Text("FORM").U32(uint32_t(Bytes.size() + 4)).Text(Type).Raw(Bytes);
        return F.Bytes;
    }
};

// An 80-bit extended float: exponent 0x400E less the bias 0x3FFF is 15, and a mantissa starting
// 0xAC44 (44100) scaled by 2^15 gives 44100.
const std::vector<uint8_t> Rate44100 = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};

// Without a compression type the body is the 18 bytes of a plain AIFF; a four-letter type makes it
// the 22 bytes that AIFC needs. Passing no type and wrapping the result as AIFC is how the refusal
// test gets a file that lacks one.
std::vector<uint8_t> Comm(uint16_t Chans, uint32_t Frames, uint16_t Bits, const std::vector<uint8_t>& Rate = Rate44100,
                          const std::string& Compression = "") {
    AIFFBuilder B;
    B.U16(Chans).U32(Frames).U16(Bits).Raw(Rate).Text(Compression);
    return B.Bytes;
}

// Offset filler bytes of 0xEE stand between the two header fields and the samples. A loader that
// ignored the offset would return them as sound, and the value checks would fail.
std::vector<uint8_t> Ssnd(const std::vector<uint8_t>& Data, uint32_t Offset = 0) {
    AIFFBuilder B;
    B.U32(Offset).U32(0);
    B.Bytes.resize(B.Bytes.size() + Offset, 0xEE);
    B.Raw(Data);
    return B.Bytes;
}

// Goes through a real file because the loader takes a path. The loader's code is returned
// unchanged, 0 meaning success.
int32_t Load(const std::vector<uint8_t>& Bytes, TWAVSample& Sample) {
    TempFile F("aiff.aif");
    F.Write(Bytes);
    return LoadAIFFFile(F.Path16(), Sample);
}

// A file that cannot be opened gives an empty vector, not an error. FindChunk then returns null
// for it, which the sox test asserts on before it writes through the pointers.
std::vector<uint8_t> ReadFile(const std::string& Path) {
    std::ifstream F(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), {}};
}

// The data of the first chunk with this ID in a FORM image, to patch in place.
uint8_t* FindChunk(std::vector<uint8_t>& File, const char* ID, uint32_t& Size) {
    // Starts behind "FORM", the size and the type, and needs a whole 8-byte chunk header to go on.
    // Size is overwritten for each chunk passed, so it means something only when the result is not
    // null. The result points into File and is lost if File is resized.
    for (size_t Pos = 12; Pos + 8 <= File.size();) {
        Size = uint32_t(File[Pos + 4]) << 24 | File[Pos + 5] << 16 | File[Pos + 6] << 8 | File[Pos + 7];
        if (std::memcmp(&File[Pos], ID, 4) == 0)
            return &File[Pos + 8];
        // The pad byte is not part of Size, so an odd chunk needs one step more; without it the
        // walk would read the following headers one byte off.
        Pos += 8 + Size + (Size & 1);
    }
    return nullptr;
}

} // namespace

// Each fixture is converted by sox, patched in memory where the case asks for it, then loaded and
// compared frame by frame with the WAV it came from.
TEST(AIFFFiles, SoxFilesLoadAsTheirWAV) {
    VN_REQUIRE_TOOLS("sox");
    // Bits is the width of the fixture and sets the container size; PatchBits replaces the count
    // announced in COMM, with 0 leaving what sox wrote.
    struct Case { const char* WAV; int Bits; const char* Kind; int PatchBits; TWAVFormat Format; };
    // "sowt" is the sox AIFC with its data swapped; 12 and 20 bits are the 16- and 24-bit files
    // announcing fewer bits in the same containers.
    const Case Cases[] = {
        {"sox_u8_mono", 8, "aiff", 0, WF_32F},      {"sox_u8_mono", 8, "aifc", 0, WF_32F},
        {"sox_u8_mono", 8, "sowt", 0, WF_32F},      {"sox_s16_stereo", 16, "aiff", 0, WF_16I},
        {"sox_s16_stereo", 16, "aifc", 0, WF_16I},  {"sox_s16_stereo", 16, "sowt", 0, WF_16I},
        {"sox_s16_stereo", 16, "aiff", 12, WF_16I}, {"sox_s16_stereo", 16, "sowt", 12, WF_16I},
        {"sox_s24_stereo", 24, "aiff", 0, WF_32F},  {"sox_s24_stereo", 24, "aifc", 0, WF_32F},
        {"sox_s24_stereo", 24, "sowt", 0, WF_32F},  {"sox_s24_stereo", 24, "aiff", 20, WF_32F},
        {"sox_s24_stereo", 24, "sowt", 20, WF_32F}, {"sox_s32_mono", 32, "aiff", 0, WF_32F},
        {"sox_s32_mono", 32, "aifc", 0, WF_32F},    {"sox_s32_mono", 32, "sowt", 0, WF_32F},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.WAV) + " " + C.Kind + " " + std::to_string(C.PatchBits));
        const std::string WAVPath = std::string(VN_TEST_DATA) + "/" + C.WAV + ".wav";
        // sox picks the output format from the extension, so "aifc" and "sowt" cases start from
        // the same kind of file.
        TempFile Out(std::string("sox.") + (std::string(C.Kind) == "aiff" ? "aiff" : "aifc"));
        const std::string Command = "sox " + WAVPath + " " + Out.Path;
        ASSERT_EQ(std::system(Command.c_str()), 0);
        std::vector<uint8_t> File = ReadFile(Out.Path);
        uint32_t CommSize = 0, SsndSize = 0;
        uint8_t* CommData = FindChunk(File, "COMM", CommSize);
        uint8_t* SsndData = FindChunk(File, "SSND", SsndSize);
        ASSERT_TRUE(CommData && SsndData);
        if (std::string(C.Kind) == "sowt") {
            // The compression type sits behind the 18 fixed bytes of COMM, so the chunk must reach
            // byte 22 before it is overwritten. Replacing it in place keeps the chunk sizes right.
            ASSERT_GE(CommSize, 22u);
            std::memcpy(CommData + 18, "sowt", 4);
            // Rounds up to whole bytes: 24 bits give (24 + 7) / 8 = 3. For 8 bits the width is 1
            // and the reversal changes nothing.
            const int Width = (C.Bits + 7) / 8;
            // The first 8 bytes are the offset and block size, which stay big-endian even when the
            // samples are swapped. The bound keeps a partial sample at the end from being reversed
            // beyond the chunk.
            for (uint8_t* v = SsndData + 8; v + Width <= SsndData + SsndSize; v += Width)
                std::reverse(v, v + Width);
        }
        if (C.PatchBits) {
            // Bytes 6 and 7 of COMM, behind two bytes of channels and four of frames, hold the bit
            // count. The samples are not touched, so the loaded values must still equal those of
            // the WAV.
            CommData[6] = 0;
            CommData[7] = uint8_t(C.PatchBits);
        }
        TWAVSample WAV, AIFF;
        ASSERT_EQ(LoadWAVFile(WAV, AnsiToUnicode(WAVPath)), 0);
        ASSERT_EQ(Load(File, AIFF), 0);
        EXPECT_EQ(AIFF.FFormat, C.Format);
        // Channels and length are asserted, not just expected, because the loop below indexes both
        // samples by the WAV's bounds.
        ASSERT_EQ(AIFF.FNumChans, WAV.FNumChans);
        ASSERT_EQ(AIFF.Length, WAV.Length);
        EXPECT_EQ(AIFF.FSmpRate, WAV.FSmpRate);
        // Unsigned 8-bit WAV values read as v / 128; AIFF bytes as v / 127.
        const float Scale = C.Bits == 8 ? 127.0f / 128.0f : 1.0f;
        // For 8 bits, a value of 64 loads from AIFF as 64 / 127; times 127 / 128 that is the WAV's
        // 0.5. The other widths are compared with a scale of 1.
        for (int32_t i = 0; i < WAV.Length; ++i)
            for (int Ch = 0; Ch < WAV.FNumChans; ++Ch)
                ASSERT_NEAR(AIFF.GetSampleAt(i, Ch) * Scale, WAV.GetSampleAt(i, Ch), 1e-7f) << i;
    }
}

TEST(AIFFFiles, ReadsRateAndEightBitScale) {
    // Bytes not listed are zero. The second row has exponent 0x400D, one less than the first, and
    // so half the rate; the last has the sign bit set and exponent 0x4000, giving -1 * 2^1 = -2.
    const uint8_t Rates[][10] = {{0x40, 0x0E, 0xAC, 0x44}, {0x40, 0x0D, 0xAC, 0x44}, {0x3F, 0xFF, 0x80}, {0xC0, 0x00, 0x80}};
    EXPECT_EQ(ExtendedToDouble(Rates[0]), 44100.0);
    EXPECT_EQ(ExtendedToDouble(Rates[1]), 22050.0);
    EXPECT_EQ(ExtendedToDouble(Rates[2]), 1.0);
    EXPECT_EQ(ExtendedToDouble(Rates[3]), -2.0);

    AIFFBuilder B;
    // The offset of 3 puts the samples behind three filler bytes, so this also checks that the
    // offset is honoured.
    B.Chunk("COMM", Comm(1, 3, 8)).Chunk("SSND", Ssnd({0x81, 0x80, 0x7F}, 3));
    TWAVSample S;
    ASSERT_EQ(Load(B.Form("AIFF"), S), 0);
    EXPECT_EQ(S.FSmpRate, 44100);
    EXPECT_EQ(S.FNumChans, 1);
    // As signed bytes the data is -127, -128 and 127. Dividing by 127 makes the middle one
    // slightly less than -1, and the loader must not clamp it.
    EXPECT_FLOAT_EQ(S.GetSampleAt(0, 0), -1.0f);
    EXPECT_FLOAT_EQ(S.GetSampleAt(1, 0), -128.0f / 127.0f);
    EXPECT_FLOAT_EQ(S.GetSampleAt(2, 0), 1.0f);
}

namespace {

// Appends one marker and returns a copy of the whole buffer, so that Markers can end on such a
// call. The other callers ignore the result and go on using B.
std::vector<uint8_t> Marker(AIFFBuilder& B, uint16_t ID, uint32_t Position, const std::string& Name) {
    B.U16(ID).U32(Position).U8(uint32_t(Name.size())).Text(Name);
    // The count byte and the text together must have an even length. "start" takes 1 + 5 = 6 bytes
    // and needs no pad; a four-letter name takes 5 and gets one.
    if (Name.size() % 2 == 0)
        B.U8(0);
    return B.Bytes;
}

// Begin and End are marker IDs, not positions; the loop is found by looking them up in MARK. The
// zeros at the end are the release loop, left unused.
std::vector<uint8_t> Inst(uint16_t PlayMode, uint16_t Begin, uint16_t End) {
    AIFFBuilder B;
    B.U8(62).U8(uint8_t(-12)).U8(40).U8(80).U8(1).U8(100).U16(0).U16(PlayMode).U16(Begin).U16(End).U16(0).U16(0).U16(0);
    return B.Bytes;
}

std::vector<uint8_t> Markers() {
    AIFFBuilder B;
    // The count is written before the markers and has to match the Marker calls that follow.
    B.U16(3);
    Marker(B, 1, 100, "start");
    Marker(B, 2, 1500, "end");
    // Neither IDs nor positions need to be in sequence: ID 7 at 1000 comes after ID 2 at 1500.
    return Marker(B, 7, 1000, "verse");
}

} // namespace

TEST(AIFFFiles, MarkersInstrumentAndBeats) {
    const std::vector<uint8_t> Silence(2000 * 2, 0);
    AIFFBuilder Basc;
    // The 8 in the second field is what comes back as the number of beats.
    Basc.U32(1).U32(8).U16(60).U16(0).U16(4).U16(4).U16(1);
    AIFFBuilder B;
    // INST comes before MARK here, so its marker IDs refer to positions that appear later in the
    // file.
    B.Chunk("COMM", Comm(1, 2000, 16)).Chunk("NAME", {'L', 'o', 'o', 'p'}).Chunk("INST", Inst(1, 1, 2));
    B.Chunk("MARK", Markers()).Chunk("basc", Basc.Bytes).Chunk("SSND", Ssnd(Silence));
    TWAVSample S;
    ASSERT_EQ(Load(B.Form("AIFF"), S), 0);
    EXPECT_EQ(S.Title, u"Loop");
    EXPECT_EQ(S.MiddleNote, 62);
    EXPECT_EQ(S.FineTune, -12);
    EXPECT_EQ(S.LowNote, 40);
    EXPECT_EQ(S.HighNote, 80);
    EXPECT_EQ(S.LowVel, 1);
    EXPECT_EQ(S.HighVel, 100);
    EXPECT_TRUE(S.Looped);
    EXPECT_EQ(S.LoopRegion.SampleStart, 100);
    EXPECT_EQ(S.LoopRegion.SampleEnd, 1500);
    ASSERT_EQ(S.RegionCount(), 1); // the loop's own markers make no regions
    EXPECT_EQ(S.Regions[0].Name, "verse");
    EXPECT_EQ(S.Regions[0].SampleStart, 1000);
    // A marker has a position but no end, so its region stays open, shown by MaxInt.
    EXPECT_EQ(S.Regions[0].SampleEnd, MaxInt);

    AIFFBuilder Twice; // an identical pair: the markers go through the full region check
    // Markers 7 and 8 differ in ID alone. With the same name and position they count as identical,
    // so one region is left once the two loop markers are taken out.
    Twice.U16(4);
    Marker(Twice, 1, 100, "start");
    Marker(Twice, 7, 1000, "verse");
    Marker(Twice, 8, 1000, "verse");
    Marker(Twice, 2, 1500, "end");
    AIFFBuilder Pair;
    Pair.Chunk("COMM", Comm(1, 2000, 16)).Chunk("INST", Inst(1, 1, 2)).Chunk("MARK", Twice.Bytes).Chunk("SSND", Ssnd(Silence));
    TWAVSample Paired;
    ASSERT_EQ(Load(Pair.Form("AIFF"), Paired), 0);
    ASSERT_EQ(Paired.RegionCount(), 1);
    EXPECT_EQ(Paired.Regions[0].Name, "verse");
    // S still holds the first load, the one with the beats. The NoLoop load below reuses S, so
    // these checks have to stay above it.
    EXPECT_DOUBLE_EQ(S.GetNumBeats(), 8);
    EXPECT_TRUE(S.IsTempoSynced);
    EXPECT_FALSE(S.IsTempoGuessed);

    AIFFBuilder NoLoop; // play mode 0: not looped, and every marker is a region
    NoLoop.Chunk("COMM", Comm(1, 2000, 16)).Chunk("INST", Inst(0, 1, 2)).Chunk("MARK", Markers()).Chunk("SSND", Ssnd(Silence));
    // Loading into the used S also shows that the earlier loop and region list do not survive:
    // Looped turns false and one region becomes three.
    ASSERT_EQ(Load(NoLoop.Form("AIFF"), S), 0);
    EXPECT_FALSE(S.Looped);
    EXPECT_EQ(S.RegionCount(), 3);

    AIFFBuilder NoRegions = NoLoop;
    TWAVSample Plain;
    // Must be set before the load, which decides by it whether the markers become regions.
    Plain.LoadRegions = false;
    ASSERT_EQ(Load(NoRegions.Form("AIFF"), Plain), 0);
    EXPECT_EQ(Plain.RegionCount(), 0);
}

// The format's largest marker count, positions out of order and every position used twice:
// all load, sorted by position, markers at one position in the order of the file.
TEST(AIFFFiles, SixtyFiveThousandMarkersLoadInOrder) {
    // 7919 is prime and shares no factor with 30000, so each run of 30000 indices visits every
    // position once; 65535 markers therefore use each position at least twice. The largest
    // product, 65534 * 7919, still fits in 32 bits.
    constexpr uint32_t Count = 65535, Frames = 30000;
    AIFFBuilder Mark;
    Mark.U16(Count);
    for (uint32_t i = 0; i < Count; ++i) {
        // The name carries the file index, so the original order can be read back from the sorted
        // regions.
        const std::string Name = "m" + std::to_string(i);
        // Written out here because Marker copies the whole growing buffer on each call, too much
        // for 65535 markers. IDs run from 1 to 65535 and just fit in 16 bits.
        Mark.U16(i + 1).U32(i * 7919 % Frames).U8(uint32_t(Name.size())).Text(Name);
        if (Name.size() % 2 == 0)
            Mark.U8(0);
    }
    AIFFBuilder B;
    B.Chunk("COMM", Comm(1, Frames, 16)).Chunk("MARK", Mark.Bytes).Chunk("SSND", Ssnd(std::vector<uint8_t>(Frames * 2, 0)));
    TWAVSample S;
    ASSERT_EQ(Load(B.Form("AIFF"), S), 0);
    ASSERT_EQ(S.RegionCount(), int32_t(Count));
    int64_t Previous = -1;
    for (int32_t n = 0; n < S.RegionCount(); ++n) {
        const TWAVRegion& R = S.Regions[size_t(n)];
        const int64_t FileIndex = std::stoll(R.Name.substr(1));
        // Recomputing the position from the name proves that the sort kept each name with its own
        // position.
        ASSERT_EQ(R.SampleStart, FileIndex * 7919 % Frames) << n;
        if (n > 0) {
            const TWAVRegion& P = S.Regions[size_t(n - 1)];
            ASSERT_LE(P.SampleStart, R.SampleStart) << n;
            // Position 0, for example, belongs to indices 0, 30000 and 60000, which must come out
            // in that order. An unstable sort would fail here.
            if (P.SampleStart == R.SampleStart) {
                ASSERT_LT(Previous, FileIndex) << n;
            }
        }
        Previous = FileIndex;
    }
}

// Markers the region check removes (identical ones, ones past the end) or keeps, with ties at
// one position: the loaded regions are those the check leaves of the markers in file order.
TEST(AIFFFiles, MarkerRegionsAreWhatTheRegionCheckLeaves) {
    using TMarks = std::vector<std::pair<uint32_t, std::string>>;
    // The expected regions are not written out: CheckRegions produces them from the same marks, so
    // the loader is held to whatever that check does.
    const TMarks Cases[] = {
        {{500, "b"}, {100, "a"}, {500, "a"}, {300, "c"}},              // nothing removed, a tie
        {{500, "b"}, {100, "a"}, {500, "b"}, {300, "c"}, {500, "x"}},  // an identical pair
        {{900, "z"}, {5000, "late"}, {100, "a"}, {100, "b"}, {100, "a"}}, // past the end and a pair
        {{7, "same"}, {7, "same"}, {7, "same"}},
        {{5, "a1"}, {5, "b1"}, {5, "a1"}},                                // names differing first
        {{5, "t0"}, {5, "t1"}, {5, "t2"}, {5, "t3"}, {5, "t4"}, {5, "t5"}, // a tie too long to
         {5, "t6"}, {5, "t7"}, {5, "t8"}, {5, "t9"}, {5, "t1"}},            // compare pair by pair
    };
    for (const TMarks& Marks : Cases) {
        AIFFBuilder Mark;
        Mark.U16(uint16_t(Marks.size()));
        TWAVSample Want;
        Want.Default(true);
        // Must equal the frame count given to Comm below, since markers past the end are judged by
        // the length.
        Want.Length = 1000;
        for (size_t i = 0; i < Marks.size(); ++i) {
            Marker(Mark, uint16_t(i + 1), Marks[i].first, Marks[i].second);
            TWAVRegion& R = Want.Regions.emplace_back();
            R.Name = Marks[i].second;
            R.SampleStart = int32_t(Marks[i].first);
        }
        // Runs once the regions are in file order, because that order decides how ties come out.
        Want.CheckRegions(false, true, RM_All);
        AIFFBuilder B;
        B.Chunk("COMM", Comm(1, 1000, 16)).Chunk("MARK", Mark.Bytes).Chunk("SSND", Ssnd(std::vector<uint8_t>(2000, 0)));
        TWAVSample S;
        ASSERT_EQ(Load(B.Form("AIFF"), S), 0);
        // Equal counts are asserted first, as the loop uses the count of S to index Want.
        ASSERT_EQ(S.RegionCount(), Want.RegionCount()) << Marks[0].second;
        for (int32_t n = 0; n < S.RegionCount(); ++n) {
            EXPECT_EQ(S.Regions[size_t(n)].Name, Want.Regions[size_t(n)].Name) << n;
            EXPECT_EQ(S.Regions[size_t(n)].SampleStart, Want.Regions[size_t(n)].SampleStart) << n;
        }
    }
}

TEST(AIFFFiles, TransientsOnlyWhenAsked) {
    AIFFBuilder Trns;
    // The records start behind 74 bytes and a 16-bit count. Each takes 24 bytes with its position
    // in the second 32-bit field, hence the padding to Start + 24.
    Trns.Bytes.resize(74, 0);
    Trns.U16(2);
    for (uint32_t Position : {300u, 600u}) {
        const size_t Start = Trns.Bytes.size();
        Trns.U32(0).U32(Position);
        Trns.Bytes.resize(Start + 24, 0);
    }
    AIFFBuilder B;
    B.Chunk("COMM", Comm(1, 1000, 16)).Chunk("trns", Trns.Bytes).Chunk("SSND", Ssnd(std::vector<uint8_t>(2000)));
    TWAVSample Off;
    ASSERT_EQ(Load(B.Form("AIFF"), Off), 0);
    // The capability tells that the file has such markers even when they were not asked for and
    // gave no regions.
    EXPECT_TRUE(Off.Capabilities & WC_ACIDMarkers);
    EXPECT_EQ(Off.RegionCount(), 0);
    TWAVSample On;
    On.LoadACIDMarkers = true;
    ASSERT_EQ(Load(B.Form("AIFF"), On), 0);
    ASSERT_EQ(On.RegionCount(), 2);
    EXPECT_EQ(On.Regions[0].SampleStart, 300);
    EXPECT_EQ(On.Regions[1].SampleStart, 600);
    EXPECT_EQ(On.Regions[1].Name, "");
}

TEST(AIFFFiles, ShortDataLoadsWhatIsThere) {
    AIFFBuilder B; // announces 100 frames, the SSND chunk claims more than the file holds
    B.Chunk("COMM", Comm(2, 100, 16));
    // Written by hand because Chunk would store the true size. 408 is 8 + 100 frames of 4 bytes,
    // yet 10 bytes of samples follow: two whole frames and half of one, which is dropped.
    B.Text("SSND").U32(408).U32(0).U32(0).U32(0x01000200).U32(0x03000400).U16(0x0500);
    TWAVSample S;
    ASSERT_EQ(Load(B.Form("AIFF"), S), 0);
    EXPECT_EQ(S.Length, 2);
    // Index 3 is the right channel of the second frame, the last complete value pair.
    EXPECT_EQ(S.Frames16I()[3], 0x0400);
}

TEST(AIFFFiles, RefusesBrokenFiles) {
    const std::vector<uint8_t> Data(8, 0);
    // Varies just the COMM body and the form type around the same sound data, so a refusal comes
    // from what the case changed.
    auto With = [&](const std::vector<uint8_t>& CommBody, const std::string& Form = "AIFF") {
        AIFFBuilder B;
        B.Chunk("COMM", CommBody).Chunk("SSND", Ssnd(Data));
        return B.Form(Form);
    };
    AIFFBuilder NoComm;
    NoComm.Chunk("SSND", Ssnd(Data));
    AIFFBuilder MarkPastEnd;
    // The body announces 5 markers but ends after the ID and position of the first. It follows
    // valid COMM and SSND chunks, so sound that was already found must not save the file.
    MarkPastEnd.Chunk("COMM", Comm(1, 4, 16)).Chunk("SSND", Ssnd(Data)).Chunk("MARK", {0, 5, 0, 1, 0, 0, 0, 0});
    AIFFBuilder NoSound;
    NoSound.Chunk("COMM", Comm(1, 4, 16));
    std::vector<uint8_t> Wave = With(Comm(1, 4, 16));
    // Bytes 8 to 11 hold the form type; the rest remains a valid AIFF.
    std::memcpy(&Wave[8], "WAVE", 4);
    // An exponent of all ones means infinity, or NaN when more mantissa bits are set. Tiny has
    // exponent 0x3FFD, so it is 2^-2 = 0.25: positive, but 0 as a whole number.
    const std::vector<uint8_t> Zero(10, 0), Inf = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> NaN = {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}, Tiny = {0x3F, 0xFD, 0x80, 0, 0, 0, 0, 0, 0, 0};
    struct Case { const char* What; std::vector<uint8_t> Bytes; int32_t Want; };
    // The codes separate a broken or foreign container, a format that cannot be converted and a
    // file without sound. A missing SSND counts as the last of these, like a frame count of 0.
    const Case Cases[] = {
        {"other form", Wave, AIFF_NotAIFF},
        {"form only", AIFFBuilder().Form("AIFF"), AIFF_NotAIFF},
        {"too short", {'F', 'O', 'R', 'M', 0, 0}, AIFF_NotAIFF},
        {"no COMM", NoComm.Form("AIFF"), AIFF_NotAIFF},
        {"marker past the end", MarkPastEnd.Form("AIFF"), AIFF_NotAIFF},
        {"compressed", With(Comm(1, 4, 16, Rate44100, "ima4"), "AIFC"), AIFF_CannotConvert},
        {"AIFC without a type", With(Comm(1, 4, 16), "AIFC"), AIFF_CannotConvert},
        {"0 bits", With(Comm(1, 4, 0)), AIFF_CannotConvert},
        {"33 bits", With(Comm(1, 4, 33)), AIFF_CannotConvert},
        {"3 channels", With(Comm(3, 1, 16)), AIFF_CannotConvert},
        {"no channels", With(Comm(0, 4, 16)), AIFF_CannotConvert},
        {"rate 0", With(Comm(1, 4, 16, Zero)), AIFF_CannotConvert},
        {"rate NaN", With(Comm(1, 4, 16, NaN)), AIFF_CannotConvert},
        {"rate infinite", With(Comm(1, 4, 16, Inf)), AIFF_CannotConvert},
        {"rate rounds to 0", With(Comm(1, 4, 16, Tiny)), AIFF_CannotConvert},
        {"no frames", With(Comm(1, 0, 16)), AIFF_NoFrames},
        {"no SSND", NoSound.Form("AIFF"), AIFF_NoFrames},
    };
    for (const Case& C : Cases) {
        TWAVSample S;
        EXPECT_EQ(Load(C.Bytes, S), C.Want) << C.What;
    }
}
