// The chunks after a rendered file's audio, against bytes built by hand.
#include "engine/mixer/RenderFileChunks.h"

#include "RenderFileBytes.h"
#include "Units/audio/WAVWriter.h"
#include "platform/vcl/Classes.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

using namespace vntest;

namespace {

class RenderChunks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These defaults are global, so TearDown clears them again; otherwise the program name
        // would carry over into later tests. It shows up as the ISFT text.
        SetWAVInfoDefaults("", "", "Velvona");
        // Four beats at tempo 140 and 44100 frames a second: 44100 * 60 / 140 = 18900 frames a
        // beat, times 4 is 75600.
        WAV.RenderedFrames = WAV.RenderedSongFrames = 75600;
        WAV.Info.Title = "Song";
        Markers.Reserve(256);
    }
    void TearDown() override { SetWAVInfoDefaults("", "", ""); }

    // The stream gets only the chunks, with no RIFF header or audio before them, so the chunk
    // helpers can start at 0. The bytes are copied because the stream's memory ends with this
    // call.
    std::vector<uint8_t> Written(const std::u16string* SplitTrackName = nullptr)
    {
        TMemoryStream Stream;
        WriteRenderedWAVChunks(Stream, WAV, Markers, SplitTrackName);
        const auto* P = static_cast<const uint8_t*>(Stream.Memory());
        return {P, P + Stream.GetSize()};
    }

    // LoopEnd is the last frame inside the loop, so 75600 frames give 75599. The 22676 is the
    // length of one frame in nanoseconds, 1000000000 / 44100 rounded.
    TRiffBytes Smpl(uint32_t LoopEnd)
    {
        TRiffBytes Body;
        Body.U32(0).U32(0).U32(22676).U32(60).U32(0).U32(0).U32(0).U32(1).U32(0);
        Body.U32(0x20000).U32(1024).U32(0).U32(LoopEnd).U32(0).U32(0);
        return TRiffBytes().Chunk("smpl", Body);
    }

    TRiffBytes Info(const std::string& Title)
    {
        TRiffBytes Body;
        Body.Id("INFO").Chunk("INAM", TRiffBytes().Text(Title)).Chunk("ISFT", TRiffBytes().Text("Velvona"));
        return TRiffBytes().Chunk("LIST", Body);
    }

    TRenderedWAV WAV;
    TSliceMarkerList Markers;
};

TEST_F(RenderChunks, WithoutMarkersOnlyTheLoopAndTheTexts)
{
    EXPECT_EQ(Written(), Smpl(75599).Bytes(Info("Song")).B);

    WAV.AcidChunks = true;
    TRiffBytes Acid;
    Acid.U32(0).U32(0x0080003C).F32(0).U32(4).U16(4).U16(4).F32(140);
    EXPECT_EQ(Written(), Smpl(75599).Chunk("acid", Acid).Bytes(Info("Song")).B);
}

TEST_F(RenderChunks, LoopPlayersStretchOnlyFilesOfWholeBeats)
{
    WAV.AcidChunks = true;
    WAV.RenderedSongFrames = 70000; // the loop's end, not the beat count
    struct TCase {
        int32_t Frames;
        // A beat is 18900 frames, so up to 2 frames over the four beats the flags stay 0, and from
        // 3 over they become 4. The last case has 55599 frames, about 2.94 beats, which rounds to
        // 3 but is not whole.
        uint32_t Beats, Flags;
    } const Cases[] = {{75600, 4, 0}, {75601, 4, 0}, {75602, 4, 0}, {75603, 4, 4}, {75610, 4, 4}, {75599 - 20000, 3, 4}};
    for (const TCase& C : Cases) {
        WAV.RenderedFrames = C.Frames;
        const auto Acid = RiffChunk(Written(), "acid");
        // The 8-byte header and 24 bytes of body. The check has to stop the test, since the next
        // comparison takes the first 24 bytes and would read past a shorter chunk.
        ASSERT_EQ(Acid.size(), 32u) << C.Frames;
        TRiffBytes Head;
        Head.Id("acid").U32(24).U32(C.Flags).U32(0x0080003C).F32(0).U32(C.Beats);
        EXPECT_EQ(std::vector<uint8_t>(Acid.begin(), Acid.begin() + 24), Head.B) << C.Frames;
    }
    WAV.TicksPerBar = 288; // 3/4 in 96 PPQ, eighths as steps
    WAV.StepsPerBeat = 2;
    WAV.Tempo = 93.5;
    const auto Acid = RiffChunk(Written(), "acid");
    // The 8 bytes after the part checked in the loop: two 16-bit numbers for the metre, then the
    // tempo. 93.5 has an exact float value, so comparing bytes works.
    EXPECT_EQ(std::vector<uint8_t>(Acid.begin() + 24, Acid.end()), TRiffBytes().U16(3).U16(8).F32(93.5f).B);
}

