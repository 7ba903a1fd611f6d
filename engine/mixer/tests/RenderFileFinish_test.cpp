// Finishing a render's files: each format read back by its own tools.
#include "engine/mixer/RenderFileFinish.h"
#include "engine/mixer/RenderFileOgg.h"

#include "RenderFileBytes.h"
#include "Units/audio/OggFiles.h"
#include "Units/audio/WAVWriter.h"
#include "Units/base/MessageBoxHook.h"
#include "platform/win/ByteOrder.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace vntest;

namespace {

std::vector<uint8_t> FileBytes(const std::string& Path)
{
    // A file that cannot be opened gives no bytes, so callers that index into the result check its
    // size first.
    std::ifstream F(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
}

std::vector<float> RenderTone(int32_t Frames)
{
    std::vector<float> T(size_t(Frames) * 2);
    // Both channels carry the same sine of about 440 Hz at 44100 frames a second, with half of
    // full level as its peak.
    for (int32_t I = 0; I < Frames; ++I)
        T[size_t(I) * 2] = T[size_t(I) * 2 + 1] = float(0.5 * std::sin(I * 0.0627));
    return T;
}

// Track files as the recording code writes them: a 16-bit stereo header, the frames, and the
// sizes filled in when finished and closed.
class TFakeTrackFiles : public TRenderTrackFileLinks {
public:
    void Open(int32_t Track, const std::string& Path, int32_t Frames)
    {
        Paths[Track] = Path;
        Files[Track] = std::make_unique<TFileStream>(Utf8ToUtf16(Path), fmCreate);
        TRiffBytes H;
        // The header is 44 bytes long. Its two zero sizes, at bytes 4 and 40, are filled in later
        // by CloseTrackFile and FinishTrackData.
        H.Id("RIFF").U32(0).Id("WAVE").Id("fmt ").U32(16).U16(1).U16(2).U32(44100).U32(176400).U16(4).U16(16);
        H.Id("data").U32(0);
        for (float S : RenderTone(Frames))
            H.U16(uint32_t(int16_t(std::lrint(S * 32767))));
        Files[Track]->WriteBuffer(H.B.data(), int64_t(H.B.size()));
    }
    bool FinishTrackData(int32_t Track) override
    {
        // False means the track has no file to finish, and it covers tracks that were not opened
        // at all.
        if (!Files.count(Track))
            return false;
        const int64_t Data = Files[Track]->GetSize() - 44;
        if (Data < 1) {
            // The stream is destroyed first so that the file is closed when it is removed; some
            // systems refuse to delete an open file.
            Files.erase(Track);
            std::filesystem::remove(Paths[Track]);
            return false;
        }
        uint8_t Size[4];
        PutLE32(Size, uint32_t(Data));
        // This leaves the position at 44, the start of the audio, so chunks can be added only
        // after moving to the end of the file.
        Files[Track]->SetPosition(40);
        Files[Track]->WriteBuffer(Size, 4);
        return true;
    }
    // Valid only between Open and the closing or removal of the track's file, since both destroy
    // the stream.
    TStream& TrackFile(int32_t Track) override { return *Files[Track]; }
    std::u16string CloseTrackFile(int32_t Track) override
    {
        uint8_t Size[4];
        // The RIFF size counts all after its own field, so it has to be written once the chunks
        // behind the audio are in place.
        PutLE32(Size, uint32_t(Files[Track]->GetSize() - 8));
        Files[Track]->SetPosition(4);
        Files[Track]->WriteBuffer(Size, 4);
        Files.erase(Track);
        Closed.push_back(Track);
        return u"";
    }
    std::u16string TrackName(int32_t Track) override { return Track == 0 ? u"Master" : u"Insert " + Utf8ToUtf16(std::to_string(Track)); }
    bool TrackArmed(int32_t Track) override { return Armed.count(Track) > 0; }
    void DisarmTrack(int32_t Track) override { Disarmed.push_back(Track); }

    std::map<int32_t, std::unique_ptr<TFileStream>> Files;
    std::map<int32_t, std::string> Paths;
    std::set<int32_t> Armed;
    std::vector<int32_t> Closed, Disarmed;
};

class RenderFinish : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetWAVInfoDefaults("", "", "Velvona");
        TakeShownMessageBoxes();
        R.OutFileName = T.Path16("song.wav");
        R.WAV.RenderedFrames = 1000;
        // Ten frames fewer than were rendered; the first test makes up the difference with the
        // master's latency.
        R.WAV.RenderedSongFrames = 990;
        R.WAV.Tempo = 140.5;
        R.WAV.Info = {"", "Late night", "Techno", "Ann", "https://example.org", u"/songs/Demo.vnp"};
        R.SliceMarkers.Reserve(16);
    }
    void TearDown() override { SetWAVInfoDefaults("", "", ""); }

    TTempFolder T;
    TRenderFiles R;
    TFakeTrackFiles Tracks;
};

