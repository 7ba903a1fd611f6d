/*
 * Feeds hand-built bytes to the mobile instrument loader and checks the fields that come out, for
 * INI text, two binary layouts and a scanned folder. A refused load shows in the Valid flag, so
 * the cases read that flag after loading. The folder test writes the same kinds of bytes to real
 * files and expects a refused one to leave no list entry. Keys depend on the form: INI and the
 * first binary layout come out 12 above the parsed or stored number, INST keys unchanged.
 */
#include "engine/files/VNMobileInstrument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/files/tests/VNMobileBuilder.h"
#include "platform/win/CodePage.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

TEST(VNMobileInstrument, StringToKey)
{
    // The result is the semitone plus 12 * (octave - 1), so a4 is 9 + 36 = 45. Without a usable
    // octave 4 is assumed, and an unknown note name counts as C: dx gives 36, ab3 gives 24. G#0 is
    // 8 - 12 = -4, which wraps to 252 in the uint8_t.
    const struct { const char16_t* Name; uint8_t Key; } Cases[] = {
        {u"C5", 48}, {u"a4", 45}, {u"c#3", 25}, {u"x", 36}, {u"c", 36}, {u"", 36}, {u"  G#0 ", 252},
        {u"c-1", 36}, {u"b10", 119}, {u"ab3", 24}, {u"dx", 36}};
    for (const auto& C : Cases)
        EXPECT_EQ(TVNMobileSample::StringToKey(C.Name), C.Key) << Utf16ToUtf8(C.Name);
}

TEST(VNMobileInstrument, IniForm)
{
    TVNMobileInstrument I;
    I.LoadFromIniBytes(Bytes("id=99\r\n; before any section\r\n"
                             "[ header ]\r\nversion=3\r\nType = 2\r\nid=7\r\nname = Grand Piano\r\nsort=x\r\n"
                             "category=\r\nlowestkey=C5\r\nhighestkey=c#3\r\nmultitimbral=1\r\nsamplekeymode=4\r\n"
                             "midiequivalent=$10\r\nno equals sign\r\n"
                             "[SAMPLE]\r\nfilename=p1.wav\r\nname=Soft\r\nkey=a4\r\ngain=0.75\r\nsustain=1\r\n"
                             "sustainfade=1.5\r\nsustaininpoint=100\r\nsustainintrigger=x\r\nsustainouttrigger=3\r\n"
                             "[Other]\r\nid=55\r\ngain=9\r\n"
                             "[sample]\nkey=c\n"));
    EXPECT_TRUE(I.Valid);
    // The id=55 under [Other] comes later in the text, so 7 shows that keys of unknown sections
    // are ignored.
    EXPECT_EQ(I.ID, 7u);
    EXPECT_EQ(I.Kind, 2);
    EXPECT_EQ(I.Name, "Grand Piano");
    // sort=x is no number and falls back to 1, while the empty category falls back to 0.
    EXPECT_EQ(I.SortOrder, 1);
    EXPECT_EQ(I.Category, 0);
    // C5 parses to 48 and c#3 to 25; adding 12 gives 60 and 37. A low key above the high key is
    // kept, not swapped.
    EXPECT_EQ(I.LoKey, 60);
    EXPECT_EQ(I.HiKey, 37);
    EXPECT_TRUE(I.MultiTimbral);
    EXPECT_EQ(I.SampleKeyMode, 4);
    EXPECT_EQ(I.MidiEquivalent, 16);
    ASSERT_EQ(I.Samples.size(), 2u);
    const TVNMobileSample& S = *I.Samples[0];
    EXPECT_EQ(S.Filename, "p1.wav");
    EXPECT_EQ(S.Name, "Soft");
    EXPECT_EQ(S.Key, 57);
    EXPECT_EQ(S.Gain, 0.75f);
    EXPECT_TRUE(S.Sustain);
    EXPECT_EQ(S.SustainFade, 1.5f);
    EXPECT_EQ(S.SustainInPoint, 100u);
    EXPECT_EQ(S.SustainInTrigger, 0u);
    EXPECT_EQ(S.SustainOutTrigger, 3u);
    EXPECT_EQ(I.Samples[1]->Key, 48);

    TVNMobileInstrument NoSection;
    NoSection.LoadFromIniBytes(Bytes("id=7\r\nname=x\r\n"));
    EXPECT_FALSE(NoSection.Valid);
}

TEST(VNMobileInstrument, BinaryForm2)
{
    ByteBuilder B;
    B.U16(2).U8(1).U8(2).U16(3).Utf16(u"abc").U16(0).U8(5).U16(6).U16(8).U32(1234);
    // The name length counts UTF-16 units, and the trailing space survives the load.
    B.U16(5).Utf16(u"Strü ").U8(1).U16(1).Utf16(u"k").U16(1).Utf16(u"v");
    B.F32(0.5f).F32(0.01f).F32(0.2f).U32(0).U8(24).U8(96).U32(0).U8(0).U8(1).U8(2).U8(3).U16(0);
    TVNMobileInstrument I;
    I.LoadFromInstrBytes(B.Bytes);
    EXPECT_TRUE(I.Valid);
    EXPECT_EQ(I.Kind, 5);
    EXPECT_EQ(I.Category, 6);
    EXPECT_EQ(I.SortOrder, 8);
    EXPECT_EQ(I.ID, 1234u);
    EXPECT_EQ(I.Name, "Strü ");
    EXPECT_EQ(I.Gain, 0.5f);
    EXPECT_EQ(I.Release, 0.2f);
    EXPECT_EQ(I.LoKey, 36);
    EXPECT_EQ(I.HiKey, 108);
    EXPECT_TRUE(I.MultiTimbral);
    EXPECT_EQ(I.SampleKeyMode, 2);
    EXPECT_EQ(I.MidiEquivalent, 3);

    // Cut short anywhere: a read past the end, the instrument stays invalid.
    for (size_t Size = 0; Size < B.Bytes.size(); ++Size) {
        TVNMobileInstrument Cut;
        try {
            Cut.LoadFromInstrBytes(std::vector<uint8_t>(B.Bytes.begin(), B.Bytes.begin() + Size));
        } catch (const Exception&) {
        }
        // Checked after the catch, so it holds whether the cut load threw or returned. Even one
        // missing byte at the end must leave Valid false.
        EXPECT_FALSE(Cut.Valid) << Size;
    }
}