TEST_F(RenderChunks, MarkersBecomeSlicesCuesLabelsAndTriggers)
{
    WAV.AcidChunks = true;
    WAV.RenderedSongFrames = 44100;
    Markers.Add(0, u"Kick", SliceBeat);
    Markers.Add(0, u"Hat", SliceBeat);
    Markers.Add(0, u"Kick", SliceBeat); // already in the name
    Markers.Add(1000, u"Intro", SliceRegion);
    Markers.Add(22050, u"", SliceBeat);
    Markers.Add(50000, u"Tail", SliceBeat); // past the song part: dropped
    // Finish must run before writing: it drops the late beat and fills in the lengths and IDs that
    // the chunks below contain.
    Markers.Finish(WAV.RenderedSongFrames);

    TRiffBytes Strc;
    Strc.U32(28).U32(3).U32(0).U32(0).U32(1).U32(10).U32(0);
    // Three entries of 24 bytes: a leading one, then one for each beat, at 0 and 22050. The region
    // at 1000 has none.
    Strc.U32(2).I64(0).Zeros(12).U32(0).I64(0).Zeros(12).U32(0).I64(22050).Zeros(12);
    TRiffBytes Cue;
    // A beat's ID is its index in the list plus 1, a region's is 65536 plus its index. So the
    // three markers get 1, 65537 and 3.
    Cue.U32(3);
    Cue.U32(1).U32(0).Id("data").U32(0).U32(0).U32(0);
    Cue.U32(65537).U32(1000).Id("data").U32(0).U32(0).U32(1000);
    Cue.U32(3).U32(22050).Id("data").U32(0).U32(0).U32(22050);
    TRiffBytes Adtl;
    Adtl.Id("adtl");
    Adtl.Chunk("labl", TRiffBytes().U32(1).Text("Kick + Hat"));
    // The beat's length runs to the next beat at 22050 and passes over the region at 1000. The
    // last beat runs to the end of the song part, 44100 - 22050, which is 22050 again.
    Adtl.Chunk("ltxt", TRiffBytes().U32(1).U32(22050).Id("beat").U32(0).U32(0));
    Adtl.Chunk("labl", TRiffBytes().U32(65537).Text("Intro")); // a region without length: no text
    Adtl.Chunk("labl", TRiffBytes().U32(3).Text("Marker 2"));
    Adtl.Chunk("ltxt", TRiffBytes().U32(3).U32(22050).Id("beat").U32(0).U32(0));
    TRiffBytes Tlst;
    Tlst.U32(3);
    // The trigger refers to the marker by its cue ID less 1, giving 0, 65536 and 2, and the notes
    // count up from 60.
    for (uint32_t I = 0; I < 3; ++I)
        Tlst.Id("cue ").U32(I == 1 ? 65536 : I).U32(1).U8(255).U8(60 + I).U8(144).U8(0).U32(0).U32(0);

    const auto Bytes = Written();
    EXPECT_EQ(RiffChunkNames(Bytes),
              (std::vector<std::string>{"smpl", "acid", "strc", "cue ", "LISTadtl", "tlst", "LISTINFO"}));
    EXPECT_EQ(RiffChunk(Bytes, "smpl"), Smpl(44099).B);
    EXPECT_EQ(RiffChunk(Bytes, "strc"), TRiffBytes().Chunk("strc", Strc).B);
    EXPECT_EQ(RiffChunk(Bytes, "cue "), TRiffBytes().Chunk("cue ", Cue).B);
    EXPECT_EQ(RiffChunk(Bytes, "LISTadtl"), TRiffBytes().Chunk("LIST", Adtl).B);
    EXPECT_EQ(RiffChunk(Bytes, "tlst"), TRiffBytes().Chunk("tlst", Tlst).B);

    // Regions alone give no slices; without the loop-tempo option neither pair is written.
    WAV.AcidChunks = false;
    EXPECT_EQ(RiffChunkNames(Written()), (std::vector<std::string>{"smpl", "cue ", "LISTadtl", "tlst", "LISTINFO"}));
}

