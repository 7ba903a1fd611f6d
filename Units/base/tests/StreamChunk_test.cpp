/*
 * Checks the chunk format: a header of a 4-byte ID and an 8-byte size, lowest byte first, then the
 * data. ID 0 marks a container whose data begins with the header of a child chunk. Reading takes
 * two steps that share one TStreamChunk: the header call fills it, then the data or skip call uses
 * it to leave the stream at the end of the outer chunk. ReadAllChunks runs that loop over whole,
 * shortened and damaged streams.
 */
#include "Units/base/StreamChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/vcl/Classes.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ChunkStreamBytes(TMemoryStream& S)
{
    const auto* P = static_cast<const uint8_t*>(S.Memory());
    return Bytes(P, P + S.GetSize());
}

// A top-level chunk as a reading loop sees it.
struct Seen {
    // A container is recorded as ID 0 without data, whatever child it holds.
    int32_t ID;
    Bytes Data;
    bool operator==(const Seen&) const = default;
};

// The users' loop: read a header, then the data into a buffer of the size expected, or skip
// containers whole.
std::vector<Seen> ReadAllChunks(const Bytes& B, int64_t Expected = 8)
{
    TReadMemoryStream S(B.data(), int64_t(B.size()));
    std::vector<Seen> Out;
    TStreamChunk C;
    while (S.GetPosition() < S.GetSize()) {
        const int64_t Before = S.GetPosition();
        if (!ReadStreamChunkHeader(S, C))
            break;
        // After a container's header C.ID is already that of the first child, so only OuterID
        // tells that it is a container.
        if (C.OuterID == 0) {
            Out.push_back({0, {}});
            SkipStreamChunk(S, C);
        } else {
            // The filler 0xEE is cut off by the resize to Got, leaving just the bytes reported as
            // read.
            Bytes Buf(size_t(Expected), 0xEE);
            const int64_t Got = ReadStreamChunkData(S, Expected, Buf.data(), C, true);
            Buf.resize(size_t(Got));
            Out.push_back({C.ID, Buf});
        }
        EXPECT_GE(S.GetPosition(), Before + 12) << "reader must advance";
        EXPECT_LE(S.GetPosition(), S.GetSize());
        // A failed EXPECT does not end the loop, so this keeps a reader that stands still from
        // running forever.
        if (S.GetPosition() < Before + 12)
            break;
    }
    return Out;
}

Bytes SampleChunkStream()
{
    TMemoryStream S;
    // The chunks take 15, 17, 26 and 22 bytes, 80 in all. The last has 10 data bytes, more than
    // the 8 ReadAllChunks asks for by default.
    WriteStreamChunk(S, 7, 3, "abc");
    WriteTextChunk(S, 54, u"Synth");
    // With null data only the header is written, though its size already says 14: 12 for the
    // child's header and 2 for "xy".
    WriteStreamChunk(S, 0, 12 + 2, nullptr); // container header, its child follows
    WriteStreamChunk(S, 9, 2, "xy");
    WriteStreamChunk(S, -5, 10, "0123456789");
    return ChunkStreamBytes(S);
}

} // namespace

