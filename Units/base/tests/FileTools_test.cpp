/*
 * Runs the event codec both ways: a writer fills a memory stream, and a reader over the same bytes
 * walks it back event by event. In these streams an id below 64 carries one byte, one from 64 two,
 * one from 128 four, and one from 192 a block preceded by its length. The caller shares the walk
 * with the reader: NextItem decodes the header at FPos and leaves FPos on the event's data, and
 * the caller must then add ItemSize to reach the next event. Text mode is not stored in the
 * stream, so the reader has to be told which one applies.
 */
#include "Units/base/FileTools.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies from the start of the stream's memory whatever the current position is, so no rewind is
// needed after writing.
Bytes StreamBytes(TMemoryStream& S)
{
    const auto* P = static_cast<const uint8_t*>(S.Memory());
    return Bytes(P, P + S.GetSize());
}

// One decoded event: the id, its size, and its value or data.
struct Event {
    int32_t ID;
    int64_t Size;
    // Stays 0 for ids from 192 on, whose content goes into Data; for smaller ids Data stays empty,
    // because ItemPtr returns null there.
    int64_t Value;
    Bytes Data;
    // Compares all four members, which lets a test check an event against a literal in one line.
    bool operator==(const Event&) const = default;
};

// Decodes the stream until the reader reports its end. A stream cut inside an event yields the
// events before the cut and no partial one.
std::vector<Event> ReadAll(const Bytes& Stream, bool Unicode = false)
{
    TReadMemoryStream S(Stream.data(), int64_t(Stream.size()));
    TEventsHandler_Read R(&S);
    R.Unicode = Unicode;
    std::vector<Event> Events;
    while (!R.HasEnded()) {
        if (!R.NextItem()) {
            // A refused event must also put the reader into its ended state, so that a loop
            // testing HasEnded alone stops too.
            EXPECT_TRUE(R.HasEnded());
            break;
        }
        // FPos is past the header by now, so this bounds the event's data and not just its start.
        EXPECT_LE(R.FPos + R.ItemSize, R.DataBufferSize);
        // ItemData counts only for the fixed-size ids; storing 0 for the rest keeps comparisons
        // independent of what the field holds then.
        Event E{R.ItemID, R.ItemSize, R.ItemID < 192 ? R.ItemData : 0, {}};
        if (const uint8_t* P = R.ItemPtr())
            E.Data.assign(P, P + R.ItemSize);
        Events.push_back(E);
        R.FPos += R.ItemSize;
        if (Events.size() > Stream.size())
            ADD_FAILURE() << "reader does not advance";
    }
    return Events;
}

// A stream with every kind of event, texts in both modes and a long data event.
Bytes SampleStream()
{
    TMemoryStream S;
    TEventsHandler_Write W(&S);
    W.StoreByte(0, 255);
    W.StoreByte(63, 1);
    W.StoreWord(64, 0xBEEF);
    W.StoreInt(128, -2);
    W.StoreInt(191, 0x7FFFFFFF);
    W.StoreString(192, u"Säge");
    // The switch affects only later texts: id 192 went out as UTF-8 with a one-byte zero, id 193
    // goes out as UTF-16 with a two-byte zero.
    W.Unicode = true;
    W.StoreString(193, u"Пила");
    // 300 bytes need a two-byte length, AC 02, so the walk also meets a header of three bytes.
    const Bytes Long(300, 0xA5);
    W.StoreBuffer(255, Long.data(), int64_t(Long.size()));
    W.StoreBuffer(200, Long.data(), 0);
    return StreamBytes(S);
}

} // namespace