// Builds an INST file. HEAD has to precede NAME for the load to succeed; NameFirst gives the
// refused order. The other order puts a SKIP chunk between them, which the reader must step over.
std::vector<uint8_t> InstForm(uint32_t ID, bool NameFirst)
{
    ByteBuilder Head;
    Head.U32(0).U32(ID).U8(3).U16(4).U16(5).F32(0.8f).F32(0.1f).F32(0.3f).U32(0).U8(40).U8(80).U8(1);
    ByteBuilder Name;
    // The name ends at the second zero, so the text after it must not show up in the result.
    Name.U16(0).Utf16(u"Bass").U16(0).Utf16(u"junk");
    ByteBuilder B;
    B.Text("INST").U32(0);
    if (NameFirst)
        B.Chunk("NAME", Name.Bytes).Chunk("HEAD", Head.Bytes);
    else
        B.Chunk("HEAD", Head.Bytes).Chunk("SKIP", {1, 2, 3}).Chunk("NAME", Name.Bytes);
    return B.Bytes;
}

TEST(VNMobileInstrument, InstForm)
{
    TVNMobileInstrument I;
    I.LoadFromInstrBytes(InstForm(77, false));
    EXPECT_TRUE(I.Valid);
    EXPECT_EQ(I.ID, 77u);
    EXPECT_EQ(I.Kind, 3);
    EXPECT_EQ(I.Category, 4);
    EXPECT_EQ(I.SortOrder, 5);
    EXPECT_EQ(I.Attack, 0.1f);
    EXPECT_EQ(I.LoKey, 40);
    EXPECT_EQ(I.HiKey, 80);
    EXPECT_TRUE(I.MultiTimbral);
    EXPECT_EQ(I.Name, "Bass");

    TVNMobileInstrument NameFirst;
    NameFirst.LoadFromInstrBytes(InstForm(77, true));
    EXPECT_FALSE(NameFirst.Valid);

    TVNMobileInstrument Other;
    Other.LoadFromInstrBytes(Bytes("RIFF1234"));
    EXPECT_FALSE(Other.Valid);
}

class InstrumentFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root = fs::temp_directory_path() / ("vnmobile_" + std::to_string(::getpid()));
        fs::create_directories(Root / "b" / "deep");
    }
    void TearDown() override { fs::remove_all(Root); }
    void Write(const fs::path& Name, const std::vector<uint8_t>& Data) const
    {
        // The temporary stream is closed at the end of the statement, so the data is on disk
        // before a load reads it. The parent folder must already exist, as a stream does not
        // create one.
        std::ofstream(Root / Name, std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), Data.size());
    }
    fs::path Root;
};

TEST_F(InstrumentFolder, LaterPathWinsAndBadFilesAreSkipped)
{
    Write("a.ini", Bytes("[HEADER]\nid=42\nname=First\n"));
    Write("b/deep/z.INI", Bytes("[header]\nid=42\nname=Second\n"));
    Write("b/bass.instr", InstForm(7, false));
    // NAME comes first here, so ID 8 must not reach the list.
    Write("b/broken.INSTR", InstForm(8, true));
    Write("b/empty.ini", Bytes("no sections"));
    Write("b/notes.txt", Bytes("[HEADER]\nid=9\n"));

    TVNMobileInstrumentList List;
    List.LoadFromPath(Utf8ToUtf16(Root.string()), false);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.IndexOfID(7), 0);
    ASSERT_NE(List.ItemFromID(42), nullptr);
    EXPECT_EQ(List.ItemFromID(42)->Name, "Second"); // b/deep/z.INI sorts after a.ini
    EXPECT_EQ(List.ItemFromID(42)->Filename, "z");
    EXPECT_EQ(List.ItemFromID(42)->FilePath, (Root / "b" / "deep").string() + "/");
    EXPECT_EQ(List.ItemFromID(8), nullptr);
    EXPECT_EQ(List.IndexOfID(9), -1);
    // Padding to five digits makes text order agree with number order, 00007 before 00042; longer
    // IDs are not cut.
    EXPECT_EQ(TVNMobileInstrumentList::KeyOfID(42), u"00042");
    EXPECT_EQ(TVNMobileInstrumentList::KeyOfID(1234567), u"1234567");

    // A second load adds to the list only when asked to.
    fs::remove_all(Root / "b");
    List.LoadFromPath(Utf8ToUtf16(Root.string()), true);
    // ID 7 stays although its file is gone, and 42 from a.ini replaces the entry from z.INI
    // instead of adding a third.
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(List.ItemFromID(42)->Name, "First");
    List.LoadFromPath(Utf8ToUtf16(Root.string()), false);
    EXPECT_EQ(List.Count(), 1);
}

} // namespace