TEST(ChunkStream, HeaderLayout)
{
    TMemoryStream S;
    // Two bytes in front show that the return value is the position where the chunk starts, here 2
    // and not 0.
    S.WriteBuffer("zz", 2);
    EXPECT_EQ(WriteStreamChunk(S, 7, 3, "\x01\x02\x03"), 2);
    const Bytes Expected = {'z', 'z', 7, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(ChunkStreamBytes(S), Expected);

    TMemoryStream T;
    WriteTextChunk(T, -2, u"");
    WriteAnsiTextChunk(T, 1, "Ab");
    // One character but two bytes in UTF-8, and the size counts bytes.
    WriteTextChunk(T, 3, u"é");
    const Bytes Text = {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,
                        1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 'A', 'b',
                        3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xC3, 0xA9};
    EXPECT_EQ(ChunkStreamBytes(T), Text);
}

TEST(ChunkStream, DataReadsEndAtTheChunkEnd)
{
    TMemoryStream S;
    WriteStreamChunk(S, 7, 3, "abc");
    WriteStreamChunk(S, 8, 1, "z");
    struct Case { int64_t MaxSize; bool ZeroFill; int64_t Result; const char* Buffer; };
    // A buffer larger than the chunk is zeroed up to MaxSize only on request. With MaxSize 2 just
    // "ab" is copied, and the rest of the buffer is left alone.
    const Case Cases[] = {
        {8, true, 3, "abc\0\0\0\0\0"},
        {8, false, 3, "abc#####"},
        {2, true, 2, "ab######"},
        {0, true, 0, "########"},
    };
    for (const Case& Cs : Cases) {
        S.SetPosition(0);
        TStreamChunk C;
        ASSERT_TRUE(ReadStreamChunkHeader(S, C));
        EXPECT_EQ(C.ID, 7);
        EXPECT_EQ(C.Size, 3);
        EXPECT_EQ(C.DataPos, 12);
        EXPECT_EQ(C.OuterPos, 12);
        char Buf[8];
        std::memset(Buf, '#', 8);
        EXPECT_EQ(ReadStreamChunkData(S, Cs.MaxSize, Buf, C, Cs.ZeroFill), Cs.Result);
        EXPECT_EQ(std::memcmp(Buf, Cs.Buffer, 8), 0) << Cs.MaxSize << " " << Cs.ZeroFill;
        // 12 + 3: the stream moves to the end of the chunk even when less or nothing was read,
        // ready for the next header.
        EXPECT_EQ(S.GetPosition(), 15);
    }
}

TEST(ChunkStream, ContainerShowsItsFirstChildAndSkipsWhole)
{
    const Bytes B = SampleChunkStream();
    TReadMemoryStream S(B.data(), int64_t(B.size()));
    TStreamChunk C;
    ASSERT_TRUE(ReadStreamChunkHeader(S, C));
    SkipStreamChunk(S, C);
    ASSERT_TRUE(ReadStreamChunkHeader(S, C));
    SkipStreamChunk(S, C);
    // Two chunks have been skipped, so this is 15 + 17 = 32.
    const int64_t ContainerStart = S.GetPosition();
    ASSERT_TRUE(ReadStreamChunkHeader(S, C));
    EXPECT_EQ(C.ID, 9);
    EXPECT_EQ(C.Size, 2);
    // Both headers are behind it, 12 bytes each, whereas OuterPos is only past the first.
    EXPECT_EQ(C.DataPos, ContainerStart + 24);
    EXPECT_EQ(C.OuterID, 0);
    EXPECT_EQ(C.OuterSize, 14);
    EXPECT_EQ(C.OuterPos, ContainerStart + 12);
    SkipStreamChunk(S, C);
    // The skip goes by the outer size, 12 + 14, not by the end of the child.
    EXPECT_EQ(S.GetPosition(), ContainerStart + 26);

    EXPECT_EQ(ReadAllChunks(B), (std::vector<Seen>{{7, {'a', 'b', 'c'}}, {54, {'S', 'y', 'n', 't', 'h'}}, {0, {}},
                                              {-5, {'0', '1', '2', '3', '4', '5', '6', '7'}}}));
}

TEST(ChunkStream, BadHeadersEndTheLoop)
{
    struct Case { const char* Name; Bytes Stream; };
    const Case Cases[] = {
        {"short header", {1, 0, 0, 0, 5, 0}},
        {"negative size", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
        {"container without child", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& Cs : Cases) {
        TReadMemoryStream S(Cs.Stream.data(), int64_t(Cs.Stream.size()));
        TStreamChunk C;
        EXPECT_FALSE(ReadStreamChunkHeader(S, C)) << Cs.Name;
        // A failed header leaves no usable chunk and puts the stream at its end, so a loop on the
        // position stops as well.
        EXPECT_EQ(C.ID, -1);
        EXPECT_EQ(C.Size, 0);
        EXPECT_EQ(S.GetPosition(), S.GetSize());
    }
    // A size beyond the end is cut to what is there.
    const Bytes Huge = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 'a', 'b'};
    TReadMemoryStream S(Huge.data(), int64_t(Huge.size()));
    TStreamChunk C;
    ASSERT_TRUE(ReadStreamChunkHeader(S, C));
    // The stream has 14 bytes, of which the header takes 12.
    EXPECT_EQ(C.Size, 2);
    char Buf[4] = {};
    EXPECT_EQ(ReadStreamChunkData(S, 4, Buf, C, true), 2);
    EXPECT_EQ(S.GetPosition(), 14);
}

TEST(ChunkStream, TruncatedAndCorruptedStreams)
{
    const Bytes B = SampleChunkStream();
    const std::vector<Seen> All = ReadAllChunks(B);
    // Tries each cut from 0 to 80 bytes. At 14 the first chunk gives "ab"; at 40 the container's
    // header is incomplete and the loop ends after two chunks.
    for (size_t Len = 0; Len <= B.size(); ++Len) {
        const std::vector<Seen> Got = ReadAllChunks(Bytes(B.begin(), B.begin() + Len));
        // Whole chunks read as before; only the last one seen may be cut short.
        ASSERT_LE(Got.size(), All.size());
        for (size_t I = 0; I < Got.size(); ++I) {
            EXPECT_EQ(Got[I].ID, All[I].ID) << Len;
            EXPECT_TRUE(std::equal(Got[I].Data.begin(), Got[I].Data.end(), All[I].Data.begin())) << Len;
            if (I + 1 < Got.size()) {
                EXPECT_EQ(Got[I], All[I]) << Len;
            }
        }
    }
    // The fixed seed makes the same damage in each run. The chunks found are not compared; the
    // checks inside ReadAllChunks on progress and bounds do the testing.
    std::mt19937 Rng(11);
    for (int Trial = 0; Trial < 2000; ++Trial) {
        Bytes C = B;
        for (int Flips = 1 + int(Rng() % 4); Flips > 0; --Flips)
            C[Rng() % C.size()] ^= uint8_t(1u << (Rng() % 8));
        ReadAllChunks(C, int64_t(Rng() % 16));
    }
}