// A number is stored seven bits per byte, lowest first, with the top bit set while more follow.
// 300 is 2 * 128 + 44, which gives 0x2C with the top bit, AC, and then 02. Sixty-four bits take
// ten bytes at most, the last one holding a single bit.
TEST(EventCodec, VarLengthForms)
{
    struct Case { uint64_t Value; Bytes Encoded; };
    const Case Cases[] = {
        {0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {300, {0xAC, 0x02}}, {16384, {0x80, 0x80, 0x01}},
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {uint64_t(1) << 35, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
        {~uint64_t(0), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    };
    for (const Case& C : Cases) {
        TMemoryStream S;
        TEventsHandler_Write(&S).StoreVarLength(C.Value);
        EXPECT_EQ(StreamBytes(S), C.Encoded) << C.Value;

        uint8_t Buf[16];
        uint8_t* P = Buf;
        PutVarLength(P, C.Value);
        EXPECT_EQ(Bytes(Buf, P), C.Encoded);
        // The unchecked form moves the pointer past the number, so it must stop exactly where
        // PutVarLength did.
        const uint8_t* Q = Buf;
        EXPECT_EQ(ReadVarLength(Q), C.Value);
        EXPECT_EQ(Q, P);
    }
    // The checked form refuses a number cut short, and one longer than 64 bits.
    const Bytes Cut = {0x80, 0x80};
    const Bytes Endless(11, 0x80);
    // On refusal the pointer stays at the start of the number, so the caller still knows where it
    // began.
    for (const Bytes* B : {&Cut, &Endless}) {
        const uint8_t* P = B->data();
        uint64_t V = 7;
        EXPECT_FALSE(ReadVarLength(P, B->data() + B->size(), V));
        EXPECT_EQ(P, B->data());
    }
}

TEST(EventCodec, WrittenBytes)
{
    struct Case { const char* Name; void (*Write)(TEventsHandler_Write&); Bytes Expected; };
    // Numbers go out low byte first. The note sign lies above U+FFFF and takes two units, D83C and
    // DFB5, so its text has 2 + 4 + 2 = 8 bytes. A null buffer writes nothing, not even its id,
    // while an empty one still writes the id and a zero length.
    const Case Cases[] = {
        {"byte", [](TEventsHandler_Write& W) { W.StoreByte(5, 0x81); }, {5, 0x81}},
        {"word", [](TEventsHandler_Write& W) { W.StoreWord(70, 0x1234); }, {70, 0x34, 0x12}},
        {"int", [](TEventsHandler_Write& W) { W.StoreInt(130, -1); }, {130, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"empty text, ANSI", [](TEventsHandler_Write& W) { W.StoreString(200, u""); }, {0xC8, 0x01, 0x00}},
        {"empty text, Unicode", [](TEventsHandler_Write& W) { W.Unicode = true; W.StoreString(200, u""); },
         {0xC8, 0x02, 0x00, 0x00}},
        {"text, ANSI", [](TEventsHandler_Write& W) { W.StoreString(201, u"é"); }, {0xC9, 0x03, 0xC3, 0xA9, 0x00}},
        {"text, Unicode", [](TEventsHandler_Write& W) { W.Unicode = true; W.StoreString(201, u"é\U0001F3B5"); },
         {0xC9, 0x08, 0xE9, 0x00, 0x3C, 0xD8, 0xB5, 0xDF, 0x00, 0x00}},
        {"null buffer", [](TEventsHandler_Write& W) { W.StoreBuffer(210, nullptr, 5); }, {}},
        {"empty buffer", [](TEventsHandler_Write& W) { static const char X = 0; W.StoreBuffer(210, &X, 0); }, {0xD2, 0x00}},
    };
    for (const Case& C : Cases) {
        TMemoryStream S;
        // A new writer for each case keeps the Unicode switch of one from reaching the next.
        TEventsHandler_Write W(&S);
        C.Write(W);
        EXPECT_EQ(StreamBytes(S), C.Expected) << C.Name;
    }
}

TEST(EventCodec, ReadsBackWhatWasWritten)
{
    const Bytes Stream = SampleStream();
    const std::vector<Event> Events = ReadAll(Stream);
    ASSERT_EQ(Events.size(), 9u);
    EXPECT_EQ(Events[0], (Event{0, 1, 255, {}}));
    EXPECT_EQ(Events[1], (Event{63, 1, 1, {}}));
    EXPECT_EQ(Events[2], (Event{64, 2, 0xBEEF, {}}));
    EXPECT_EQ(Events[3], (Event{128, 4, -2, {}}));
    EXPECT_EQ(Events[4], (Event{191, 4, 0x7FFFFFFF, {}}));
    EXPECT_EQ(Events[5].Size, 6); // "Säge" in UTF-8 and its zero
    EXPECT_EQ(Events[6].Size, 10);
    EXPECT_EQ(Events[7].Data, Bytes(300, 0xA5));
    EXPECT_EQ(Events[8], (Event{200, 0, 0, {}}));

    // The second walk checks the texts, which ReadAll does not decode; each needs the mode it was
    // written in.
    TReadMemoryStream S(Stream.data(), int64_t(Stream.size()));
    TEventsHandler_Read R(&S);
    std::u16string Texts[2];
    for (int N = 0; !R.HasEnded() && R.NextItem(); R.FPos += R.ItemSize) {
        if (R.ItemID == 192 || R.ItemID == 193) {
            R.Unicode = R.ItemID == 193;
            Texts[N++] = R.ReadString();
        } else if (R.ItemID < 192) {
            EXPECT_EQ(R.ReadString(), u"") << "fixed-size events hold no text";
        }
    }
    EXPECT_EQ(Texts[0], u"Säge");
    EXPECT_EQ(Texts[1], u"Пила");
}

TEST(EventCodec, ReaderStartsAtTheStreamPosition)
{
    const Bytes Stream = {9, 9, 9, 130, 0xFF, 0xFF, 0xFF, 0xFF};
    TReadMemoryStream S(Stream.data(), int64_t(Stream.size()));
    S.SetPosition(3);
    TEventsHandler_Read R(&S);
    // Only the 8 - 3 = 5 bytes from the stream position on belong to the reader, and FPos counts
    // from there.
    EXPECT_EQ(R.DataBufferSize, 5);
    ASSERT_TRUE(R.NextItem());
    EXPECT_EQ(R.ItemID, 130);
    EXPECT_EQ(R.ItemSize, 4);
    EXPECT_EQ(R.ItemData, -1);
    EXPECT_EQ(R.FPos, 1);
}

TEST(EventCodec, TinyBuffersHaveEnded)
{
    // The shortest event has two bytes, an id with one byte of data or with a zero length, so a
    // single byte holds none.
    for (const Bytes& B : {Bytes{}, Bytes{7}}) {
        TReadMemoryStream S(B.data(), int64_t(B.size()));
        TEventsHandler_Read R(&S);
        EXPECT_TRUE(R.HasEnded());
        EXPECT_FALSE(R.NextItem());
    }
}

TEST(EventCodec, TextsWithoutTerminatorStopAtTheEventEnd)
{
    // A data event whose text has no zero inside it, followed by more bytes.
    const Bytes Ansi = {0xC0, 0x03, 'a', 'b', 'c', 'x', 0};
    TReadMemoryStream S(Ansi.data(), int64_t(Ansi.size()));
    TEventsHandler_Read R(&S);
    ASSERT_TRUE(R.NextItem());
    // Running on to the next zero would give "abcx".
    EXPECT_EQ(R.ReadString(), u"abc");
    const Bytes Wide = {0xC0, 0x03, 'a', 0, 'b', 'x', 0, 0};
    TReadMemoryStream S2(Wide.data(), int64_t(Wide.size()));
    TEventsHandler_Read R2(&S2);
    R2.Unicode = true;
    ASSERT_TRUE(R2.NextItem());
    EXPECT_EQ(R2.ReadString(), u"a"); // the odd last byte is no code unit
}

TEST(EventCodec, TruncatedStreamsReadTheWholeEventsThatAreThere)
{
    const Bytes Stream = SampleStream();
    const std::vector<Event> All = ReadAll(Stream);
    // Where each event ends in the stream.
    std::vector<size_t> Ends;
    {
        // Walks the intact stream once to note the offset just past each event.
        TReadMemoryStream S(Stream.data(), int64_t(Stream.size()));
        TEventsHandler_Read R(&S);
        while (!R.HasEnded() && R.NextItem()) {
            R.FPos += R.ItemSize;
            Ends.push_back(size_t(R.FPos));
        }
    }
    // Tries each prefix from empty to complete. An event counts as whole when its end lies at or
    // before the cut.
    for (size_t Len = 0; Len <= Stream.size(); ++Len) {
        const std::vector<Event> Got = ReadAll(Bytes(Stream.begin(), Stream.begin() + Len));
        size_t Whole = 0;
        while (Whole < Ends.size() && Ends[Whole] <= Len)
            ++Whole;
        // Must stop the test on a mismatch, since the comparison below takes its length from Got
        // and would run past All if Got were longer.
        ASSERT_EQ(Got.size(), Whole) << "prefix of " << Len << " bytes";
        EXPECT_TRUE(std::equal(Got.begin(), Got.end(), All.begin())) << "prefix of " << Len << " bytes";
    }
}

TEST(EventCodec, CorruptedStreamsStayInsideTheBuffer)
{
    // Under the address checker, any read outside the buffer aborts; ReadAll also fails when
    // the walk stops advancing.
    const Bytes Stream = SampleStream();
    // The fixed seed gives the same 2000 damaged streams on each run, so a failure can be
    // repeated.
    std::mt19937 Rng(7);
    for (int Trial = 0; Trial < 2000; ++Trial) {
        Bytes B = Stream;
        for (int Flips = 1 + int(Rng() % 4); Flips > 0; --Flips)
            B[Rng() % B.size()] ^= uint8_t(1u << (Rng() % 8));
        for (bool Unicode : {false, true}) {
            TReadMemoryStream S(B.data(), int64_t(B.size()));
            TEventsHandler_Read R(&S);
            R.Unicode = Unicode;
            size_t Steps = 0;
            while (!R.HasEnded() && R.NextItem()) {
                ASSERT_LE(R.FPos + R.ItemSize, R.DataBufferSize);
                // The result does not matter; the call is made for the memory it touches while
                // looking for the terminator, which differs between the two modes.
                R.ReadString();
                R.FPos += R.ItemSize;
                ASSERT_LE(++Steps, B.size());
            }
        }
    }
}
