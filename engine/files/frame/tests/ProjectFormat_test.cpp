#include "engine/files/frame/ProjectFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "engine/files/tests/ByteTesting.h"
#include "platform/vcl/Classes.h"

namespace {

std::vector<uint8_t> Hex(std::initializer_list<int> Values) { return {Values.begin(), Values.end()}; }

// A header chunk of the given length (its body zero past the format word) and a data chunk.
std::vector<uint8_t> Frame(uint32_t HeaderLength, uint32_t DataLength, const std::vector<uint8_t>& Events)
{
    std::vector<uint8_t> S = {'V', 'N', 'h', 'd', uint8_t(HeaderLength), uint8_t(HeaderLength >> 8), 0, 0};
    S.resize(8 + HeaderLength);
    S[8] = sfPlugin;
    const uint8_t Data[8] = {'V', 'N', 'd', 't', uint8_t(DataLength), uint8_t(DataLength >> 8), 0, 0};
    S.insert(S.end(), Data, Data + 8);
    S.insert(S.end(), Events.begin(), Events.end());
    return S;
}

struct TWalk {
    std::vector<int32_t> IDs;
    std::vector<int64_t> Values;
    std::vector<std::u16string> Texts;
    TFrameItem Last;
    bool Unicode;
};

TWalk Walk(const std::vector<uint8_t>& Stream)
{
    TReadMemoryStream S(Stream.data(), int64_t(Stream.size()));
    TStreamFrameReader R(S);
    EXPECT_TRUE(R.ReadHeaderChunk());
    EXPECT_TRUE(R.EnterDataChunk());
    TWalk W;
    while ((W.Last = R.Next()) == TFrameItem::Event) {
        W.IDs.push_back(R.ItemID);
        if (R.ItemID >= 192)
            W.Texts.push_back(R.ReadString());
        else
            W.Values.push_back(R.ItemData);
    }
    W.Unicode = R.Unicode;
    return W;
}

} // namespace

TEST(StreamFrame, HeaderBytesOfEveryFormat)
{
    for (TStreamFormat Format : {sfProject, sfNoteEvents, sfCtrlEvents, sfChannel, sfPlugin, sfFXTrack}) {
        TMemoryStream S;
        TStreamFrameWriter W(S, Format, 0x12345, 96);
        W.Finish();
        const std::vector<uint8_t> Want = {'V', 'N', 'h', 'd', 6, 0, 0, 0, uint8_t(Format), 0, 0x45, 0x23, 96, 0,
                                           'V', 'N', 'd', 't', 0, 0, 0, 0};
        EXPECT_EQ(StreamBytes(S), Want) << "format " << Format;
    }
}

TEST(StreamFrame, FinishPatchesTheDataLengthAndStopsBehindIt)
{
    TMemoryStream S;
    const uint8_t Lead[3] = {1, 2, 3}; // a stream need not start at 0
    S.WriteBuffer(Lead, 3);
    TStreamFrameWriter W(S, sfChannel, 2, 48);
    W.WriteVersion(u"12.0.0");
    W.StoreInt(128, -1);
    W.StoreString(ID_Name, u"Kick");
    W.Finish();
    const int64_t EventBytes = 1 + 1 + 7 + 5 + 1 + 1 + 10;
    EXPECT_EQ(W.DataChunkPos, 3 + 14);
    EXPECT_EQ(S.GetPosition(), W.DataChunkPos + 8);
    EXPECT_EQ(S.GetSize(), W.DataChunkPos + 8 + EventBytes);
    const std::vector<uint8_t> B = StreamBytes(S);
    EXPECT_EQ(std::vector<uint8_t>(B.begin() + W.DataChunkPos, B.begin() + W.DataChunkPos + 8),
              Hex({'V', 'N', 'd', 't', int(EventBytes), 0, 0, 0}));
    // The version is 8-bit, the name after it UTF-16.
    EXPECT_EQ(std::vector<uint8_t>(B.begin() + W.DataChunkPos + 8, B.begin() + W.DataChunkPos + 17),
              Hex({ID_Version, 7, '1', '2', '.', '0', '.', '0', 0}));
    EXPECT_EQ(std::vector<uint8_t>(B.end() - 12, B.end()), Hex({ID_Name, 10, 'K', 0, 'i', 0, 'c', 0, 'k', 0, 0, 0}));
}

TEST(StreamFrame, WrittenStreamReadsBack)
{
    TMemoryStream S;
    TStreamFrameWriter W(S, sfFXTrack, 7, 960);
    W.WriteVersion(u"12.0.0");
    W.StoreWord(95, 65535);
    W.StoreString(ID_Name, u"Звук");
    W.Finish();
    S.SetPosition(0);
    TStreamFrameReader R(S);
    ASSERT_TRUE(R.ReadHeaderChunk());
    EXPECT_EQ(R.Format, sfFXTrack);
    EXPECT_EQ(R.ChanCount, 7);
    EXPECT_EQ(R.PPQ, 960);
    ASSERT_TRUE(R.EnterDataChunk());
    EXPECT_EQ(R.FPos, 22);
    EXPECT_EQ(R.GoalPos, S.GetSize());
    ASSERT_EQ(R.Next(), TFrameItem::Event);
    EXPECT_EQ(R.ItemID, ID_Version);
    EXPECT_EQ(R.ReadString(), u"12.0.0"); // a handler still reads the version as 8-bit text
    EXPECT_EQ(R.Version, 12000000);
    ASSERT_EQ(R.Next(), TFrameItem::Event);
    EXPECT_EQ(R.ItemData, 65535);
    ASSERT_EQ(R.Next(), TFrameItem::Event);
    EXPECT_EQ(R.ReadString(), u"Звук");
    EXPECT_EQ(R.Next(), TFrameItem::End);
}

