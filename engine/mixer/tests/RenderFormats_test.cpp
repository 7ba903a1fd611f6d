// Renders of the demo project to every format at once, each file read back by its own tools
// against the WAV file of the same render.
#include "engine/mixer/tests/RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace vntest;

namespace {

// Run from a folder that exists whatever the tests before did.
std::string Tool(const std::string& Command) { return ToolOutput("cd / && " + Command, true); }

// This is a plain sum of squares, not divided by the count. Both vectors in AlignedSNR have the
// same length, so the count cancels in their ratio.
double PowerOf(const std::vector<double>& V)
{
    double P = 0;
    for (double X : V)
        P += X * X;
    return P;
}

// Signal-to-noise of Decoded against Reference, at the offset where they match best.
double AlignedSNR(const std::vector<int32_t>& Reference, const std::vector<int32_t>& Decoded, int32_t MaxShift,
                  int32_t& BestShift)
{
    double Best = -1e9;
    // Leaving MaxShift frames off the end keeps F + Shift inside a Decoded of the same length as
    // Reference. The subtraction is unsigned, so Reference must hold more than MaxShift frames.
    const size_t Length = Reference.size() / 2 - size_t(MaxShift);
    for (int32_t Shift = 0; Shift <= MaxShift; ++Shift) {
        std::vector<double> Signal, Noise;
        // Only the left side of one frame in seven is compared. With 151200 frames and a MaxShift
        // of 3000 that is about 21000 frames for each of 3001 shifts, which keeps the search
        // affordable.
        for (size_t F = 0; F < Length; F += 7) {
            if (2 * (F + size_t(Shift)) >= Decoded.size())
                break;
            const double R = Reference[2 * F], D = Decoded[2 * (F + size_t(Shift))];
            Signal.push_back(R);
            Noise.push_back(D - R);
        }
        // The floor of 1e-9 keeps the division finite when the samples are identical. A signal
        // with no power gives minus infinity, which never beats Best. A result of 20 dB means the
        // signal has 100 times the power of the error.
        const double SNR = 10 * std::log10(PowerOf(Signal) / std::max(PowerOf(Noise), 1e-9));
        // The strict comparison keeps the smallest shift among equals. When no shift gives a
        // usable ratio, BestShift stays as the caller set it and -1e9 is returned.
        if (SNR > Best) {
            Best = SNR;
            BestShift = Shift;
        }
    }
    return Best;
}

struct TAllFormats : ::testing::Test {
    // The renders run once for the suite and the tests only read their files, so a test must not
    // change or replace a Song file that another one reads.
    static void SetUpTestSuite()
    {
        Rig = new TRenderRig;
        Rig->BuildDemo();
        TRenderOptions O;
        O.WAV = O.MP3 = O.OGG = O.FLAC = true;
        O.WAVFormat = RecordFormatInt24;
        // This has to match the 24-bit WAV format above, because the FLAC test compares the two
        // sample for sample.
        O.FLACBits = 24;
        O.MP3BitRate = 192;
        Rig->RenderToEnd(O);
        // The same render in 16 bits, for the MP3's reference.
        O.MP3 = O.OGG = O.FLAC = false;
        // A second rig makes this render, because doing it in Rig would replace the 24-bit
        // Song.wav that the FLAC test still reads. The samples are copied into Song16 before Plain
        // goes out of scope.
        O.WAVFormat = RecordFormatInt16;
        TRenderRig Plain;
        Plain.BuildDemo();
        Plain.RenderToEnd(O);
        Song16 = Plain.Samples("Song.wav", 2);
    }
    static void TearDownTestSuite()
    {
        delete Rig;
        Rig = nullptr;
    }
    // The single quotes keep a path with spaces as one argument in the shell command that Tool
    // runs.
    static std::string Path(const std::string& Name) { return "'" + Rig->Folder.Path(Name) + "'"; }