TEST_F(RenderChunks, TriggerNotesStartLowerForManyMarkersAndStopPast125)
{
    WAV.RenderedSongFrames = 1000000;
    struct TCase {
        int32_t Count;
        int32_t BaseNote; // -1: no trigger list
    } const Cases[] = {{72, 60}, {73, 48}, {80, 48}, {125, 0}, {126, -1}};
    for (const TCase& C : Cases) {
        Markers.Clear();
        // Positions 100 frames apart keep the markers from merging, and the last one lies far
        // before the song's end, so Finish drops none. The count stays within the 256 reserved in
        // SetUp.
        for (int32_t I = 0; I < C.Count; ++I)
            Markers.Add(I * 100, u"N", SliceBeat);
        Markers.Finish(WAV.RenderedSongFrames);
        const auto Tlst = RiffChunk(Written(), "tlst");
        if (C.BaseNote < 0) {
            EXPECT_TRUE(Tlst.empty()) << C.Count;
            continue;
        }
        // An 8-byte chunk header, a 4-byte count and 24 bytes for each marker.
        ASSERT_EQ(Tlst.size(), 12 + 24 * size_t(C.Count)) << C.Count;
        // The note is byte 13 of an entry, after three 4-byte fields and one single byte. With 80
        // markers the first has note 48 and the last 48 + 79 = 127.
        EXPECT_EQ(Tlst[12 + 13], C.BaseNote) << C.Count;
        EXPECT_EQ(Tlst[12 + 24 * (C.Count - 1) + 13], C.BaseNote + C.Count - 1) << C.Count;
    }
}

TEST_F(RenderChunks, TextsOfTheProjectAndTheTrackOfASplitFile)
{
    // The title is empty, so the name comes from the project file without its folder and
    // extension, and the split track follows in brackets. The artist is written twice, as IART and
    // IENG.
    WAV.Info = {"", "Made late", "Techno", "Ann", "https://example.org", u"/songs/My Song.vnp"};
    const std::u16string Track = u"Drums";
    TRiffBytes Body;
    Body.Id("INFO");
    Body.Chunk("INAM", TRiffBytes().Text("My Song (Drums)"));
    Body.Chunk("IGNR", TRiffBytes().Text("Techno"));
    Body.Chunk("IART", TRiffBytes().Text("Ann"));
    Body.Chunk("IENG", TRiffBytes().Text("Ann"));
    Body.Chunk("ISRC", TRiffBytes().Text("https://example.org"));
    Body.Chunk("ICMT", TRiffBytes().Text("Made late"));
    Body.Chunk("ISFT", TRiffBytes().Text("Velvona"));
    EXPECT_EQ(RiffChunk(Written(&Track), "LISTINFO"), TRiffBytes().Chunk("LIST", Body).B);

    WAV.Info.Title = "Song";
    const auto Split = RiffChunk(Written(&Track), "LISTINFO"), Whole = RiffChunk(Written(), "LISTINFO");
    // The first text starts at byte 20: 8 bytes of list header, 4 for INFO and 8 for the header of
    // INAM. The string comparison below relies on the zero that ends the text.
    ASSERT_GT(Split.size(), 20u);
    ASSERT_GT(Whole.size(), 20u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&Split[20]), "Song (Drums)");
    EXPECT_STREQ(reinterpret_cast<const char*>(&Whole[20]), "Song");
}

TEST(RenderMarkers, NamesOfNotesStartingTogether)
{
    struct TCase {
        std::vector<std::u16string> Names;
        // Names are joined while the text so far is shorter than 24 characters; after that a
        // single " + ..." is added. The third case starts with 23 characters, so Hat still fits in
        // and Clap brings the dots, while the fourth starts with 24 and gets them at Hat. The room
        // is 64 characters: 60 and the 6 of " + ..." would be 66, so the last two dots are lost.
        std::u16string Merged;
    } const Cases[] = {
        {{u"Kick", u"Hat", u"Hat", u"Kick"}, u"Kick + Hat"},
        {{u"Kick", u"Ki"}, u"Kick"}, // " + Ki" occurs in " + Kick"
        {{u"Kick Drum Layer Big One", u"Hat", u"Clap"}, u"Kick Drum Layer Big One + Hat + ..."},
        {{u"Twenty four characters!!", u"Hat", u"Clap"}, u"Twenty four characters!! + ..."},
        {{std::u16string(60, u'x'), u"Hat"}, std::u16string(60, u'x') + u" + ."}, // cut at its room
    };
    for (const TCase& C : Cases) {
        TSliceMarkerList List;
        List.Reserve(4);
        for (const auto& Name : C.Names)
            List.Add(10, Name, SliceBeat);
        ASSERT_EQ(List.Count(), 1);
        EXPECT_EQ(List.Markers()[0].Name, C.Merged);
    }
}

