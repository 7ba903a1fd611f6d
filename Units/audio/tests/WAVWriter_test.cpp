/*
 * Writes samples as WAV images and checks them byte by byte, by reading them back and through
 * external command-line readers. In the memory tests Image produces the bytes, TopChunks and Find
 * locate chunks in them, and Parse turns them back into a sample. The file tests save over an
 * existing file, make the next save fail in different ways, and compare the old contents with what
 * is left. Several of them change state outside the test, such as the process's file size limit or
 * a folder's mode, and put it back before checking results.
 */
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/WAVWriter.h"
#include "Units/base/Rounding.h"
#include "WAVBuilder.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

namespace {

// Writes frames x1 to x2, both inclusive, so ten frames are 0..9. The sample isn't const because
// writing updates it, for example the ID of its loop region.
std::vector<uint8_t> Image(TWAVSample& S, int32_t x1, int32_t x2, uint32_t Flags) {
    TMemoryStream Stream;
    WriteWAVToStream(S, Stream, x1, x2, Flags);
    const auto* p = static_cast<const uint8_t*>(Stream.Memory());
    // Copied out, because the stream's memory goes away with it on return.
    return std::vector<uint8_t>(p, p + Stream.GetSize());
}

// Resets S first, so that nothing from an earlier use can pass for parsed data. The chunk callback
// fills S while the buffer is walked; the tests take 0 as success.
int32_t Parse(TWAVSample& S, const std::vector<uint8_t>& Bytes) {
    S.Default(false);
    TParseWAV P;
    P.WAVSample = &S;
    P.OnChunkFound = WAVChunkFound;
    return P.ProcessBuffer(Bytes.data(), int64_t(Bytes.size()));
}

// The chunk ids at the top level of an image, in order, checking that each starts even.
std::vector<std::string> TopChunks(const std::vector<uint8_t>& b) {
    std::vector<std::string> Ids;
    // Starts after the 12 bytes of "RIFF", size and "WAVE", so the image needs its container. The
    // loop ends when no full 8-byte chunk header is left.
    for (size_t c = 12; c + 8 <= b.size();) {
        EXPECT_EQ(c % 2, 0u);
        Ids.emplace_back(reinterpret_cast<const char*>(&b[c]), 4);
        // The stored size leaves out the pad byte: a chunk of 3 bytes advances by 8 + 3 + 1 = 12.
        c += 8 + GetLE32(&b[c + 4]) + (GetLE32(&b[c + 4]) & 1);
    }
    return Ids;
}

// Position of a chunk's data (the first with that id anywhere), or 0.
size_t Find(const std::vector<uint8_t>& b, const char* Id) {
    // Searches byte by byte, which also reaches chunks nested in a LIST. Equal bytes inside
    // earlier chunk data would match too. A real hit is at least 20, so 0 can't be mistaken for
    // one.
    for (size_t i = 12; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], Id, 4) == 0)
            return i + 8;
    return 0;
}

// Fills a new sample with a ramp that differs between channels.
struct Ramp : TWAVSample {
    // Values run from -100/128 to 99/128, inside full scale and exact in float. Frame 0 holds
    // -100/128 in channel 0 and -97/128 in channel 1, and the pattern repeats after 200 frames, so
    // shifted or swapped data shows up in a byte comparison.
    Ramp(TWAVNumChans Chans, TWAVFormat Format, int32_t Frames) : TWAVSample(Chans, Format, Frames, true) {
        for (int32_t i = 0; i < Frames; ++i)
            for (int c = 0; c < Chans; ++c)
                SetSampleAt(i, c, float((i * 7 + c * 3) % 200 - 100) / 128);
    }
};

} // namespace

