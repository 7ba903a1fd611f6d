// ID3v2 and ID3v1 tags: reading frames of both versions, the text rules, writing and rebuilding.
#include <sys/stat.h>

#include <cstring>

#include <gtest/gtest.h>

#include "CodecTestFiles.h"
#include "Units/audio/ID3Tag.h"
#include "Units/audio/ID3v2.h"

using namespace vntest;

namespace {

using Bytes = std::vector<uint8_t>;

// A version 2.3 frame: four letters, the data size as four plain bytes with the highest first, two
// flag bytes left at zero, then the data. The size does not count the ten header bytes.
Bytes V23Frame(const char* ID, const Bytes& Data) {
    Bytes F(ID, ID + 4);
    uint32_t n = uint32_t(Data.size());
    F.insert(F.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0, 0});
    F.insert(F.end(), Data.begin(), Data.end());
    return F;
}

// Version 2.2 frames are shorter: three letters and a three byte size with no flags, which makes a
// header of six bytes.
Bytes V22Frame(const char* ID, const Bytes& Data) {
    Bytes F(ID, ID + 3);
    uint32_t n = uint32_t(Data.size());
    F.insert(F.end(), {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    F.insert(F.end(), Data.begin(), Data.end());
    return F;
}

// Puts the encoding byte in front of the text. Text that contains zero bytes must come in as a
// string built with an explicit length, or it would end at the first zero.
Bytes Text(uint8_t Encoding, const std::string& S) {
    Bytes B{Encoding};
    B.insert(B.end(), S.begin(), S.end());
    return B;
}

// Joins the frames behind a ten byte header. The size in it is synchsafe, seven bits to a byte,
// and covers the frames but neither the header nor After, so After can stand for padding or audio
// that follows the tag.
Bytes Tag(uint8_t Version, uint8_t Flags, const std::vector<Bytes>& Frames, const Bytes& After = {}) {
    Bytes Body;
    for (const auto& F : Frames) Body.insert(Body.end(), F.begin(), F.end());
    uint32_t n = uint32_t(Body.size());
    Bytes T = {'I', 'D', '3', Version, 0, Flags, uint8_t((n >> 21) & 127), uint8_t((n >> 14) & 127),
               uint8_t((n >> 7) & 127), uint8_t(n & 127)};
    T.insert(T.end(), Body.begin(), Body.end());
    T.insert(T.end(), After.begin(), After.end());
    return T;
}

} // namespace

TEST(ID3v2, SynchsafeSizeAndOversizedTag) {
    const uint8_t Header[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 2, 1};
    // The size bytes 2 and 1 mean 2 x 128 + 1 = 257, and the header adds 10, so the tag takes 267
    // bytes and a file of 266 cannot hold it.
    EXPECT_EQ(ID3v2TagSize(Header, 10, 1000), 267);
    EXPECT_EQ(ID3v2TagSize(Header, 10, 266), 0); // claims more than the file holds
    const uint8_t NoTag[10] = {'T', 'A', 'G'};
    EXPECT_EQ(ID3v2TagSize(NoTag, 10, 1000), 0);
}

TEST(ID3v2, ReadsVersion3FramesAndTextRules) {
    TTempFolder T;
    // Encoding 1, the language, a 16-bit description "d" with its two zero bytes, then the comment
    // with its own byte order mark. The reader has to step over language and description to find
    // "hi".
    Bytes Comm16 = {1, 'e', 'n', 'g', 'd', 0, 0, 0, 0xFF, 0xFE, 'h', 0, 'i', 0, 0, 0};
    WriteBytes(T.Path("a.mp3"),
               Tag(3, 0, {V23Frame("TIT2", Text(0, "  My Loop \x01")), V23Frame("TPE1", Text(1, std::string("\xFF\xFE" "A\0b\0", 6))),
                          V23Frame("TRCK", Text(0, "7/12")), V23Frame("TCON", Text(0, "(17)Rock")),
                          V23Frame("TBPM", Text(0, "128.5")), V23Frame("COMM", Comm16),
                          V23Frame("TALB", Text(0, std::string("\xFE\xFF\0B\0e", 6)))},
                   Bytes(100, 0)));
    TID3v2 Tag3;
    ASSERT_TRUE(Tag3.ReadFromFile(T.Path16("a.mp3")));
    EXPECT_TRUE(Tag3.FExists);
    EXPECT_EQ(Tag3.FVersionID, 3);
    // Leading and trailing blanks are dropped, and so is the control character at the end.
    EXPECT_EQ(Tag3.FTitle, "My Loop");
    EXPECT_EQ(Tag3.FArtist, "Ab");
    // The frame is labelled as 8-bit text, yet its mark makes the reader take it as 16-bit.
    EXPECT_EQ(Tag3.FAlbum, "Be"); // big-endian with its mark
    EXPECT_EQ(Tag3.FTrack, 7);
    EXPECT_EQ(Tag3.FGenre, "Rock");
    EXPECT_EQ(Tag3.FBPM, "128.5");
    EXPECT_EQ(Tag3.FComment, "hi");
}

TEST(ID3v2, ReadsVersion2FramesAndStopsAtTheTagEnd) {
    TTempFolder T;
    WriteBytes(T.Path("b.mp3"), Tag(2, 0, {V22Frame("TT2", Text(0, "Old")),
                                           V22Frame("COM", Text(0, std::string("engx\0hello", 10))),
                                           V22Frame("TP1", Text(0, "Past the end"))}));
    // Make the last frame claim more than the tag holds.
    Bytes B = ReadBytes(T.Path("b.mp3"));
    // The last frame has 1 + 12 = 13 data bytes after its six byte header, so this is where it
    // starts. Its size sits at offsets 3 to 5, and the next line changes the lowest byte.
    size_t TP1 = B.size() - 13 - 6;
    B[TP1 + 5] = 200;
    WriteBytes(T.Path("b.mp3"), B);
    TID3v2 Tag2;
    ASSERT_TRUE(Tag2.ReadFromFile(T.Path16("b.mp3")));
    EXPECT_EQ(Tag2.FTitle, "Old");
    EXPECT_EQ(Tag2.FComment, "hello");
    // A frame that claims 200 bytes is cut at the end of the tag, so its text still arrives whole.
    EXPECT_EQ(Tag2.FArtist, "Past the end");
}

TEST(ID3v2, ItemRulesTable) {
    struct Case { const char* Track; uint8_t WantTrack; const char* Genre; const char* WantGenre; };
    // The track ends at the first character that is no digit and is kept in eight bits, so 300
    // becomes 300 - 256 = 44. Each bracketed number in front of a genre is dropped, even if
    // nothing is left.
    const Case Cases[] = {{"7/12", 7, "(17)", ""}, {"A7", 0, "Techno", "Techno"},
                          {" 300 ", 44, "(1)(2)Jazz ", "Jazz"}, {"", 0, "", ""}};
    TTempFolder T;
    for (const Case& c : Cases) {
        WriteBytes(T.Path("c.mp3"), Tag(3, 0, {V23Frame("TRCK", Text(0, c.Track)), V23Frame("TCON", Text(0, c.Genre))}));
        TID3v2 Tag3;
        ASSERT_TRUE(Tag3.ReadFromFile(T.Path16("c.mp3")));
        EXPECT_EQ(Tag3.FTrack, c.WantTrack) << c.Track;
        EXPECT_EQ(Tag3.FGenre, c.WantGenre) << c.Genre;
    }
}

TEST(ID3v2, TextEncodingsTable) {
    using B = Bytes;
    struct Case { const char* ID; Bytes Data; const char* Want; };
    const Case Cases[] = {
        {"TIT2", B{1, 'h', 0, 'i', 0}, "hi"},                     // 16-bit without a mark: low byte first
        {"TIT2", B{0, 0xFF, 0xFE, 'h', 0, 'i', 0}, "hi"},         // a mark makes any text 16-bit
        {"TIT2", B{1, 0xFE, 0xFF, 0, 'h', 0, 'i', 0, 0, 0, 'x'}, "hi"}, // ends at its zero unit
        {"TIT2", B{0, 'a', 'b', 0, 'c'}, "ab"},                   // 8-bit ends at its zero byte
        {"COMM", B{1, 'e', 'n', 'g', 'd', 0, 0, 0, 'o', 0, 'k', 0}, "ok"}, // 16-bit description
        {"COMM", B{0, 'e', 'n', 'g', 0, 'o', 'k'}, "ok"},         // empty description
        {"TIT2", B{}, ""},
    };
    TTempFolder T;
    for (const Case& c : Cases) {
        WriteBytes(T.Path("e.mp3"), Tag(3, 0, {V23Frame(c.ID, c.Data)}));
        TID3v2 Tag3;
        ASSERT_TRUE(Tag3.ReadFromFile(T.Path16("e.mp3")));
        // Comments go through the same text rules as titles but land in another field, so the
        // frame's name picks which one to check.
        EXPECT_EQ(std::string(c.ID) == "COMM" ? Tag3.FComment : Tag3.FTitle, c.Want) << c.Want;
    }
}

TEST(ID3v2, FlaggedOrOtherVersionsAndShortFiles) {
    TTempFolder T;
    TID3v2 Tag3;
    WriteBytes(T.Path("x.mp3"), Tag(3, 0x40, {V23Frame("TIT2", Text(0, "X"))}));
    // The result tells whether the file could be read, and FExists whether a tag was accepted. A
    // header with this flag set is read without error but counts as no tag.
    EXPECT_TRUE(Tag3.ReadFromFile(T.Path16("x.mp3")));
    EXPECT_FALSE(Tag3.FExists);
    WriteBytes(T.Path("v4.mp3"), Tag(4, 0, {V23Frame("TIT2", Text(0, "X"))}));
    EXPECT_TRUE(Tag3.ReadFromFile(T.Path16("v4.mp3")));
    // A version 4 tag is recognised, but its frames are not read, so the title stays empty.
    EXPECT_TRUE(Tag3.FExists);
    EXPECT_EQ(Tag3.FTitle, "");
    // Three bytes are fewer than the ten of a header, so the read itself fails, as it does for a
    // file that does not exist.
    WriteBytes(T.Path("short.mp3"), {'I', 'D', '3'});
    EXPECT_FALSE(Tag3.ReadFromFile(T.Path16("short.mp3")));
    EXPECT_FALSE(Tag3.ReadFromFile(T.Path16("missing.mp3")));
}

TEST(ID3v2, WritesTheTagLayout) {
    TID3v2 Tag3;
    Tag3.SetTitle("Loop  ");
    Tag3.SetComment("ok");
    // The size 32 is 15 for the title frame and 17 for the comment: ten header bytes each, plus 1
    // + 4 for the title and, for the comment, encoding, "eng", the zero of an empty description
    // and "ok". Fields that were not set leave no frame.
    Bytes Want = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 32,
                  'T', 'I', 'T', '2', 0, 0, 0, 5, 0, 0, 0, 'L', 'o', 'o', 'p',
                  'C', 'O', 'M', 'M', 0, 0, 0, 7, 0, 0, 0, 'e', 'n', 'g', 0, 'o', 'k'};
    EXPECT_EQ(Tag3.BuildTag(), Want);
    Tag3.SetBPM("  120 ");
    EXPECT_EQ(Tag3.FBPM, "120");
}