TEST(RenderMarkers, APositionOrPurposeOfItsOwnStartsAMarker)
{
    TSliceMarkerList List;
    List.Reserve(3);
    List.Add(10, u"Kick", SliceBeat);
    List.Add(10, u"Verse", SliceRegion);
    List.Add(11, u"Kick", SliceBeat);
    List.Add(12, u"Hat", SliceBeat); // no room: dropped and counted
    ASSERT_EQ(List.Count(), 3);
    EXPECT_EQ(List.Dropped(), 1);
    EXPECT_EQ(List.Markers()[1].Name, u"Verse");

    // The render thread adds, merges and drops without allocating.
    List.Reserve(2);
    {
        // The names are plain literals so that the loop itself builds no strings, which could
        // allocate inside the scope. The comparisons come after the scope has ended.
        vntest::AudioThreadScope Audio;
        const char16_t* const Names[] = {u"Kick", u"Hat", u"Clap", u"A rather long plugin name"};
        for (int32_t I = 0; I < 40; ++I)
            List.Add(I / 10, Names[I % 4], SliceBeat);
    }
    EXPECT_EQ(List.Count(), 2);
    // Ten adds go to each of the positions 0 to 3. The first two positions fill the list, so the
    // 20 adds for 2 and 3 are dropped. The earlier drop is not included: Reserve starts the list
    // and its count afresh.
    EXPECT_EQ(List.Dropped(), 20);
    // Position 1 gets the adds 10 to 19, which begin with Clap and the long name. By then the text
    // is past 24 characters, so Kick brings the dots and the rest change nothing.
    EXPECT_EQ(List.Markers()[1].Name, u"Clap + A rather long plugin name + ...");

    // Only the captured part counts, measured from where capturing began.
    TSliceMarkerList Render;
    Render.Reserve(4);
    AddSliceMarker(Render, 0, 5000, 4096, u"Pre", SliceBeat);
    AddSliceMarker(Render, 1, 5000, 4096, u"Kick", SliceBeat);
    AddSliceMarker(Render, 2, 9000, 4096, u"Tail", SliceBeat);
    ASSERT_EQ(Render.Count(), 1);
    // 5000 - 4096 = 904. The calls with 0 and 2 as second argument add no marker.
    EXPECT_EQ(Render.Markers()[0].SampleStart, 904);
}

TEST(RenderMarkers, BeatLengthsRunToTheNextBeatOrTheSongEnd)
{
    TSliceMarkerList List;
    List.Reserve(8);
    List.Add(-5, u"Before", SliceBeat);
    List.Add(100, u"A", SliceBeat);
    List.Add(150, u"Verse", SliceRegion);
    List.Add(300, u"B", SliceBeat);
    List.Add(999, u"Last", SliceBeat);
    List.Add(1000, u"Outro", SliceRegion); // regions stay wherever they are
    List.Add(1000, u"Ring", SliceBeat);
    List.Finish(1000);
    std::vector<std::tuple<std::u16string, int32_t, int32_t>> Got;
    for (const TSliceMarker& M : List.Markers())
        Got.emplace_back(M.Name, M.SampleLength, M.ID);
    // A runs past the region to B, 300 - 100 = 200; B runs to Last, 999 - 300 = 699; Last has the
    // one frame before 1000. IDs are given after the drops, so A gets 1 although it was added
    // second. Regions keep the length -1 and are left out of the beat count.
    EXPECT_EQ(Got, (std::vector<std::tuple<std::u16string, int32_t, int32_t>>{
                       {u"A", 200, 1}, {u"Verse", -1, 65537}, {u"B", 699, 3}, {u"Last", 1, 4}, {u"Outro", -1, 65540}}));
    EXPECT_EQ(List.BeatCount(), 3);
}

} // namespace