TEST(WAVWriter, PlainImageIsHeaderFormatAndData) {
    Ramp S(2, WF_16I, 10);
    const auto b = Image(S, 0, 9, WW_NoMetadata);
    // 12 bytes of RIFF header, 8 + 16 of format, 8 of data header and 10 frames of 4 bytes make
    // 84. The RIFF size leaves out its own first 8 bytes, hence 76.
    ASSERT_EQ(b.size(), 84u);
    EXPECT_EQ(std::memcmp(&b[0], "RIFF", 4), 0);
    EXPECT_EQ(GetLE32(&b[4]), 76u);
    EXPECT_EQ(TopChunks(b), (std::vector<std::string>{"fmt ", "data"}));
    EXPECT_EQ(GetLE32(&b[16]), 16u);
    EXPECT_EQ(GetLE32(&b[40]), 40u);
    EXPECT_EQ(std::memcmp(&b[44], S.WAVP, 40), 0);
}

TEST(WAVWriter, FloatHasShortFormatAndFact) {
    Ramp S(1, WF_32F, 5);
    const auto b = Image(S, 0, 4, WW_NoMetadata);
    EXPECT_EQ(TopChunks(b), (std::vector<std::string>{"fmt ", "fact", "data"}));
    // A format chunk of 16 bytes has no extension size field, even for float. The format tag is
    // its first field, at offset 20, and "fact" holds the frame count.
    EXPECT_EQ(GetLE32(&b[16]), 16u);
    EXPECT_EQ(GetLE16(&b[20]), WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(GetLE32(&b[Find(b, "fact")]), 5u);
}

TEST(WAVWriter, SamplerChunksCarryTuneAndLoop) {
    Ramp S(1, WF_16I, 400);
    S.FineTune = -30;
    S.MiddleNote = 60;
    S.SetLoopPoints(100, 199);
    auto b = Image(S, 50, 399, 0);
    size_t p = Find(b, "smpl");
    EXPECT_EQ(GetLE32(&b[p + 12]), 59u);
    // The pitch fraction in "smpl" can't be negative, so note 60 less 30 cents is written as note
    // 59 plus 70 cents. One cent is 2^32 / 100 = 42949672.96 units.
    EXPECT_EQ(GetLE32(&b[p + 16]), uint32_t(Round(70 * 42949672.96)));
    EXPECT_EQ(GetLE32(&b[p + 28]), 1u);
    // Loop points are stored relative to the written span: 100 - 50 = 50 and 199 - 50 = 149, the
    // end being inclusive.
    EXPECT_EQ(GetLE32(&b[p + 44]), 50u);
    EXPECT_EQ(GetLE32(&b[p + 48]), 149u);
    EXPECT_EQ(S.LoopRegion.ID, 0x20000);
    p = Find(b, "inst");
    // "inst" has a signed detune byte, so here the note stays 60 and the tune -30.
    EXPECT_EQ(b[p], 60);
    EXPECT_EQ(int8_t(b[p + 1]), -30);

    b = Image(S, 150, 399, 0); // the loop starts before the span
    p = Find(b, "smpl");
    // Four bytes before the data is the chunk size: 36 is the fixed part of "smpl" with no loop
    // record after it. Region ID -1 then marks the loop as not written.
    EXPECT_EQ(GetLE32(&b[p - 4]), 36u);
    EXPECT_EQ(GetLE32(&b[p + 28]), 0u);
    EXPECT_EQ(S.LoopRegion.ID, -1);
}

TEST(WAVWriter, AcidStretchFlagAllowsTwoFramesSlack) {
    struct Case { int32_t Frames; bool Guessed; uint32_t Flags; uint32_t Beats; };
    // At 44.1 kHz and 120 beats per minute a beat is 22050 frames, so 88200 frames are exactly 4
    // beats. Two extra frames are tolerated; the third sets bit 4, giving 5. A guessed tempo never
    // sets that bit here and is stored as 0.
    const Case Cases[] = {{88200, false, 1, 4}, {88202, false, 1, 4}, {88203, false, 5, 4}, {88203, true, 1, 4}};
    for (const Case& c : Cases) {
        TWAVSample S(1, WF_16I, c.Frames, true);
        S.Tempo = 120;
        S.IsTempoGuessed = c.Guessed;
        const auto b = Image(S, 0, c.Frames - 1, 0);
        const size_t p = Find(b, "acid");
        EXPECT_EQ(GetLE32(&b[p]), c.Flags) << c.Frames;
        EXPECT_EQ(GetLE32(&b[p + 12]), c.Beats) << c.Frames;
        EXPECT_EQ(GetLEF32(&b[p + 20]), c.Guessed ? 0.0f : 120.0f);
    }
}

TEST(WAVWriter, RoundTripKeepsEveryChunk) {
    for (TWAVFormat Format : {WF_16I, WF_32F})
        for (TWAVNumChans Chans : {1, 2}) {
            Ramp S(Chans, Format, 1000);
            // IP_None relabels the rate without touching the frames, so the ramp can still be
            // compared bit for bit.
            S.SetSmpRate(48000, IP_None);
            S.SetLoopPoints(100, 899);
            S.LoopRegion.Name = "Loop it";
            S.LoopType = LT_Normal;
            S.AddRegion("Intro", 0, 199);
            // An empty name together with an open end must survive the trip as well.
            S.AddRegion("", 300, MaxInt);
            S.Regions[1].Purpose = RP_Beat;
            // The returned index is used from here on, so the test doesn't depend on where the
            // region is inserted.
            const int32_t Down = S.AddRegion("odd", 500, 600);
            S.Regions[Down].Purpose = RP_Downbeat;
            S.Regions[Down].SetInfo("a note");
            S.Regions[Down].KeyNum = 64;
            S.Tempo = 97.5;
            S.IsTempoSynced = true;
            S.MiddleNote = 62;
            S.FineTune = 25;
            S.LowNote = 10; S.HighNote = 100; S.LowVel = 5; S.HighVel = 120;
            S.Title = u"Tïtle";
            S.Comments = u"Some words";
            const auto b = Image(S, 0, 999, 0);
            TWAVSample R;
            ASSERT_EQ(Parse(R, b), 0);
            EXPECT_EQ(R.FNumChans, Chans);
            EXPECT_EQ(R.FFormat, Format);
            EXPECT_EQ(R.FSmpRate, 48000);
            ASSERT_EQ(R.Length, 1000);
            EXPECT_EQ(std::memcmp(R.WAVP, S.WAVP, size_t(S.GetSize())), 0);
            EXPECT_EQ(R.LoopRegion.SampleStart, 100);
            EXPECT_EQ(R.LoopRegion.SampleEnd, 899);
            EXPECT_EQ(R.LoopRegion.Name, "Loop it");
            ASSERT_EQ(R.RegionCount(), 3);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(R.Regions[i].SampleStart, S.Regions[i].SampleStart) << i;
                EXPECT_EQ(R.Regions[i].SampleEnd, S.Regions[i].SampleEnd) << i;
                EXPECT_EQ(R.Regions[i].Name, S.Regions[i].Name) << i;
                EXPECT_EQ(R.Regions[i].Info(), S.Regions[i].Info()) << i;
                EXPECT_EQ(R.Regions[i].Purpose, S.Regions[i].Purpose) << i;
                EXPECT_EQ(R.Regions[i].KeyNum, S.Regions[i].KeyNum) << i;
            }
            EXPECT_FLOAT_EQ(R.Tempo, 97.5);
            EXPECT_TRUE(R.IsTempoSynced);
            EXPECT_EQ(R.MiddleNote, 62);
            // The tune passes through a rounded 32-bit fraction whose step is about 2.3e-8 cents,
            // hence a tolerance instead of equality.
            EXPECT_NEAR(R.FineTune, 25, 1e-6);
            EXPECT_EQ(R.LowNote, 10); EXPECT_EQ(R.HighNote, 100);
            EXPECT_EQ(R.LowVel, 5); EXPECT_EQ(R.HighVel, 120);
            EXPECT_EQ(R.Title, S.Title);
            EXPECT_EQ(R.Comments, S.Comments);
        }
}