TEST(StreamFrame, DataChunkIsFoundByTheStoredHeaderLength)
{
    const std::vector<uint8_t> S = Frame(10, 2, {5, 9});
    ASSERT_EQ(S[18], 'V');
    TReadMemoryStream M(S.data(), int64_t(S.size()));
    TStreamFrameReader R(M);
    ASSERT_TRUE(R.ReadHeaderChunk());
    ASSERT_TRUE(R.EnterDataChunk());
    EXPECT_EQ(R.FPos, 26);
    EXPECT_EQ(R.GoalPos, 28);
    ASSERT_EQ(R.Next(), TFrameItem::Event);
    EXPECT_EQ(R.ItemID, 5);
    EXPECT_EQ(R.ItemData, 9);
}

TEST(StreamFrame, EventsAfterTheDataChunkAreReadToo)
{
    const TWalk W = Walk(Frame(6, 2, {1, 10, 65, 0x34, 0x12, 2, 20}));
    EXPECT_EQ(W.IDs, (std::vector<int32_t>{1, 65, 2}));
    EXPECT_EQ(W.Values, (std::vector<int64_t>{10, 0x1234, 20}));
    EXPECT_EQ(W.Last, TFrameItem::End);
}

TEST(StreamFrame, TextModeFollowsTheVersionEvent)
{
    struct Case {
        std::optional<std::u16string> Version;
        bool Unicode;
    };
    const Case Cases[] = {
        {u"11.5.5", true}, {u"12.0.0", true}, {u"11.5.4", false}, {u"11.5", false}, {u"2.0.1", false}, {std::nullopt, false},
    };
    for (const Case& C : Cases) {
        TMemoryStream S;
        TStreamFrameWriter W(S, sfProject, 0, 96);
        if (C.Version)
            W.StoreString(ID_Version, *C.Version);
        W.Unicode = C.Unicode; // as an older writer would have written the rest
        W.StoreString(ID_Name, u"Звук");
        W.Finish();
        const TWalk R = Walk(StreamBytes(S));
        const std::u16string Label = C.Version.value_or(u"none");
        ASSERT_EQ(R.Texts.size(), C.Version ? 2u : 1u) << std::string(Label.begin(), Label.end());
        EXPECT_EQ(R.Texts.back(), u"Звук") << std::string(Label.begin(), Label.end());
        EXPECT_EQ(R.Unicode, C.Unicode);
    }
}

TEST(StreamFrame, EndOfDataIsToldFromAnEventCutShort)
{
    struct Case {
        std::vector<uint8_t> Events;
        size_t Read;
        TFrameItem Last;
    };
    const Case Cases[] = {
        {{1, 10, 130}, 1, TFrameItem::End},                // a lone id at the end is not read
        {{1, 10, 130, 1, 2}, 1, TFrameItem::CutShort},     // a dword with 2 of its 4 bytes
        {{1, 10, 70, 1}, 1, TFrameItem::CutShort},         // a word with one byte
        {{200, 5, 'a', 'b'}, 0, TFrameItem::CutShort},     // data longer than what is left
        {{200, 0x80, 0x80}, 0, TFrameItem::CutShort},      // size groups run off the end
        {{}, 0, TFrameItem::End},
    };
    for (const Case& C : Cases) {
        const TWalk W = Walk(Frame(6, uint32_t(C.Events.size()), C.Events));
        EXPECT_EQ(W.IDs.size(), C.Read);
        EXPECT_EQ(W.Last, C.Last);
    }
}

TEST(StreamFrame, ReaderRefusesWhatIsNotAStream)
{
    std::vector<uint8_t> Good = Frame(6, 0, {});
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool Header;
    };
    std::vector<Case> Cases = {
        {"21 bytes", std::vector<uint8_t>(Good.begin(), Good.end() - 1), false},
        {"no VNhd", Good, false},
        {"no VNdt", Good, true},
        {"header length past the end", Good, true},
    };
    Cases[1].Bytes[3] = 'D';
    Cases[2].Bytes[17] = 'T';
    Cases[3].Bytes[7] = 0xFF;
    for (const Case& C : Cases) {
        TReadMemoryStream S(C.Bytes.data(), int64_t(C.Bytes.size()));
        TStreamFrameReader R(S);
        ASSERT_EQ(R.ReadHeaderChunk(), C.Header) << C.Name;
        if (C.Header) {
            EXPECT_FALSE(R.EnterDataChunk()) << C.Name;
        }
    }
}
