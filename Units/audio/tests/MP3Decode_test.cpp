// MP3 files decoded as the independent decoder tool decodes them, with their tags; damaged
// files fail with a code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CodecTestFiles.h"
#include "Units/audio/MP3Files.h"
#include "Units/audio/MP3Frames.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "platform/win/CodePage.h"

using namespace vntest;

namespace {

// The largest difference, in 16-bit steps, between the tool's values and the sample's.
int MaxDifference(const std::vector<int16_t>& Tool, const TWAVSample& S) {
    int Worst = 0;
    for (size_t i = 0; i < Tool.size(); ++i) {
        // The tool's values are interleaved: in stereo, i = 5 is frame 2, channel 1. The factor
        // 32768 brings the sample back to 16-bit steps. The loop runs over the tool's count, so
        // callers compare the lengths first.
        const int v = int(std::lrint(S.GetSampleAt(int32_t(i / S.FNumChans), int32_t(i % S.FNumChans)) * 32768));
        Worst = std::max(Worst, std::abs(v - Tool[i]));
    }
    return Worst;
}

// Encodes a tone with lame; Options may add tags.
std::string MakeMP3(const TTempFolder& T, const std::string& Name, int Channels, int Rate, int Frames,
                    const std::string& Options = "") {
    WriteWav16(T.Path(Name + ".wav"), Channels, Rate, TestTone(Channels, Frames, Rate));
    // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded and
    // the test goes on. Calls with the same Name overwrite the earlier files.
    EXPECT_TRUE(RunTool("lame --quiet " + Options + " " + T.Path(Name + ".wav") + " " + T.Path(Name + ".mp3")));
    return T.Path(Name + ".mp3");
}

std::vector<int16_t> ToolDecode(const TTempFolder& T, const std::string& File) {
    // Each call writes the same tool.wav, so the values are read back into memory at once.
    EXPECT_TRUE(RunTool("mpg123 -q -w " + T.Path("tool.wav") + " " + File));
    return ReadWav16(T.Path("tool.wav"));
}

} // namespace

TEST(MP3Decode, DecodesLikeTheToolWithRateChannelsAndTags) {
    VN_REQUIRE_TOOLS("lame", "mpg123");
    TTempFolder T;
    struct Case { int Channels, Rate, Frames; const char* Options; };
    // The last case runs 15 seconds at 192 kbit/s, about 360000 bytes, which is more than five
    // pieces of 64 KB.
    const Case Cases[] = {
        {2, 44100, 44100, "-b 128 --add-id3v2 --tt Riff --tc \"Played loud\" --tv TBPM=128.5"},
        {1, 22050, 30000, "-b 64 --id3v1-only --tt Mono --tc Note"},
        {2, 48000, 20000, "-V 2"},
        {2, 44100, 44100 * 15, "-b 192"}, // several 64 KB pieces of the stream
    };
    for (const Case& c : Cases) {
        const std::string File = MakeMP3(T, "t", c.Channels, c.Rate, c.Frames, c.Options);
        const std::vector<int16_t> Tool = ToolDecode(T, File);
        TWAVSample S;
        ASSERT_EQ(LoadMP3File(Utf8ToUtf16(File), S), 0) << c.Options;
        EXPECT_EQ(S.FNumChans, c.Channels) << c.Options;
        EXPECT_EQ(S.FSmpRate, c.Rate) << c.Options;
        EXPECT_EQ(S.FFormat, WF_16I) << c.Options;
        // The encoder's delay and padding are gone: the length is the encoded one.
        EXPECT_EQ(S.Length, c.Frames) << c.Options;
        // This must stop the test on a mismatch, since MaxDifference indexes the sample by the
        // tool's length.
        ASSERT_EQ(size_t(S.Length) * c.Channels, Tool.size()) << c.Options;
        EXPECT_LE(MaxDifference(Tool, S), 1) << c.Options;
        EXPECT_EQ(S.SampleFileName, Utf8ToUtf16(File));
    }
    TWAVSample S;
    ASSERT_EQ(LoadMP3File(Utf8ToUtf16(MakeMP3(T, "t", 2, 44100, 4410, Cases[0].Options)), S), 0);
    EXPECT_EQ(S.Title, u"Riff");
    EXPECT_EQ(S.Comments, u"Played loud");
    EXPECT_EQ(S.Tempo, 128.5);
    EXPECT_FALSE(S.IsTempoGuessed);
    ASSERT_EQ(LoadMP3File(Utf8ToUtf16(MakeMP3(T, "t", 1, 22050, 4410, Cases[1].Options)), S), 0);
    EXPECT_EQ(S.Title, u"Mono");
    EXPECT_EQ(S.Comments, u"Note");
    // S still held 128.5 from the file before. The second file has no tempo tag, so 0 shows that
    // loading resets the field.
    EXPECT_EQ(S.Tempo, 0);
}