TEST_F(RenderFinish, TrackFilesGetTheirChunksAndSilentOnesAreGone)
{
    R.SplitMixerTracks = true;
    // 990 song frames plus these 10 give 1000, so the loop is expected to end at frame 999.
    R.MasterRecLatency = 10;
    R.WAV.AcidChunks = true;
    R.SliceMarkers.Add(0, u"Kick", SliceBeat);
    R.SliceMarkers.Add(500, u"Verse", SliceRegion);
    R.SliceMarkers.Add(5000, u"Ring", SliceBeat);
    Tracks.Open(0, T.Path("song_Master.wav"), 1000);
    Tracks.Open(3, T.Path("song_Insert 3.wav"), 1000);
    // No frames at all: FinishTrackData deletes this file and returns false, so track 7 must not
    // appear in Closed.
    Tracks.Open(7, T.Path("song_Insert 7.wav"), 0);
    R.MIDStream = std::make_unique<TMidiStream>();
    R.MIDStream->FFormat = 1;
    R.MIDStream->FDivision = 96;
    R.MIDStream->AddTrack()->FName = "Bass";

    FinishRenderedFiles(R, Tracks);

    EXPECT_EQ(Tracks.Closed, (std::vector<int32_t>{0, 3}));
    EXPECT_FALSE(std::filesystem::exists(T.Path("song_Insert 7.wav")));
    const auto Bytes = FileBytes(T.Path("song_Insert 3.wav"));
    ASSERT_GT(Bytes.size(), 44u);
    EXPECT_EQ(GetLE32(&Bytes[4]), Bytes.size() - 8);
    EXPECT_EQ(RiffChunkNames(Bytes, 12),
              (std::vector<std::string>{"fmt ", "data", "smpl", "acid", "strc", "cue ", "LISTadtl", "tlst", "LISTINFO"}));
    // The master's trimmed latency belongs to the song part.
    EXPECT_EQ(GetLE32(&RiffChunk(Bytes, "smpl", 12)[8 + 48]), 999u);
    const auto Info = RiffChunk(Bytes, "LISTINFO", 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(&Info[20]), "Demo (Insert 3)");
    EXPECT_EQ(R.SliceMarkers.Count(), 2); // the ring past the song is dropped
    // 14 bytes is the header of a MIDI file alone, so a larger file holds track data as well.
    EXPECT_EQ(FileBytes(T.Path("song.mid")).size() > 14, true);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    EXPECT_FALSE(R.MIDStream);

    VN_REQUIRE_TOOLS("sndfile-info");
    const std::string Out = ToolOutput("sndfile-info '" + T.Path("song_Insert 3.wav") + "'", true);
    EXPECT_NE(Out.find("Frames      : 1000"), std::string::npos) << Out;
    EXPECT_NE(Out.find("smpl"), std::string::npos) << Out;
    EXPECT_NE(Out.find("acid"), std::string::npos) << Out;
    // The trigger list is ours: the library only names it; anything else marked is a fault.
    size_t Marked = 0;
    // Counts the marks that are not followed by the trigger list's name. Moving on by 3 keeps the
    // same mark from being found again.
    for (size_t At = Out.find("***"); At != std::string::npos; At = Out.find("***", At + 3))
        Marked += Out.compare(At, 9, "*** tlst ") != 0;
    EXPECT_EQ(Marked, 0u) << Out;
}

TEST_F(RenderFinish, ArmedTracksAreDisarmedOnlyWhenTheMixerAsks)
{
    struct TCase {
        bool MixerRendering, AutoUnarm;
        std::vector<int32_t> Disarmed;
    } const Cases[] = {{true, true, {2}}, {true, false, {}}, {false, true, {}}};
    for (const TCase& C : Cases) {
        TFakeTrackFiles Files;
        Files.Armed = {2, 4};
        Files.Open(2, T.Path("a.wav"), 100);
        Files.Open(4, T.Path("b.wav"), 0); // armed, but nothing recorded
        R.MixerRendering = C.MixerRendering;
        R.AutoUnarm = C.AutoUnarm;
        FinishRenderedFiles(R, Files);
        EXPECT_EQ(Files.Disarmed, C.Disarmed);
    }
}

TEST_F(RenderFinish, AMIDIFileThatCannotBeSavedIsReported)
{
    // The folder is not created, so saving must fail. The stream has to be released even then.
    R.OutFileName = T.Path16("missing/song.wav");
    R.MIDStream = std::make_unique<TMidiStream>();
    FinishRenderedFiles(R, Tracks);
    const auto Boxes = TakeShownMessageBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption + u"|" + Boxes[0].Message, u"Error|Couldn't save the MIDI file.");
    EXPECT_FALSE(R.MIDStream);
}

