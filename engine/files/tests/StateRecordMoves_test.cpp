// The byte moves that bring records of older files to the current layouts, as hex in, hex out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/StateRecordMoves.h"
#include "engine/files/tests/StateRig.h"

namespace {

std::vector<uint8_t> RecordMovesHex(const std::string& Text)
{
    std::vector<uint8_t> B;
    for (size_t I = 0; I < Text.size();) {
        if (Text[I] == ' ') {
            ++I;
            continue;
        }
        B.push_back(uint8_t(std::stoi(Text.substr(I, 2), nullptr, 16)));
        I += 2;
    }
    return B;
}

// Strips the indent and the line end that DumpRecords adds, so one record compares directly with
// Out. With several records the inner line breaks would remain.
std::string RecordMovesDump(const TRecChannel& Chan)
{
    std::string S = DumpRecords(Chan);
    S.erase(0, S.find_first_not_of(' '));
    while (!S.empty() && (S.back() == '\n' || S.back() == ' '))
        S.pop_back();
    return S;
}

// Version packs the three parts as major * 1000000 + minor * 1000 + release, so 6004999 is the
// last value before 6.5.0. OldSize is the byte size of one playlist item in In.
struct TRecordMoveCase {
    const char* Name;
    int32_t Version;
    int32_t OldSize; // 0: notes
    const char* In;
    const char* Out;
};

// Colour example: 0x93 becomes 0x9C, as the low digit 3 turns into 12 and the high digit 9 stays.
// Track example: 5 + 100 = 105, hex 69. An item of 20 bytes has no clip bounds and gets 000080bf
// twice, the float -1. Of the high ids before 6.4.0, 0x50000000 becomes 0x60000000, while
// 0x70000000 becomes -1 and its track is then raised like that of a channel clip.
const TRecordMoveCase RecordMoveCases[] = {
    // The old note number moves to the word at 12, the pitch offset to 16.
    {"note 20 bytes", 8000999, 0, "60000000 00400100 30000000 3c784002 40648080",
     "60000000 00400100 30000000 3c000000 78004002 40648080"},
    {"note before 6.5.0: release 64", 6004999, 0, "60000000 00400100 30000000 3c781002 40648080",
     "60000000 00400100 30000000 3c000000 78004002 40648080"},
    {"note before 5.3.0: colour times 4", 5002999, 0, "00000000 00400100 30000000 3c784093 40648080",
     "00000000 00400100 30000000 3c000000 7800409c 40648080"},
    {"note before 3.1.6: pitch offset 120", 3001005, 0, "00000000 00400100 30000000 3c104000 40648080",
     "00000000 00400100 30000000 3c000000 78004000 40648080"},
    {"note of 3.0.0: every fix at once", 3000000, 0, "10000000 00400100 30000000 3c10279b 40648081",
     "10000000 00400100 30000000 3c000000 7800409c 40648081"},
    {"partial last record dropped", 8000999, 0, "60000000 00400100 30000000 3c784002 40648080 0102",
     "60000000 00400100 30000000 3c000000 78004002 40648080"},
    // Bytes 12 and 14 make the track word; the clip bounds ride in the old tail.
    {"item 28 bytes", 10008000, 28, "00000000 00000060 80010000 05110200 aabbccdd ffffffff 10000000",
     "00000000 00000060 80010000 05020000 11000000 aabbccdd ffffffff 10000000"},
    {"item 20 bytes keeps default bounds", 10008000, 20, "00000000 00000060 80010000 05110200 aabbccdd",
     "00000000 00000060 80010000 05020000 11000000 aabbccdd 000080bf 000080bf"},
    {"item before 10.8.0: channel clip track + 100", 10007999, 28,
     "00000000 02000000 80010000 05110000 aabbccdd ffffffff 10000000",
     "00000000 02000000 80010000 69000000 11000000 aabbccdd ffffffff 10000000"},
    {"item before 6.4.0: pattern id", 6003999, 28, "00000000 00000050 80010000 05110200 aabbccdd ffffffff 10000000",
     "00000000 00000060 80010000 05020000 11000000 aabbccdd ffffffff 10000000"},
    {"item before 6.4.0: other high id dropped", 6003999, 28,
     "00000000 00000070 80010000 05110000 aabbccdd ffffffff 10000000",
     "00000000 ffffffff 80010000 69000000 11000000 aabbccdd ffffffff 10000000"},
    {"item deselected", 10008000, 28, "00000000 00000060 80010000 05110280 aabbccdd ffffffff 10000000",
     "00000000 00000060 80010000 05020000 11000000 aabbccdd ffffffff 10000000"},
};

} // namespace

