// The one loader of sample files: which extensions pick which loader, the progress text, the
// slice grid beside the file, and broken copies of every kind going through without harm.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "Units/audio/SliceGrid.h"
#include "Units/audio/SmpLoader.h"
#include "Units/audio/WAV.h"
#include "testing/ProgressRecorder.h"
#include "WAVBuilder.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"

namespace {

// The texts of the reports, which name no object and no position.
std::vector<std::string> TextsOf(const vntest::TProgressRecorder& Progress) {
    // Checks each report while the texts are gathered, so the callers need to compare only the
    // texts.
    for (const vntest::TProgressCall& C : Progress.Calls) {
        EXPECT_EQ(C.Obj, nullptr);
        EXPECT_EQ(C.Pos, 0);
        EXPECT_EQ(C.Total, 0);
    }
    return Progress.Texts();
}

// 64 mono frames of 16 bits. The low byte wraps past 255 while the high byte counts up, so the
// values keep rising.
std::vector<uint8_t> SmallWAV() {
    WAVBuilder B;
    B.Chunk("fmt ", WAVBuilder::Fmt(1, 1, 22050, 16));
    std::vector<uint8_t> Data;
    for (int i = 0; i < 64; ++i)
        Data.insert(Data.end(), {uint8_t(i * 7), uint8_t(i)});
    B.Chunk("data", Data);
    return B.Riff();
}

// A missing fixture gives an empty vector, which the broken-copies test asserts against before
// using it.
std::vector<uint8_t> ReadFixture(const std::string& Name) {
    std::ifstream F(std::string(VN_TEST_DATA) + "/" + Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), {}};
}

} // namespace

TEST(SampleFileTypes, ByExtensionIgnoringCase) {
    // Audio is the answer for plain sample files, Channel the one for a channel, which also takes
    // instruments, presets and speech.
    struct Case { const char16_t* Name; int32_t Audio, Channel; };
    // Only the part after the last dot of the file name counts: a dot in a folder name is ignored,
    // "a.wav.mp3" is an MP3, and a bare "wav" has no extension.
    const Case Cases[] = {
        {u"song.Wav", SFT_WAV, SFT_WAV},      {u"SONG.WAV", SFT_WAV, SFT_WAV},
        {u"song.wave", SFT_None, SFT_None},   {u"dir.wav/song", SFT_None, SFT_None},
        {u"wav", SFT_None, SFT_None},         {u"a.xi", SFT_None, SFT_XI},
        {u"a.syn", SFT_None, SFT_SynthPreset}, {u"a.Ds", SFT_None, SFT_VaziZozur},
        {u"a.speech", SFT_None, SFT_Speech},  {u"a.rx2", SFT_REX, SFT_REX},
        {u"a.rex", SFT_REX, SFT_REX},         {u"a.rcy", SFT_REX, SFT_REX},
        {u"a.mp3", SFT_MP3, SFT_MP3},         {u"a.aif", SFT_AIFF, SFT_AIFF},
        {u"a.aiff", SFT_AIFF, SFT_AIFF},      {u"a.snd", SFT_AIFF, SFT_AIFF},
        {u"a.ogg", SFT_Ogg, SFT_Ogg},         {u"a.wv", SFT_WavPack, SFT_WavPack},
        {u"a.flac", SFT_FLAC, SFT_FLAC},      {u"a.wav.mp3", SFT_MP3, SFT_MP3},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(GetSampleFileType(C.Name), C.Audio) << Utf16ToUtf8(C.Name);
        EXPECT_EQ(GetChannelSampleFileType(C.Name), C.Channel) << Utf16ToUtf8(C.Name);
    }
}

TEST(SampleFileTypes, LoadingTextNamesTheVerb) {
    struct Case { const char* File; const char* Text; };
    const Case Cases[] = {
        {"Dir/Drum.WAV", "Loading: drum.wav"}, {"x/Beat.aiff", "Loading: beat.aiff"},
        {"x/Pad.WV", "Loading: pad.wv"},       {"x/Loop.rx2", "Importing: loop.rx2"},
        {"x/Song.mp3", "Decoding: song.mp3"},  {"x/Song.ogg", "Decoding: song.ogg"},
        {"x/Song.flac", "Decoding: song.flac"},
    };
    for (const Case& C : Cases) {
        // A new recorder for each case, so the comparison sees the reports of one load.
        vntest::TProgressRecorder Progress;
        TWAVSample S;
        // The files do not exist, so the load fails, yet its text must already have been reported.
        // The text shows the name in lower case and without its folder.
        EXPECT_NE(LoadSampleFile(S, AnsiToUnicode(std::string("/nonexistent/") + C.File)), 0);
        EXPECT_EQ(TextsOf(Progress), std::vector<std::string>{C.Text});
    }
    vntest::TProgressRecorder Progress; // an unknown kind does nothing at all
    TWAVSample S;
    EXPECT_EQ(LoadSampleFile(S, u"/nonexistent/song.wave"), -1);
    EXPECT_TRUE(Progress.Calls.empty());
}