TEST(ID3v2, SaveReplacesTheOldTagAndKeepsTheAudio) {
    TTempFolder T;
    Bytes Audio = {0xFF, 0xFB, 0x90, 0x00, 1, 2, 3};
    WriteBytes(T.Path("s.mp3"), Tag(3, 0, {V23Frame("TIT2", Text(0, "Old title"))}, Audio));
    // Makes the file read-only; saving has to replace it all the same.
    chmod(T.Path("s.mp3").c_str(), 0444);
    TID3v2 Tag3;
    Tag3.SetTitle("New");
    Tag3.SetTrack(3);
    Tag3.SetBPM("99");
    ASSERT_TRUE(Tag3.SaveToFile(T.Path16("s.mp3")));
    Bytes After = ReadBytes(T.Path("s.mp3"));
    Bytes TagBytes = Tag3.BuildTag();
    // The new tag plus the audio and nothing else, which shows that the old tag is gone rather
    // than pushed back.
    ASSERT_EQ(After.size(), TagBytes.size() + Audio.size());
    EXPECT_TRUE(std::equal(Audio.begin(), Audio.end(), After.begin() + long(TagBytes.size())));
    TID3v2 Back;
    ASSERT_TRUE(Back.ReadFromFile(T.Path16("s.mp3")));
    EXPECT_EQ(Back.FTitle, "New");
    EXPECT_EQ(Back.FTrack, 3);
    EXPECT_EQ(Back.FBPM, "99");
    // No file with the "~" suffix may remain beside the result once the save is done.
    EXPECT_FALSE(std::filesystem::exists(T.Path("s.mp3~")));
    // A file that cannot be read is left alone.
    EXPECT_FALSE(Tag3.SaveToFile(T.Path16("missing.mp3")));
    EXPECT_FALSE(std::filesystem::exists(T.Path("missing.mp3")));
}

