/*
 * Checks reading, applying and saving of slice grids, the files that hold slice positions, names
 * and tempo beside an audio file. Hand-built bytes go through ReadSliceGrid alone or through
 * ApplySliceGrid, which also turns them into regions of a sample; the last tests save a real file
 * and read it back. Positions are stored last first and masked, and the highest one marks the end
 * rather than a slice. A refused grid must leave both the caller's positions and the sample as
 * they were.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "Units/audio/ReadSampleTempo.h"
#include "Units/audio/SliceGrid.h"
#include "Units/audio/WAV.h"
#include "platform/vcl/Classes.h"
#include "platform/win/FileWrite.h"
#include "platform/win/CodePage.h"

namespace {

// Lowest byte first, whatever the byte order of the machine: 51 becomes 33 00 00 00 in hex.
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s += char(v >> (8 * i));
}

// A grid laid out byte by byte as stored, independent of the writer: Stored holds the
// position values as they appear in the file (last position first, already scrambled).
struct TRawGrid {
    // The length leaves out its own 4 bytes: 11 of text, 16 for four integers, 8 for the tempo and
    // 16 for four more integers make 51.
    uint32_t HeaderLength = 51, Key = 7, Last = 0;
    double Tempo = 128;
    std::vector<uint32_t> Stored;
    int64_t NameCount = -1; // -1: one per stored name
    std::vector<std::string> Names; // bytes after each length, zero included by the caller
    std::string Tail;

    std::string Bytes() const
    {
        std::string s;
        Put32(s, HeaderLength);
        s += "Drappo Grid";
        Put32(s, 3), Put32(s, 1), Put32(s, 0), Put32(s, 44100);
        uint64_t t;
        // The tempo is stored as the bit pattern of the double, low half first.
        std::memcpy(&t, &Tempo, 8);
        Put32(s, uint32_t(t)), Put32(s, uint32_t(t >> 32));
        Put32(s, 2), Put32(s, 4), Put32(s, Key), Put32(s, Last);
        s += "Positions";
        Put32(s, uint32_t(Stored.size()));
        for (uint32_t v : Stored)
            Put32(s, v);
        s += "Names";
        // Any other negative count is written as its 32-bit pattern, so -5 reaches the reader as a
        // negative count.
        Put32(s, uint32_t(NameCount == -1 ? int64_t(Names.size()) : NameCount));
        for (const std::string& n : Names) {
            Put32(s, uint32_t(n.size()));
            s += n;
        }
        return s + Tail;
    }
};

TRawGrid FiveSlices()
{
    TRawGrid g;
    // The mask is 7 * 7 = 49, so 4000 is stored as 4000 ^ 49 = 3985.
    const uint32_t M = g.Key * g.Key;
    for (uint32_t p : {4000u, 3000u, 2000u, 1000u, 0u}) // stored last first
        g.Stored.push_back(p ^ M);
    // Names run in ascending order of position, unlike the positions; the fifth belongs to the end
    // marker. The explicit lengths keep the closing zero byte, which a plain literal would lose.
    g.Names = {std::string("kick\0", 5), std::string("snare\0", 6), std::string("\0", 1),
               std::string("hat\0", 4), std::string("\0", 1)};
    return g;
}

bool Read(const std::string& Bytes, TdqPositions& Positions)
{
    TReadMemoryStream Stream(Bytes.data(), int64_t(Bytes.size()));
    TdqGridHeader Header;
    return ReadSliceGrid(Stream, Header, Positions);
}

void Apply(TWAVSample& S, const std::string& Bytes, double x)
{
    TReadMemoryStream Stream(Bytes.data(), int64_t(Bytes.size()));
    ApplySliceGrid(S, Stream, x);
}

} // namespace

TEST(SliceGrid, AppliesSlicesInWriterOrderWithNamesNotesAndTempo)
{
    TWAVSample S(2, WF_16I, 8000, true);
    // The factor 2.0 scales positions to the sample's frames, so 1000 becomes 2000. Five positions
    // give four regions.
    Apply(S, FiveSlices().Bytes(), 2.0);
    ASSERT_EQ(S.RegionCount(), 4);
    const int32_t Starts[] = {0, 2000, 4000, 6000};
    const char* Names[] = {"kick", "snare", "", "hat"};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(S.Regions[i].SampleStart, Starts[i]);
        EXPECT_EQ(S.Regions[i].SampleEnd, MaxInt);
        EXPECT_EQ(S.Regions[i].Purpose, RP_Beat);
        EXPECT_EQ(S.Regions[i].Name, Names[i]);
        EXPECT_EQ(S.Regions[i].Info(), "DQG slice #" + std::to_string(i + 1));
    }
    EXPECT_EQ(S.GetRegionName(2), "Marker #3");
    EXPECT_EQ(S.Tempo, 128);
    EXPECT_TRUE(S.IsTempoSynced);
    EXPECT_TRUE(S.Capabilities & WC_Regions);

    ReadSampleTempo = false;
    TWAVSample Unsynced(2, WF_16I, 8000, true);
    Apply(Unsynced, FiveSlices().Bytes(), 1.0);
    // Set back by hand, since the global outlives this test.
    ReadSampleTempo = true;
    EXPECT_FALSE(Unsynced.IsTempoSynced);
}

TEST(SliceGrid, MaskIsTheKeySquaredIn32Bits)
{
    // The square wraps at 32 bits: 65536 squared leaves 0, so positions are stored plain, and
    // 0x12345 squared leaves 1264971929. A mask of zero is accepted, though a key of zero is
    // refused.
    for (uint32_t Key : {1u, 65536u, 0x12345u}) {
        TRawGrid g;
        g.Key = Key;
        g.Stored = {0x00ABCDEFu ^ (Key * Key), 0x00000010u ^ (Key * Key)};
        TdqPositions P;
        ASSERT_TRUE(Read(g.Bytes(), P)) << Key;
        ASSERT_EQ(P.size(), 2u);
        EXPECT_EQ(P[0].Pos, 0x10) << Key;
        EXPECT_EQ(P[1].Pos, 0xABCDEF) << Key;
        EXPECT_EQ(P[0].Name, ""); // no names stored
    }
}

TEST(SliceGrid, OnlyEndMarkerOrLoadRegionsOffChangeLittle)
{
    TRawGrid g;
    // A single position is the end marker alone, so there is nothing to slice and not even the
    // capability flag is set.
    g.Stored = {1000u ^ 49u};
    TWAVSample S(1, WF_16I, 1000, true);
    Apply(S, g.Bytes(), 1.0);
    EXPECT_EQ(S.Capabilities, 0);
    EXPECT_EQ(S.RegionCount(), 0);

    // With loading off, a good grid still sets the capability flag, but neither regions nor tempo.
    S.LoadRegions = false;
    Apply(S, FiveSlices().Bytes(), 1.0);
    EXPECT_EQ(S.Capabilities, WC_Regions);
    EXPECT_EQ(S.RegionCount(), 0);
    EXPECT_EQ(S.Tempo, 0);
    EXPECT_FALSE(S.IsTempoSynced);
}

TEST(SliceGrid, NamesBeyondPositionsAreDroppedAndTailIsIgnored)
{
    TRawGrid g = FiveSlices();
    g.Names.push_back(std::string("extra\0", 6));
    g.Names.push_back(std::string("no zero")); // surplus and unterminated
    g.Tail = "Wav Path" + std::string("\x05\0\0\0C:\\a.", 9);
    TdqPositions P;
    ASSERT_TRUE(Read(g.Bytes(), P));
    ASSERT_EQ(P.size(), 5u);
    EXPECT_EQ(P[3].Name, "hat");

    TRawGrid Short = FiveSlices();
    Short.Names = {std::string("ab")}; // no zero byte: the name ends with its bytes
    // The bytes added after the name show that reading stops at the stored length. P still holds
    // the previous grid, so the empty second name also shows that old entries are replaced.
    ASSERT_TRUE(Read(Short.Bytes() + "zzzz", P));
    EXPECT_EQ(P[0].Name, "ab");
    EXPECT_EQ(P[1].Name, "");
}

TEST(SliceGrid, RefusedFilesLeavePositionsUntouched)
{
    struct TCase {
        const char* What;
        std::string Bytes;
    };
    std::vector<TCase> Cases;
    // Each case starts from a fresh good grid and changes one thing, so a refusal can be traced to
    // that change.
    auto Add = [&](const char* What, auto Change) {
        TRawGrid g = FiveSlices();
        Change(g);
        Cases.push_back({What, g.Bytes()});
    };
    Add("zero key", [](TRawGrid& g) { g.Key = 0; });
    Add("last header field set", [](TRawGrid& g) { g.Last = 1; });
    Add("header length", [](TRawGrid& g) { g.HeaderLength = 47; });
    Add("name count negative", [](TRawGrid& g) { g.NameCount = -5; g.Names.clear(); });
    Add("name count beyond file", [](TRawGrid& g) { g.NameCount = 1000; });
    const std::string Good = FiveSlices().Bytes();
    std::string Magic = Good;
    Magic[6] = 'x';
    Cases.push_back({"header text", Magic});
    std::string Count = Good;
    // The position count is at byte 64: 4 for the length, 51 of header and 9 of text. These bytes
    // make it 0x7FFFFFFF; setting the top one to FF below makes it -1.
    Count[64] = '\xFF', Count[65] = '\xFF', Count[66] = '\xFF', Count[67] = '\x7F';
    Cases.push_back({"position count beyond file", Count});
    Count[67] = '\xFF';
    Cases.push_back({"position count negative", Count});
    std::string NameLength = Good; // the last name's length field, 5 bytes from the end
    // The last name is a single zero byte with its 4-byte length before it. The new length has no
    // zero byte in it, which matters because this overload of replace reads a C string.
    NameLength.replace(NameLength.size() - 5, 4, "\xF0\xFF\xFF\x0F");
    Cases.push_back({"name length beyond file", NameLength});
    // The cuts fall in the length, the header, the section text, the first position, right after
    // the positions, in the name count and on the last byte.
    for (size_t Cut : {0ul, 3ul, 30ul, 60ul, 70ul, 88ul, 95ul, Good.size() - 1})
        Cases.push_back({"cut short", Good.substr(0, Cut)});

    for (const TCase& c : Cases) {
        TdqPositions P = {{42, "kept"}};
        EXPECT_FALSE(Read(c.Bytes, P)) << c.What << " " << c.Bytes.size();
        ASSERT_EQ(P.size(), 1u) << c.What;
        EXPECT_EQ(P[0].Name, "kept");
        TWAVSample S(1, WF_16I, 100, true);
        Apply(S, c.Bytes, 1.0);
        EXPECT_EQ(S.Capabilities, 0) << c.What;
        EXPECT_EQ(S.RegionCount(), 0) << c.What;
    }
}

// The file size limit stands in for a full disk: the write fails part way.
TEST(SliceGrid, SaveThatCannotBeWrittenKeepsTheOldGridAndSaysSo)
{
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::string Dir = ::testing::TempDir() + "gridfull" + std::to_string(getpid());
    std::filesystem::create_directories(Dir);
    const std::u16string Audio = Utf8ToUtf16(Dir + "/loop.wav");
    const std::string GridPath = Utf16ToUtf8(SliceGridFileName(Audio));
    const std::string Old(300, 'g');
    ASSERT_TRUE(SaveFileThroughTemp(GridPath, Old.data(), Old.size()));

    TWAVSample S(1, WF_16I, 44100, true);
    S.FOrigSmpRate = 44100;
    S.Regions.resize(20);
    // Twenty positions take 80 bytes on top of 68 for the header, section text and count, so the
    // file is sure to exceed the 100-byte limit.
    for (int i = 0; i < 20; i++) {
        InitWAVRegion(S.Regions[i]);
        S.Regions[i].SampleStart = i * 2000;
        S.Regions[i].Name = "slice " + std::to_string(i);
    }
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the save can report.
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Kept;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Kept), 0);
    rlimit Small = Kept;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
    // again.
    Small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    const bool Saved = SaveSliceGridFile(S, Audio);
    // The limit and the handler are put back before any check, as the limit would also apply to
    // other files this process writes.
    setrlimit(RLIMIT_FSIZE, &Kept);
    std::signal(SIGXFSZ, OldHandler);
    EXPECT_FALSE(Saved);
    TFileStream F(SliceGridFileName(Audio), fmOpenRead);
    std::string Now(size_t(F.GetSize()), '\0');
    F.ReadBuffer(Now.data(), int32_t(Now.size()));
    EXPECT_EQ(Now, Old);
    // A single entry means that the failed save left no temporary file beside the old grid.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1);

    EXPECT_TRUE(SaveSliceGridFile(S, Audio));
    std::filesystem::remove_all(Dir);
}

TEST(SliceGrid, FileRoundTripThroughAResampledSample)
{
    const std::string Dir = ::testing::TempDir() + "grid" + std::to_string(getpid());
    std::filesystem::create_directories(Dir);
    const std::u16string Audio = Utf8ToUtf16(Dir + "/loop.wav");

    TWAVSample S(2, WF_16I, 88200, true);
    // Positions are stored in frames of the original rate, half the sample's own here: 60000
    // becomes 30000, and the end marker is 88200 / 2 = 44100.
    S.FOrigSmpRate = 22050; // loaded from a 22050 Hz file
    S.Tempo = 120.4;
    S.Regions.resize(3);
    const int32_t Starts[] = {0, 30001, 60000};
    for (int i = 0; i < 3; i++) {
        InitWAVRegion(S.Regions[i]);
        S.Regions[i].SampleStart = Starts[i];
    }
    S.Regions[1].Name = "snare";
    ASSERT_TRUE(SaveSliceGridFile(S, Audio));

    TFileStream F(SliceGridFileName(Audio), fmOpenRead);
    TdqGridHeader Header;
    TdqPositions P;
    ASSERT_TRUE(ReadSliceGrid(F, Header, P));
    ASSERT_EQ(P.size(), 4u);
    EXPECT_EQ(P[1].Pos, 15000); // round(30001 / 2), ties to even
    EXPECT_EQ(P[2].Pos, 30000);
    EXPECT_EQ(P[3].Pos, 44100); // end marker
    EXPECT_EQ(P[1].Name, "snare");

    TWAVSample Loaded(2, WF_16I, 88200, true);
    Loaded.FOrigSmpRate = 22050;
    ApplySliceGridFile(Loaded, Audio, true);
    ASSERT_EQ(Loaded.RegionCount(), 3);
    // 15000 * 2 gives 30000, not the 30001 that was saved: halving loses the odd frame.
    EXPECT_EQ(Loaded.Regions[1].SampleStart, 30000);
    EXPECT_EQ(Loaded.Regions[2].SampleStart, 60000);
    EXPECT_EQ(Loaded.Tempo, 120); // stored whole

    // A sample with regions is left alone; so is one whose original rate is unknown.
    ApplySliceGridFile(Loaded, Audio, true);
    EXPECT_EQ(Loaded.RegionCount(), 3);
    TWAVSample NoRate(2, WF_16I, 100, true);
    NoRate.FOrigSmpRate = 0;
    ApplySliceGridFile(NoRate, Audio, true);
    EXPECT_EQ(NoRate.RegionCount(), 0);
    std::filesystem::remove_all(Dir);
}