    static TRenderRig* Rig;
    static std::vector<int32_t> Song16;
};
TRenderRig* TAllFormats::Rig = nullptr;
std::vector<int32_t> TAllFormats::Song16;

TEST_F(TAllFormats, TheFLACFileDecodesToThe24BitWAVSampleForSample)
{
    VN_REQUIRE_TOOLS("flac", "metaflac");
    // The test mode of flac decodes the whole file and checks it against the checksums stored in
    // it, without writing output.
    const std::string Test = Tool("flac -t " + Path("Song.flac"));
    EXPECT_NE(Test.find(": ok"), std::string::npos) << Test;
    Tool("flac -d -s -o " + Path("Decoded.wav") + " " + Path("Song.flac"));
    const std::vector<int32_t> WAV = Rig->Samples("Song.wav", 3);
    // An assertion rather than an expectation: without it, two empty sample lists would pass the
    // comparison below.
    ASSERT_NEAR(WAV.size() / 2, size_t(TRenderRig::SongFrames), 200u);
    EXPECT_TRUE(Rig->Samples("Decoded.wav", 3) == WAV);
    const std::string Tags = Tool("metaflac --list " + Path("Song.flac"));
    for (const char* Tag : {"TITLE=Demo Song", "ARTIST=Velvona Tests", "ENCODER=Velvona"})
        EXPECT_NE(Tags.find(Tag), std::string::npos) << Tag << "\n" << Tags;
}

TEST_F(TAllFormats, TheMP3StartsWithSilenceAndMatchesTheWAV)
{
    VN_REQUIRE_TOOLS("mpg123", "id3v2");
    Tool("mpg123 -q -w " + Path("MP3.wav") + " " + Path("Song.mp3"));
    const std::vector<int32_t> Decoded = Rig->Samples("MP3.wav", 2);
    // The song, the encoder's delay and padding: at most a few frames of 1152 more.
    ASSERT_GE(Decoded.size() / 2, size_t(TRenderRig::SongFrames));
    // The upper bound is 151200 + 180 + 4608 = 155988 frames.
    EXPECT_LE(Decoded.size() / 2, size_t(TRenderRig::SongFrames) + 180 + 4 * 1152);
    int32_t Shift = 0;
    // The decoded song starts late by the encoder's delay, so the best match is searched over
    // shifts of 0 to 3000 frames. The reference is the 16-bit render because mpg123 writes 16-bit
    // samples, and the noise is only meaningful on the same scale.
    const double SNR = AlignedSNR(Song16, Decoded, 3000, Shift);
    EXPECT_GE(SNR, 20.0);
    EXPECT_GE(Shift, 180);
    // Lossy coding need not give exact zeros, so up to 8 steps of the 16-bit range count as
    // silence. The assertion stops at the first loud frame instead of reporting each one.
    for (int32_t F = 0; F < 180; ++F)
        ASSERT_LE(std::abs(Decoded[size_t(2 * F)]), 8) << F;
    const std::string Tag = Tool("id3v2 -l " + Path("Song.mp3"));
    EXPECT_NE(Tag.find("Demo Song"), std::string::npos) << Tag;
    EXPECT_NE(Tag.find("LAME in Velvona 12"), std::string::npos) << Tag;
}

TEST_F(TAllFormats, TheOggFileDecodesToTheSongAndCarriesItsComments)
{
    VN_REQUIRE_TOOLS("oggdec", "vorbiscomment");
    Tool("oggdec -Q -o " + Path("Ogg.wav") + " " + Path("Song.ogg"));
    const std::vector<int32_t> Decoded = Rig->Samples("Ogg.wav", 2);
    EXPECT_NEAR(Decoded.size() / 2, size_t(TRenderRig::SongFrames), 200u);
    int32_t Shift = 0;
    // A MaxShift of 0 tries only the unshifted position, so a delay in the decoded Ogg file would
    // lower the ratio and fail here.
    EXPECT_GE(AlignedSNR(Song16, Decoded, 0, Shift), 20.0);
    const std::string Comments = Tool("vorbiscomment -l " + Path("Song.ogg"));
    EXPECT_NE(Comments.find("TITLE=Demo Song"), std::string::npos) << Comments;
    EXPECT_NE(Comments.find("Velvona"), std::string::npos) << Comments;
}

TEST_F(TAllFormats, EveryWAVFileReadsBackInItsTools)
{
    VN_REQUIRE_TOOLS("sndfile-info");
    const std::string Info = Tool("sndfile-info " + Path("Song.wav"));
    EXPECT_NE(Info.find("Channels      : 2"), std::string::npos) << Info;
    EXPECT_NE(Info.find("24"), std::string::npos) << Info;
}

// The tone channel sends a note at every beat from its MIDI output, as a MIDI-out plugin would.
void SendBeatNotes(TRenderRig& Rig, TChannel& Channel)
{
    // This takes the same hook that BuildDemo sets, so BuildDemo must not run after it. Rig and
    // Channel are captured by reference and must outlive the render.
    Rig.RoutineLinks.OnBassSynth = [&Rig, &Channel](int32_t) {
        if (!Rig.Engine.AtTick || Rig.Song().PlayState != PlayState_Playing)
            return;
        // With 96 ticks to a beat, the notes start at 0, 96 and so on up to 672. Each is released
        // 48 ticks later, the last at 720, before the song ends at 768.
        if (Rig.Song().SongPos % 96 == 0)
            Rig.Render.AddMIDIOutEvent(Channel, 0x90, 60, 100);
        if (Rig.Song().SongPos % 96 == 48)
            Rig.Render.AddMIDIOutEvent(Channel, 0x80, 60, 0);
    };
}

TEST(RenderMIDI, OnlyMIDIWritesTheMIDIOutNotesAndNoAudioFile)
{
    VN_REQUIRE_TOOLS("midicsv");
    TRenderRig Rig;
    TPublicChannel& Out = Rig.Rack.Add(ChanType_Generator);
    Out.PluginName = u"MIDI Out";
    Out.SetIsMIDIOut(true);
    SendBeatNotes(Rig, Out);
    TRenderOptions O;
    O.MID = true;
    Rig.RenderToEnd(O);
    EXPECT_FALSE(Rig.Exists("Song.wav"));
    ASSERT_TRUE(Rig.Exists("Song.mid"));
    EXPECT_TRUE(Rig.RenderLinks.Warnings.empty());

    const std::string Text = Tool("midicsv '" + Rig.Folder.Path("Song.mid") + "'");
    RecordProperty("midicsv", Text);
    std::istringstream Csv(Text);
    std::vector<std::string> Lines;
    for (std::string L; std::getline(Csv, L);)
        Lines.push_back(L);
    // Whole lines are compared, so a matching event at another tick or in another track doesn't
    // count.
    auto Has = [&](const std::string& Line) { return std::find(Lines.begin(), Lines.end(), Line) != Lines.end(); };
    // The fields after the name are file format 1, two tracks (tempo and MIDI Out) and 96 ticks to
    // a quarter note.
    EXPECT_TRUE(Has("0, 0, Header, 1, 2, 96"));
    // The tempo is in microseconds per quarter note: 60000000 / 428571 is 140 beats a minute.
    EXPECT_TRUE(Has("1, 0, Tempo, 428571"));
    // The denominator is written as a power of two, so 4 and 2 mean 4/4.
    EXPECT_TRUE(Has("1, 0, Time_signature, 4, 2, 24, 8"));
    EXPECT_TRUE(Has("2, 0, Title_t, \"MIDI Out\""));
    EXPECT_TRUE(Has("2, 0, Note_on_c, 0, 60, 100"));
    EXPECT_TRUE(Has("2, 48, Note_off_c, 0, 60, 0"));
    EXPECT_TRUE(Has("2, 672, Note_on_c, 0, 60, 100"));
    const auto NoteOns = std::count_if(Lines.begin(), Lines.end(),
                                       [](const std::string& L) { return L.find("Note_on_c") != std::string::npos; });
    EXPECT_EQ(NoteOns, 8) << Text;  // the song's eight beats
}

TEST(RenderMIDI, AProjectWithoutMIDIOutIsWarnedAboutAndGetsOnlyItsTempoTrack)
{
    VN_REQUIRE_TOOLS("midicsv");
    TRenderRig Rig;
    TRenderOptions O;
    O.MID = true;
    Rig.RenderToEnd(O);
    // The assertion guards the access to Warnings[0] below.
    ASSERT_EQ(Rig.RenderLinks.Warnings.size(), 1u);
    EXPECT_EQ(Rig.RenderLinks.Warnings[0].substr(0, 9), u"Внимание|");
    // One track here against two in the test above: the tempo track is written even when no
    // channel has MIDI output.
    EXPECT_NE(Tool("midicsv '" + Rig.Folder.Path("Song.mid") + "'").find("0, 0, Header, 1, 1, 96"),
              std::string::npos);
}

} // namespace