TEST(ID3v2, TagsReadBackByAnIndependentReader) {
    VN_REQUIRE_TOOLS("mpg123", "lame");
    TTempFolder T;
    WriteWav16(T.Path("t.wav"), 1, 44100, TestTone(1, 4410, 44100));
    ASSERT_TRUE(RunTool("lame --quiet -t " + T.Path("t.wav") + " " + T.Path("t.mp3")));
    TID3v2 Tag3;
    Tag3.SetTitle("Velvet Loop");
    Tag3.SetArtist("Someone");
    Tag3.SetComment("made here");
    ASSERT_TRUE(Tag3.SaveToFile(T.Path16("t.mp3")));
    // Decodes a single frame and throws the sound away, since what matters is the tag text that
    // the player prints.
    const std::string Text = ToolOutput("mpg123 -n 1 -w /dev/null " + T.Path("t.mp3"), true);
    EXPECT_NE(Text.find("Velvet Loop"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Someone"), std::string::npos) << Text;
    EXPECT_NE(Text.find("made here"), std::string::npos) << Text;
}

TEST(ID3v2, TagsOfTheTagToolBothWays) {
    VN_REQUIRE_TOOLS("id3v2", "lame");
    TTempFolder T;
    WriteWav16(T.Path("t.wav"), 1, 44100, TestTone(1, 4410, 44100));
    ASSERT_TRUE(RunTool("lame --quiet " + T.Path("t.wav") + " " + T.Path("t.mp3")));
    // Its 2.3 tag, padded, with a comment of no language and a numbered genre.
    ASSERT_TRUE(RunTool("id3v2 -2 -t 'Tool Title' -a Someone -c 'tool comment' -T 5/9 -g 17 --TBPM 128 " + T.Path("t.mp3")));
    TID3v2 Theirs;
    ASSERT_TRUE(Theirs.ReadFromFile(T.Path16("t.mp3")));
    EXPECT_EQ(Theirs.FVersionID, 3);
    EXPECT_EQ(Theirs.FTitle, "Tool Title");
    EXPECT_EQ(Theirs.FArtist, "Someone");
    EXPECT_EQ(Theirs.FComment, "tool comment");
    EXPECT_EQ(Theirs.FTrack, 5);
    // The tool stores the genre as its number alone, so nothing remains once the brackets are
    // removed.
    EXPECT_EQ(Theirs.FGenre, ""); // "(17)": the number in brackets is dropped
    EXPECT_EQ(Theirs.FBPM, "128");

    TID3v2 Ours;
    Ours.SetTitle("Velvet Loop");
    Ours.SetAlbum("Takes");
    Ours.SetTrack(12);
    Ours.SetYear("2024");
    Ours.SetGenre("Techno");
    Ours.SetComment("made here");
    Ours.SetURL("http://example.org/loop");
    Ours.SetEncoder("LAME");
    Ours.SetBPM("126.5");
    // Saves over the file that the tool has just tagged, so the list below also depends on the
    // tool's own tag being replaced.
    ASSERT_TRUE(Ours.SaveToFile(T.Path16("t.mp3")));
    const std::string List = ToolOutput("id3v2 -l " + T.Path("t.mp3"), true);
    // The empty round brackets are the blank description and "eng" is the language that BuildTag
    // writes. The web address is searched for without its label.
    for (const char* Line : {"TIT2 (Title/songname/content description): Velvet Loop", "TALB (Album/Movie/Show title): Takes",
                             "TRCK (Track number/Position in set): 12", "TYER (Year): 2024", "TCON (Content type): Techno",
                             "COMM (Comments): ()[eng]: made here", "TENC (Encoded by): LAME",
                             "TBPM (BPM (beats per minute)): 126.5", "http://example.org/loop"})
        EXPECT_NE(List.find(Line), std::string::npos) << Line << "\n" << List;
}

TEST(ID3Tag, ReadsAndWritesTheTrailingTag) {
    TTempFolder T;
    Bytes File(200, 0x55);
    // The old style tag is a fixed block of 128 bytes at the end of the file: "TAG", the title
    // from byte 3, the comment from byte 97 and the genre number in the last byte.
    Bytes V1(128, 0);
    std::memcpy(V1.data(), "TAG", 3);
    std::memcpy(V1.data() + 3, " Title ", 7);
    std::memcpy(V1.data() + 97, "Comment", 7);
    // 200 lies beyond the genre list and must read as "Unknown".
    V1[127] = 200;
    File.insert(File.end(), V1.begin(), V1.end());
    WriteBytes(T.Path("v1.mp3"), File);
    TID3Tag Tag1;
    Tag1.SetFileName(T.Path16("v1.mp3"));
    EXPECT_EQ(Tag1.FTitle, "Title");
    EXPECT_EQ(Tag1.FComment, "Comment");
    EXPECT_EQ(Tag1.FGenre, "Unknown");
    // The file has 200 + 128 bytes, so the tag starts at 328 - 128 = 200.
    EXPECT_EQ(Tag1.FTagPos, 200);

    Tag1.SetTitle("Other");
    // The name is matched without regard to case and comes back as the list writes it.
    Tag1.SetGenre("bebob");
    Tag1.WriteTag();
    EXPECT_FALSE(Tag1.FModified);
    TID3Tag Back;
    Back.SetFileName(T.Path16("v1.mp3"));
    EXPECT_EQ(Back.FTitle, "Other");
    EXPECT_EQ(Back.FGenre, "Bebob");
    // The tag is written over the old one at FTagPos, so the file must not grow.
    EXPECT_EQ(ReadBytes(T.Path("v1.mp3")).size(), 328u);

    // Shorter than a tag, or without one: no tag, placed at the end.
    WriteBytes(T.Path("tiny.mp3"), Bytes(20, 'T'));
    TID3Tag Tiny;
    Tiny.SetFileName(T.Path16("tiny.mp3"));
    EXPECT_EQ(Tiny.FTitle, "");
    // With no tag found, the position is the end of the file, where a new one would go.
    EXPECT_EQ(Tiny.FTagPos, 20);
    // Pins two entries by index, spelling included, because the file stores the index: an inserted
    // or missing name would shift the genres after it.
    EXPECT_EQ(std::string(ID3Genres[67]), "Psychadelic");
    EXPECT_EQ(std::string(ID3Genres[125]), "Dance Hall");
}