TEST(WAVWriter, FlagsLeaveOutWhatTheyName) {
    Ramp S(1, WF_16I, 100);
    S.SetLoopPoints(10, 20);
    S.AddRegion("a", 30, 40);
    using V = std::vector<std::string>;
    struct Case { uint32_t Flags; V Chunks; };
    // The loop and the one region give each optional chunk something to hold. Leaving out regions
    // drops "strc" and "cue " but both LIST chunks remain; leaving out the audio drops "fmt " and
    // "data" while the container stays.
    const Case Cases[] = {
        {0, {"fmt ", "data", "smpl", "inst", "acid", "strc", "cue ", "LIST", "LIST"}},
        {WW_NoRegions, {"fmt ", "data", "smpl", "inst", "acid", "LIST", "LIST"}},
        {WW_NoStrc, {"fmt ", "data", "smpl", "inst", "acid", "cue ", "LIST", "LIST"}},
        {WW_NoAudio | WW_NoStrc, {"smpl", "inst", "acid", "cue ", "LIST", "LIST"}},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(TopChunks(Image(S, 0, 99, c.Flags)), c.Chunks) << c.Flags;
    // No container: the image starts with its first chunk.
    const auto b = Image(S, 0, 99, WW_NoContainer | WW_NoMetadata);
    // TopChunks can't be used here, since it skips a 12-byte container header that this image
    // doesn't have.
    EXPECT_EQ(std::memcmp(&b[0], "fmt ", 4), 0);
}

TEST(WAVWriter, DataSpaceCountsFramesItLeavesOut) {
    Ramp S(1, WF_16I, 7); // 14 bytes of frames
    S.Title = u"ab";                    // INAM of 3 bytes: padded
    TMemoryStream Stream;
    WriteWAVToStream(S, Stream, 0, 6, WW_DataSpace);
    const auto* p = static_cast<const uint8_t*>(Stream.Memory());
    std::vector<uint8_t> b(p, p + Stream.GetSize());
    EXPECT_EQ(WAVDataPosition, 44);
    // The data size announces the 14 bytes although the stream doesn't hold them, and the RIFF
    // size counts them too. The caller is to put the frames at WAVDataPosition, as is done below.
    EXPECT_EQ(GetLE32(&b[40]), 14u);
    EXPECT_EQ(GetLE32(&b[4]), uint32_t(b.size() + 14 - 8));
    // With the frames put where they belong, the image reads back whole.
    b.insert(b.begin() + WAVDataPosition, S.WAVP, S.WAVP + 14);
    TWAVSample R;
    ASSERT_EQ(Parse(R, b), 0);
    EXPECT_EQ(R.Length, 7);
    EXPECT_EQ(R.Title, u"ab");
}

TEST(WAVWriter, OddLabelsArePadded) {
    Ramp S(1, WF_16I, 100);
    S.AddRegion("abc", 10, 20); // "labl" of 8 bytes, "ltxt" 20
    S.AddRegion("ab", 30, 40);  // "labl" of 7 bytes: one pad byte
    const auto b = Image(S, 0, 99, 0);
    // Find returns 8 bytes past the match, but "adtl" is a list type of 4 bytes with no size after
    // it. Going back 8 and forward 4 lands on the first chunk in the list.
    const size_t List = Find(b, "adtl") - 8 + 4;
    for (size_t c = List; c + 8 <= b.size() && c < List + GetLE32(&b[List - 8 + 4]);) {
        EXPECT_EQ(c % 2, 0u);
        c += 8 + GetLE32(&b[c + 4]) + (GetLE32(&b[c + 4]) & 1);
    }
    TWAVSample R;
    ASSERT_EQ(Parse(R, b), 0);
    ASSERT_EQ(R.RegionCount(), 2);
    // Reading the second name and end correctly shows that the pad byte was neither lost nor taken
    // for data.
    EXPECT_EQ(R.Regions[1].Name, "ab");
    EXPECT_EQ(R.Regions[1].SampleEnd, 40);
}

// Chunks written alone (render and recording files) are padded by their own size, whatever the
// last image written was: one that started at an odd offset once shifted every later pad.
TEST(WAVWriter, LoneChunksPadByTheirOwnSize) {
    Ramp S(1, WF_16I, 7);
    TMemoryStream Previous;
    const uint8_t Lead = 0;
    // One byte ahead of the image puts its chunks at odd offsets, the state that must not leak
    // into the chunks written next.
    Previous.WriteBuffer(&Lead, 1);
    WriteWAVToStream(S, Previous, 0, 6, 0);
    for (uint32_t Size : {3u, 4u}) {
        TMemoryStream Stream;
        const uint8_t Bytes[4] = {1, 2, 3, 4};
        WriteRIFFChunk(Stream, "test", Bytes, Size);
        WriteRIFFStringChunk(Stream, "INAM", "ab");
        // Both sizes give 24 bytes: 3 is padded to 4, and "ab" with its closing zero is 3 bytes,
        // also padded to 4.
        EXPECT_EQ(Stream.GetSize(), 8 + int64_t(Size + (Size & 1)) + 8 + 4) << Size;
    }
}

TEST(WAVWriter, EmptySampleWritesEmptyData) {
    TWAVSample S;
    TWAVSample R;
    // A span of 0 to -1 holds no frames; the image must still parse without an error.
    EXPECT_EQ(Parse(R, Image(S, 0, -1, 0)), 0);
    EXPECT_EQ(R.Length, 0);
}

// sox reads what we write with the same format, length and loop.
TEST(WAVWriter, IndependentReaderAgrees) {
    TempFile File("writer_sox.wav");
    Ramp S(2, WF_16I, 4410);
    S.SetLoopPoints(441, 4000);
    SaveWAVFile(S, Utf8ToUtf16(File.Path));
    struct Case { const char* Option; const char* Want; };
    const Case Cases[] = {{"-r", "44100"}, {"-c", "2"}, {"-s", "4410"}, {"-b", "16"}, {"-e", "Signed Integer PCM"}};
    for (const Case& c : Cases) {
        // Error output is merged in, so a missing tool or a complaint about the file appears in
        // the failed comparison.
        const std::string Command = std::string("soxi ") + c.Option + " '" + File.Path + "' 2>&1";
        FILE* Pipe = popen(Command.c_str(), "r");
        ASSERT_TRUE(Pipe);
        char Line[256] = {};
        ASSERT_TRUE(std::fgets(Line, sizeof Line, Pipe));
        pclose(Pipe);
        // fgets keeps the line end, so the expected text needs one too.
        EXPECT_EQ(std::string(Line), std::string(c.Want) + "\n") << c.Option;
    }
    FILE* Pipe = popen(("sndfile-info '" + File.Path + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(Pipe);
    std::string Info;
    char Buffer[512];
    while (std::fgets(Buffer, sizeof Buffer, Pipe))
        Info += Buffer;
    pclose(Pipe);
    EXPECT_NE(Info.find("Start :   441"), std::string::npos) << Info;
    // The loop end is inclusive in the file as well as in the sample, so 4000 comes back
    // unchanged.
    EXPECT_NE(Info.find("End :  4000"), std::string::npos) << Info;
}

namespace {

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string, not
// an error.
std::string ReadAll(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

// A save that cannot complete leaves the previous file as it was and says why.
TEST(WAVWriter, FailedSaveKeepsThePreviousFile) {
    TempFile File("writer_keep.wav");
    Ramp Small(1, WF_16I, 100);
    SaveWAVFile(Small, Utf8ToUtf16(File.Path));
    const std::string Before = ReadAll(File.Path);

    // The disk fills up halfway through the frames.
    rlimit Old;
    getrlimit(RLIMIT_FSIZE, &Old);
    rlimit Limited = Old;
    // Lowers only the soft limit, which can be raised again without privileges. The big sample
    // needs 400000 bytes, so the write stops partway at 65536.
    Limited.rlim_cur = 64 * 1024;
    // By default this signal ends the process when the limit is hit. Ignored, it lets the write
    // return an error that the save can report.
    auto* OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Limited), 0);
    Ramp Big(2, WF_16I, 100000);
    std::u16string Message;
    try {
        SaveWAVFile(Big, Utf8ToUtf16(File.Path));
    } catch (const EWriteError& E) {
        Message = E.Message;
    }
    // The limit holds for the whole process, so it is lifted before any check and before the tests
    // that follow.
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(Message.rfind(u"Cannot save the file", 0), 0u) << Utf16ToUtf8(Message);
    EXPECT_EQ(ReadAll(File.Path), Before);

    // A folder that cannot be written to.
    EXPECT_THROW(SaveWAVFile(Small, u"/proc/vn_no_such_folder/x.wav"), EFCreateError);

    // No temporary file is left beside the target.
    const std::string Folder = File.Path.substr(0, File.Path.find_last_of('/'));
    // grep -c prints a count even when nothing matches, so there is a line to read in the good
    // case.
    FILE* Pipe = popen(("ls '" + Folder + "' | grep -c '" + File.Path.substr(Folder.size() + 1) + ".saving' ").c_str(), "r");
    char Line[32] = {};
    ASSERT_TRUE(Pipe && std::fgets(Line, sizeof Line, Pipe));
    pclose(Pipe);
    EXPECT_EQ(std::string(Line), "0\n");
}

TEST(WAVWriter, SaveKeepsPermissionsOfTheReplacedFile) {
    TempFile File("writer_mode.wav");
    Ramp S(1, WF_16I, 10);
    SaveWAVFile(S, Utf8ToUtf16(File.Path));
    // The second save must carry this mode over to the file that replaces the first one; a newly
    // created file would get its mode from the process defaults.
    chmod(File.Path.c_str(), 0640);
    SaveWAVFile(S, Utf8ToUtf16(File.Path));
    struct stat St;
    ASSERT_EQ(stat(File.Path.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0640u);
}

// A folder that refuses new files: the save fails before it touches the old file. Without root
// the folder's mode does it; root passes by modes, so there the folder is made immutable.
TEST(WAVWriter, SaveIntoAReadOnlyFolderKeepsThePreviousFile) {
    const vntest::TTempFolder Temp;
    const std::string& Folder = Temp.Folder;
    const std::string Path = Temp.Path("keep.wav");
    Ramp Small(1, WF_16I, 100), Big(2, WF_16I, 1000);
    SaveWAVFile(Small, Utf8ToUtf16(Path));
    const std::string Before = ReadAll(Path);
    chmod(Folder.c_str(), 0555);
    const int Dir = open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
    int Flags = 0;
    bool Immutable = false;
    // If writing is still permitted after the chmod, the mode doesn't bind this user and the
    // immutable flag is tried. It fails quietly where the file system or the privileges don't
    // allow it.
    if (access(Folder.c_str(), W_OK) == 0 && ioctl(Dir, FS_IOC_GETFLAGS, &Flags) == 0) {
        Flags |= FS_IMMUTABLE_FL;
        Immutable = ioctl(Dir, FS_IOC_SETFLAGS, &Flags) == 0;
    }
    const bool ReadOnly = access(Folder.c_str(), W_OK) != 0 || Immutable;
    std::u16string Message;
    if (ReadOnly) {
        try {
            SaveWAVFile(Big, Utf8ToUtf16(Path));
        } catch (const EFCreateError& E) {
            Message = E.Message;
        }
    }
    if (Immutable) {
        // Clears just the added bit and keeps the folder's other flags. This has to precede the
        // chmod and the removal of the folder, because an immutable folder refuses both.
        Flags &= ~FS_IMMUTABLE_FL;
        ioctl(Dir, FS_IOC_SETFLAGS, &Flags);
    }
    close(Dir);
    chmod(Folder.c_str(), 0755);
    // Read before the skip below, which leaves the test at once; by then the folder has been
    // restored either way.
    const std::string After = ReadAll(Path);
    if (!ReadOnly)
        GTEST_SKIP() << "no way to make a folder read-only here";
    EXPECT_EQ(Message.rfind(u"Cannot create the file \"" + Utf8ToUtf16(Path) + u"\": ", 0), 0u) << Utf16ToUtf8(Message);
    EXPECT_EQ(After, Before);
}

namespace {

// A sample whose frames take more than 4 GB, as a compressed sample's may; they are a hole in
// the file, so no disk is used.
struct Past4GB : TWAVSample {
    Past4GB() : TWAVSample(2, WF_16I, 10, true) {}
    void WriteWAVPFromTo(TStream& Stream, int32_t, int32_t) override {
        // The shift is done in 64 bits, as 5 << 30 doesn't fit in an int. Seeking alone doesn't
        // lengthen a file, so the single byte after it fixes the size at just over 5 GiB.
        Stream.Seek(int64_t(5) << 30, TSeekOrigin::soCurrent);
        const uint8_t Zero = 0;
        Stream.WriteBuffer(&Zero, 1);
    }
};

} // namespace

TEST(WAVWriter, ImagesPast4GBAreRefused) {
    TempFile File("writer_huge.wav");
    Ramp Small(1, WF_16I, 100);
    SaveWAVFile(Small, Utf8ToUtf16(File.Path));
    const std::string Before = ReadAll(File.Path);
    Past4GB Huge;
    std::u16string Message;
    try {
        SaveWAVFile(Huge, Utf8ToUtf16(File.Path));
    } catch (const EWriteError& E) {
        Message = E.Message;
    }
    // The RIFF and data sizes are 32-bit fields, so such an image can't be described and must be
    // refused, leaving the old file in place.
    EXPECT_NE(Message.find(u"more than 4 GB"), std::u16string::npos) << Utf16ToUtf8(Message);
    EXPECT_EQ(ReadAll(File.Path), Before);
}

// A disk-kept sample is written from its file views; when its file no longer holds the frames
// the save fails instead of writing a file with a hole.
TEST(WAVWriter, DiskKeptSampleIsSavedFromItsFileOrNotAtAll) {
    TempFile Source("writer_source.wav"), Target("writer_target.wav");
    Ramp Long(2, WF_16I, 300000);
    SaveWAVFile(Long, Utf8ToUtf16(Source.Path));
    TWAVSample Disk;
    // Set before loading, since the load decides whether the frames go to memory.
    Disk.KeepOnDisk = true;
    ASSERT_EQ(LoadWAVFile(Disk, Utf8ToUtf16(Source.Path)), 0);
    // Without this the rest could pass on frames held in memory and prove nothing about reading
    // from the file.
    ASSERT_FALSE(Disk.IsInRAM());
    SaveWAVFile(Disk, Utf8ToUtf16(Target.Path));
    TWAVSample Back;
    ASSERT_EQ(LoadWAVFile(Back, Utf8ToUtf16(Target.Path)), 0);
    ASSERT_EQ(Back.Length, Long.Length);
    EXPECT_EQ(std::memcmp(Back.WAVP, Long.WAVP, size_t(Long.GetSize())), 0);

    const std::string Before = ReadAll(Target.Path);
    // The frames alone take 300000 * 4 = 1200000 bytes, so about half of them are now missing from
    // the source while Disk still counts the full length.
    ASSERT_EQ(truncate(Source.Path.c_str(), 600000), 0);
    std::u16string Message;
    try {
        SaveWAVFile(Disk, Utf8ToUtf16(Target.Path));
    } catch (const EWriteError& E) {
        Message = E.Message;
    }
    EXPECT_EQ(Message.rfind(u"Cannot save the file", 0), 0u) << Utf16ToUtf8(Message);
    // The target must still hold the complete first save, not a shorter or zero-filled one.
    EXPECT_EQ(ReadAll(Target.Path), Before);
    Disk.FreeWAVP(true);
}