TEST(StateRecordMoves, OldRecordsBecomeCurrentOnes)
{
    for (const TRecordMoveCase& Case : RecordMoveCases) {
        SCOPED_TRACE(Case.Name);
        const std::vector<uint8_t> In = RecordMovesHex(Case.In);
        // Notes get all their version fixes inside ReadOldNoteRecords, so one call does it.
        if (Case.OldSize == 0) {
            TNoteRecChannel Notes;
            ReadOldNoteRecords(In.data(), int64_t(In.size()), Case.Version, Notes);
            EXPECT_EQ(RecordMovesDump(Notes), Case.Out);
        } else {
            TPLRecChannel Items;
            ReadOldPLRecords(In.data(), int64_t(In.size()), Case.OldSize, Items);
            // Items take two steps: the read widens them to the current layout, and the fixes for
            // ids and tracks then work on that layout.
            FixOldPLItems(Items, Case.Version);
            EXPECT_EQ(RecordMovesDump(Items), Case.Out);
        }
    }
}

TEST(StateRecordMoves, ShortPayloadsReadAsZeros)
{
    // Twelve bytes of a 20-byte link; the last two words must come back as zeros.
    const std::vector<uint8_t> Link = RecordMovesHex("03020100 00000000 05000200");
    TRemoteControl Decoded;
    DecodeRemoteControl(Link.data(), int64_t(Link.size()), Decoded);
    const auto Saved = Decoded.SavedData();
    EXPECT_EQ(std::vector<uint8_t>(Saved.begin(), Saved.end()),
              RecordMovesHex("03020100 00000000 05000200 00000000 00000000"));

    TPLTrackInfo Track;
    // Decoding starts from the defaults, so a field beyond the end of a short record can be told
    // from one that was read.
    Track.Reset(9);
    int32_t Color = 0;
    // The values differ from what Reset leaves, so the short and the full decode give different
    // results below.
    const auto Full = EncodePLTrackInfo(9, [] {
        TPLTrackInfo T;
        T.Color = 0x112233;
        T.IconIndex = 5;
        T.HeightScale = 2.0f;
        T.ForcedHeight = 40;
        T.ClipLock = true;
        T.LiveLoopMode = 3;
        T.LinkToAbove = true;
        return T;
    }());
    // 21 bytes end right after the forced height (17 + 4), so ClipLock at offset 21 is the first
    // field left out. The colour comes back through its own argument.
    DecodePLTrackInfo(Full.data(), 21, Track, Color);
    EXPECT_EQ(Color, 0x112233);
    EXPECT_EQ(Track.IconIndex, 5);
    EXPECT_EQ(Track.HeightScale, 2.0f);
    EXPECT_EQ(Track.ForcedHeight, 40);
    EXPECT_FALSE(Track.ClipLock);
    EXPECT_EQ(Track.LiveLoopMode, 0);
    // The same Track is decoded again at full size, which now fills in the fields the short record
    // left alone.
    DecodePLTrackInfo(Full.data(), PLTrackInfoSize, Track, Color);
    EXPECT_TRUE(Track.ClipLock && Track.LinkToAbove);
    EXPECT_EQ(Track.LiveLoopMode, 3);
    // Two bytes are enough for track 9: the number is little-endian and its missing upper bytes
    // count as zero.
    EXPECT_EQ(PLTrackInfoNumber(Full.data(), 2), 9);
}