TEST(SampleFileTypes, ChannelKindsNeedTheChannelsSettings) {
    TempFile F("inst.xi");
    F.Write({'E', 'x'});
    TWAVSample S;
    // Without settings an instrument is an unknown kind, answered with -1. With them the same file
    // reaches the XI loader, which refuses its two bytes.
    EXPECT_EQ(LoadSampleFile(S, AnsiToUnicode(F.Path)), -1);
    TSampleRenderSettings Settings;
    EXPECT_EQ(LoadSampleFile(S, AnsiToUnicode(F.Path), &Settings), 2); // not an instrument
    // Without their libraries the renderers and the speech loader answer as their loaders do.
    EXPECT_EQ(LoadSampleFile(S, u"/nonexistent/a.syn", &Settings), -1);
    EXPECT_EQ(LoadSampleFile(S, u"/nonexistent/a.ds", &Settings), -1);
    EXPECT_EQ(LoadSampleFile(S, u"/nonexistent/a.speech", &Settings), SpeechLibraryMissing);
    // REX counts as a plain audio kind, so it reaches its loader without settings, and the 5 is
    // that loader's own failure code.
    EXPECT_EQ(LoadSampleFile(S, u"/nonexistent/a.rx2"), 5);
}

TEST(SampleFileTypes, SliceGridBesideTheFileGivesRegions) {
    // The two names differ in extension alone, which is how the loader finds the grid that belongs
    // to the audio.
    TempFile Audio("grid.wav"), Grid("grid.DQG");
    Audio.Write(SmallWAV());
    TWAVSample Source;
    // Loaded before the grid is written, so there are no regions yet; the load at the end of the
    // test must find two.
    ASSERT_EQ(LoadSampleFile(Source, AnsiToUnicode(Audio.Path)), 0);
    EXPECT_EQ(Source.SampleFileName, AnsiToUnicode(Audio.Path));
    EXPECT_EQ(Source.RegionCount(), 0);
    Source.AddRegion("a", 0, MaxInt);
    Source.AddRegion("b", 32, MaxInt);
    {
        // The inner block closes the stream, so the grid is completely written before the loader
        // opens it.
        TFileStream Out(AnsiToUnicode(Grid.Path), fmCreate);
        BuildSliceGrid(Source, Out, 1.0);
    }
    TWAVSample S;
    ASSERT_EQ(LoadSampleFile(S, AnsiToUnicode(Audio.Path)), 0);
    ASSERT_EQ(S.RegionCount(), 2);
    EXPECT_EQ(S.Regions[1].SampleStart, 32);
}

// Every prefix and bit flips of one file of each kind our own parsers read: a clean result
// code, never a crash (the sanitizers watch the reads).
TEST(SampleFileTypes, BrokenCopiesOfEveryKindFailCleanly) {
    std::vector<uint8_t> XI(296, 0);
    std::memcpy(XI.data(), "Extended Instrument:", 20);
    XI.insert(XI.end(), {1, 0, 16, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0x11});
    // Fills the rest of the 40-byte sample header, so the 16 bytes of data added next start at
    // 338.
    XI.resize(298 + 40, 'n');
    XI.insert(XI.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    struct Kind { const char* Name; std::vector<uint8_t> Bytes; };
    const Kind Kinds[] = {
        {"k.wav", SmallWAV()},
        {"k.aif", ReadFixture("marked.aif")},
        {"k.xi", XI},
        {"k.rx2", {'C', 'A', 'T', ' ', 0, 0, 0, 4, 'R', 'E', 'X', '2'}},
    };
    TSampleRenderSettings Settings;
    for (const Kind& K : Kinds) {
        ASSERT_FALSE(K.Bytes.empty()) << K.Name;
        TempFile F(K.Name);
        const std::u16string Path = AnsiToUnicode(F.Path);
        // Runs from an empty file up to and including the whole one. The result is not checked,
        // because a cut copy may still load.
        for (size_t Length = 0; Length <= K.Bytes.size(); ++Length) {
            F.Write(std::vector<uint8_t>(K.Bytes.begin(), K.Bytes.begin() + Length));
            TWAVSample S;
            LoadSampleFile(S, Path, &Settings);
        }
        // Steps of 3 share no factor with 8, so eight flips in a row reach each of the eight bit
        // positions, and every byte is hit two or three times.
        for (size_t Bit = 0; Bit < K.Bytes.size() * 8; Bit += 3) {
            std::vector<uint8_t> Flipped = K.Bytes;
            Flipped[Bit / 8] ^= uint8_t(1u << (Bit % 8));
            F.Write(Flipped);
            TWAVSample S;
            // Reading the peak over the full length touches the loaded frames, so a length larger
            // than its data would show up here. The empty check keeps the last index from becoming
            // -1.
            if (LoadSampleFile(S, Path, &Settings) == 0 && !S.IsEmpty())
                S.GetPeakFromTo(0, S.Length - 1);
        }
    }
}