TEST_F(RenderFinish, MP3StartsWithSilenceAndCarriesTheTag)
{
    R.MP3 = std::make_unique<TRenderMP3Stream>();
    R.MP3->CreateFile(T.Path16("song.mp3"));
    ASSERT_TRUE(R.MP3->InitEncoder(44100, 160));
    // The position counts bytes: 180 frames of two 16-bit samples are 180 * 4 = 720.
    EXPECT_EQ(R.MP3->MP3InPos, 720u);
    EXPECT_EQ(std::vector<uint8_t>(R.MP3->MP3InBuffer.begin(), R.MP3->MP3InBuffer.begin() + 720), std::vector<uint8_t>(720, 0));
    std::vector<int16_t> Frames;
    for (float S : RenderTone(44100))
        Frames.push_back(int16_t(std::lrint(S * 32767)));
    // The last piece has only 100 frames, so the encoder's input is also fed with a short block.
    for (int32_t At = 0; At < 44100; At += 1000)
        R.MP3->Append(&Frames[size_t(At) * 2], std::min(1000, 44100 - At));
    // The encoder was given no texts so far, so the title and the others must reach the tag
    // through FinishRenderedFiles.
    R.WAV.Info.Title = "Song";
    FinishRenderedFiles(R, Tracks);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    EXPECT_FALSE(R.MP3);

    VN_REQUIRE_TOOLS("id3v2", "mpg123");
    const std::string Tag = ToolOutput("id3v2 -l '" + T.Path("song.mp3") + "'");
    for (const char* Text : {"LAME in Velvona 12", "140.5", "Song", "Techno", "Ann", "https://example.org", "Late night"})
        EXPECT_NE(Tag.find(Text), std::string::npos) << Text << "\n" << Tag;

    // The echo runs only if the decoder succeeds, so the output stands for its exit code.
    ASSERT_EQ(ToolOutput("mpg123 -q -w '" + T.Path("back.wav") + "' '" + T.Path("song.mp3") + "' && echo ok"), "ok\n");
    const auto Data = RiffChunk(FileBytes(T.Path("back.wav")), "data", 12);
    ASSERT_GT(Data.size(), 8u);
    // The chunk's 8-byte header is taken off, and a decoded frame is two 16-bit samples, 4 bytes.
    const size_t Decoded = (Data.size() - 8) / 4;
    size_t FirstLoud = 0;
    // Looks at the left channel only. The source tone reaches about 1027 at its second frame, so
    // 500 marks its start closely while very quiet samples before it are passed over.
    while (FirstLoud < Decoded && std::abs(GetLEI16(&Data[8 + FirstLoud * 4])) < 500)
        ++FirstLoud;
    EXPECT_GE(Decoded, 44100u + 180u);
    // The encoder's own delay comes on top of the 180 silent frames.
    EXPECT_GE(FirstLoud, 180u + 576u);
    // The tone must start between frame 756 and frame 1907, so the encoder and decoder may add
    // between 576 and 1727 frames of delay.
    EXPECT_LT(FirstLoud, 180u + 576u + 1152u);
}

TEST_F(RenderFinish, OggAndFLACAreClosedAndReadByTheirTools)
{
    // Here the texts are handed over when the file is opened, so the title has to be set before
    // that and not merely before finishing.
    R.WAV.Info.Title = "Song";
    R.OGGHandle = OpenRenderOggFile(T.Path16("song.ogg"), RenderOggVorbis, 44100, 160, 0, R.WAV.Info);
    R.FLACHandle = OpenRenderOggFile(T.Path16("song.flac"), RenderOggFLAC, 44100, 0.625f, 16, R.WAV.Info);
    ASSERT_TRUE(R.OGGHandle && R.FLACHandle);
    const std::vector<float> Tone = RenderTone(44100);
    for (TOggioHandle H : {R.OGGHandle, R.FLACHandle})
        ASSERT_TRUE(OggSaveEncode(H, Tone.data(), 44100));
    FinishRenderedFiles(R, Tracks);
    // Finishing has to clear both handles as well as close the files, so that a later call would
    // not use a closed one.
    EXPECT_FALSE(R.OGGHandle || R.FLACHandle);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());

    VN_REQUIRE_TOOLS("oggdec", "vorbiscomment", "flac", "metaflac");
    EXPECT_EQ(ToolOutput("oggdec -Q -o /dev/null '" + T.Path("song.ogg") + "' && echo ok"), "ok\n");
    const std::string Comments = ToolOutput("vorbiscomment -l '" + T.Path("song.ogg") + "'");
    EXPECT_EQ(ToolOutput("flac -s -t '" + T.Path("song.flac") + "' && echo ok"), "ok\n");
    const std::string Tags = ToolOutput("metaflac --list --block-type=VORBIS_COMMENT '" + T.Path("song.flac") + "'");
    // Both formats carry the same comment fields, so one list of texts serves for the two outputs.
    for (const std::string& Out : {Comments, Tags})
        for (const char* Text : {"TITLE=Song", "ENCODER=Velvona", "GENRE=Techno", "ARTIST=Ann", "CONTACT=https://example.org",
                                 "COMMENT=Late night"})
            EXPECT_NE(Out.find(Text), std::string::npos) << Text << "\n" << Out;
}

} // namespace