TEST(MP3Decode, TagsAndJunkBeforeTheFramesAreSkipped) {
    VN_REQUIRE_TOOLS("lame", "mpg123");
    TTempFolder T;
    const std::vector<uint8_t> Plain = ReadBytes(MakeMP3(T, "t", 2, 44100, 22050, "-b 160"));
    TWAVSample Want;
    ASSERT_EQ(LoadMP3File(T.Path16("t.mp3"), Want), 0);
    // A 10-byte ID3v2 header announcing 1000 bytes, whose body looks like frames.
    std::vector<uint8_t> Tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 7, 0x68};
    // The header's size bytes carry seven bits each: 7 * 128 + 104 = 1000, the count of this loop.
    // The body repeats FF FB 90 90, which reads as a frame header every four bytes, so a loader
    // that searched inside the tag would find false frames.
    for (int i = 0; i < 1000; ++i)
        Tagged.push_back(i % 4 == 0 ? 0xFF : i % 4 == 1 ? 0xFB : 0x90);
    Tagged.insert(Tagged.end(), Plain.begin(), Plain.end());
    WriteBytes(T.Path("tagged.mp3"), Tagged);
    TWAVSample S;
    ASSERT_EQ(LoadMP3File(T.Path16("tagged.mp3"), S), 0);
    ASSERT_EQ(S.Length, Want.Length);
    // The frames are the same as in the plain file, so the result must match bit for bit, without
    // the tolerance used against the tool.
    EXPECT_EQ(std::memcmp(S.WAVP, Want.WAVP, size_t(S.GetSize())), 0);
    // Junk that is no tag goes to the decoder too, which finds the frames after it.
    std::vector<uint8_t> Junk(3000, 0x42);
    Junk.insert(Junk.end(), Plain.begin(), Plain.end());
    WriteBytes(T.Path("junk.mp3"), Junk);
    // The reference is the tool's reading of the same junk file, not the plain sample, because the
    // length may depend on how the start is found.
    const std::vector<int16_t> Tool = ToolDecode(T, T.Path("junk.mp3"));
    ASSERT_EQ(LoadMP3File(T.Path16("junk.mp3"), S), 0);
    ASSERT_EQ(size_t(S.Length) * 2, Tool.size());
    EXPECT_LE(MaxDifference(Tool, S), 1);
}

TEST(MP3Decode, DamagedFilesFailWithACodeAndAClearedSample) {
    VN_REQUIRE_TOOLS("lame", "mpg123");
    TTempFolder T;
    const std::vector<uint8_t> Good = ReadBytes(MakeMP3(T, "t", 1, 22050, 8000, "-b 32"));
    TWAVSample S;
    // S is reused and given an old title before every load, so a failure must clear what was there
    // and not merely leave an empty sample untouched.
    auto Load = [&](const std::vector<uint8_t>& Bytes) {
        WriteBytes(T.Path("x.mp3"), Bytes);
        S.Title = u"old";
        const int32_t r = LoadMP3File(T.Path16("x.mp3"), S);
        if (r != 0) {
            EXPECT_TRUE(S.IsEmpty());
            EXPECT_TRUE(S.Title.empty());
        }
        return r;
    };
    EXPECT_EQ(Load(std::vector<uint8_t>(Good.begin(), Good.begin() + 200)), 1); // less than two frames
    // The first cut is an empty file. At 32 kbit/s and 22050 Hz a frame takes about 104 bytes, so
    // steps of 53 cut nearly every frame at two places.
    for (size_t Cut = 0; Cut < Good.size(); Cut += 53) {
        const int32_t r = Load(std::vector<uint8_t>(Good.begin(), Good.begin() + ptrdiff_t(Cut)));
        EXPECT_TRUE(r == 0 || r == 1 || r == 3) << Cut;
    }
    // 37 and 8 share no factor, so the flipped bit visits all eight positions within a byte as the
    // loop moves on. Each round starts from a fresh copy, which keeps the damage to one bit.
    for (size_t Bit = 0; Bit < Good.size() * 8; Bit += 37) {
        std::vector<uint8_t> b = Good;
        b[Bit / 8] ^= uint8_t(1 << (Bit % 8));
        const int32_t r = Load(b);
        // Damage may go unnoticed by the decoder, so success is allowed as well; another code or a
        // crash is not.
        EXPECT_TRUE(r == 0 || r == 1 || r == 3) << Bit;
    }
}

TEST(MP3Decode, MP3InAWAVFileLoadsLikeTheMP3File) {
    VN_REQUIRE_TOOLS("lame", "mpg123");
    TTempFolder T;
    const std::vector<uint8_t> Stream = ReadBytes(MakeMP3(T, "t", 2, 32000, 16000, "-b 96"));
    TWAVSample Want;
    ASSERT_EQ(LoadMP3File(T.Path16("t.mp3"), Want), 0);
    // The frame length follows from the rate: 144 * 96000 / 32000 = 432 bytes. The record is 30
    // bytes long, the size written into the fmt chunk header below.
    const std::vector<uint8_t> Format = MP3SourceFormat(2, 32000, 96, 432);
    std::vector<uint8_t> File = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 30, 0, 0, 0};
    File.insert(File.end(), Format.begin(), Format.end());
    File.insert(File.end(), {'d', 'a', 't', 'a'});
    // The chunk length is stored low byte first.
    for (int i = 0; i < 4; ++i) File.push_back(uint8_t(Stream.size() >> (8 * i)));
    File.insert(File.end(), Stream.begin(), Stream.end());
    // The RIFF length leaves out its own 8-byte header and is known only once all chunks are in
    // place, so it is patched in at offset 4 at the end.
    const uint32_t Riff = uint32_t(File.size() - 8);
    for (int i = 0; i < 4; ++i) File[4 + i] = uint8_t(Riff >> (8 * i));
    WriteBytes(T.Path("mp3.wav"), File);
    TWAVSample S;
    ASSERT_EQ(LoadWAVFile(S, T.Path16("mp3.wav")), 0);
    EXPECT_EQ(S.FSmpRate, 32000);
    ASSERT_EQ(S.Length, Want.Length);
    // Both loaders must end in the same decoded samples, so the container may not change a single
    // byte.
    EXPECT_EQ(std::memcmp(S.WAVP, Want.WAVP, size_t(S.GetSize())), 0);
}
