/*
 * Checks what the mobile song reader makes of files built in memory, in the chunked layout and in
 * the sequential 1.7 one. Each test builds bytes, loads them through Read and then asks the
 * reader's getters, so the expected numbers also record the reader's conversions of time, keys,
 * busses and gains. Several tests load a second file into the same reader and rely on nothing of
 * the first one being left. The last tests feed wrong counts, sizes and cut files, where the
 * reader has to keep what is whole or refuse the file.
 */
#include "engine/files/VNMobileFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/files/tests/VNMobileBuilder.h"

namespace {

using Routing = TVNMobileTrackEffectRouting;

// The buffer is gone when this returns, so the checks that follow depend on the reader having
// taken over what it needs.
bool Read(TVNMobileFileReader& R, const std::vector<uint8_t>& Bytes)
{
    // A copy of exactly the file's size, so that AddressSanitizer sees any read past it.
    const std::vector<uint8_t> File(Bytes);
    return R.LoadFromBuffer(File.data(), File.size());
}

// HEAD goes first because the reader refuses a song that starts with another chunk. Version is
// written into the head only; chunk data that depends on the version must be built by the caller
// with the same number.
std::vector<uint8_t> SongWith(uint16_t Version, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& Chunks)
{
    MobileSong S;
    MobileSong::Head H;
    H.Version = Version;
    S.HEAD(H);
    for (const auto& [ID, Data] : Chunks)
        S.Chunk(ID, Data);
    return S.Bytes;
}

TEST(VNMobileFile, HeadAloneIsAValidEmptySong)
{
    TVNMobileFileReader R;
    ASSERT_TRUE(Read(R, MobileSong().HEAD().Bytes));
    EXPECT_EQ(R.TrackCount(), 0);
    EXPECT_EQ(R.MasterGain(), 1.0f);
    EXPECT_EQ(R.LoadedVersion(), 4);
    // An index without a track gives null, not a failure.
    EXPECT_EQ(R.Tracks(0), nullptr);
    EXPECT_EQ(R.Keyboard().RowCount, 0);
    EXPECT_FALSE(R.PitchBend().Enabled);
}

TEST(VNMobileFile, SongTiming)
{
    MobileSong::Head H;
    H.Resolution = 96;
    H.Length = 1000;
    H.Left = 100;
    H.Right = 5000;
    H.Looping = 1;
    H.Selected = 3;
    TVNMobileFileReader R;
    ASSERT_TRUE(Read(R, MobileSong().HEAD(H).Bytes));
    // Times are converted to 48 ticks a beat: 48 / 96 gives 0.5, and four beats make the bar of
    // 192.
    EXPECT_EQ(R.ResolutionFactor(), 0.5f);
    EXPECT_EQ(R.TicksPerBar(), 192);
    // 1000 * 0.5 is 500, which is more than two bars of 192, so the length becomes 3 * 192.
    EXPECT_EQ(R.SongLength(), 576u); // 500 rounded up to three bars
    EXPECT_EQ(R.MarkerLeft(), 50.0f);
    EXPECT_EQ(R.MarkerRight(), 576.0f); // capped at the song's length
    EXPECT_TRUE(R.Looping());
    // Kept as written although the song has no tracks; the 1.7 layout limits its index to the
    // tracks instead.
    EXPECT_EQ(R.SelectedTrackIndex(), 3);
    EXPECT_EQ(R.SignatureNumerator(), 4);

    H.Length = 10; // shorter than a bar: one bar
    ASSERT_TRUE(Read(R, MobileSong().HEAD(H).Bytes));
    EXPECT_EQ(R.SongLength(), 192u);
}

TEST(VNMobileFile, TempoIsClampedBeforeRounding)
{
    const float Inf = std::numeric_limits<float>::infinity();
    // The halves show the rounding mode: 120.5 goes down to 120 and 121.5 up to 122, each to the
    // even neighbour. The infinities end at the limits and a NaN at the lower one, values that
    // could not be converted to an integer directly.
    const struct { float Tempo; uint16_t Expected; } Cases[] = {
        {300.0f, 240}, {20.0f, 40}, {120.5f, 120}, {121.5f, 122}, {Inf, 240}, {-Inf, 40}, {std::nanf(""), 40}};
    for (const auto& C : Cases) {
        MobileSong::Head H;
        H.Tempo = C.Tempo;
        TVNMobileFileReader R;
        ASSERT_TRUE(Read(R, MobileSong().HEAD(H).Bytes));
        EXPECT_EQ(R.Tempo(), C.Expected) << C.Tempo;
    }
}

TEST(VNMobileFile, InvalidFiles)
{
    MobileSong::Head NoResolution, NoNumerator;
    NoResolution.Resolution = 0;
    NoNumerator.Numerator = 0;
    MobileSong NotHeadFirst;
    NotHeadFirst.Chunk("METR", std::vector<uint8_t>(8));
    NotHeadFirst.HEAD();
    // A resolution of 0 has no scale factor and a numerator of 0 gives a bar without ticks, so
    // both are refused. The others lack a leading HEAD, hold the file start alone, are empty, or
    // end inside the magic.
    const std::vector<std::vector<uint8_t>> Files = {
        MobileSong().HEAD(NoResolution).Bytes, MobileSong().HEAD(NoNumerator).Bytes, NotHeadFirst.Bytes,
        MobileSong().Bytes, {}, {0x99, 'V'}};
    for (size_t i = 0; i < Files.size(); ++i) {
        TVNMobileFileReader R;
        EXPECT_FALSE(Read(R, Files[i])) << i;
    }
}

TEST(VNMobileFile, MetronomeAndUnknownChunks)
{
    ByteBuilder M;
    // Volume, kind, the flags for play and record, then the precount, 8 bytes in all.
    M.F32(0.7f).U8(2).U8(1).U8(0).U8(3);
    TVNMobileFileReader R;
    // The chunks around METR must be stepped over by their stated size, or METR would not be found
    // and the file would fail at its end.
    ASSERT_TRUE(Read(R, SongWith(4, {{"KEYB", {1, 2, 3}}, {"METR", M.Bytes}, {"ZZZZ", std::vector<uint8_t>(40, 0xFF)}})));
    EXPECT_EQ(R.Metronome().Volume, 0.7f);
    EXPECT_EQ(R.Metronome().Kind, 2);
    EXPECT_TRUE(R.Metronome().EnabledAtPlay);
    EXPECT_FALSE(R.Metronome().EnabledAtRec);
    EXPECT_EQ(R.Metronome().Precount, 3);
}

TEST(VNMobileFile, EveryEffectTypeNeedsItsData)
{
    // Indexed by effect type. Each type is loaded once with exactly this many bytes of its own
    // data and once with one byte less.
    const size_t MinSizes[] = {8, 14, 6, 20, 5, 15, 20, 5, 4, 20};
    for (uint16_t Type = 0; Type < 10; ++Type) {
        for (size_t Size : {MinSizes[Type], MinSizes[Type] - 1}) {
            TVNMobileFileReader R;
            const auto Data = MobileSong::EffectData(Type, 0, 0, 0, std::vector<uint8_t>(Size, 1));
            // Data that is too short costs only the effect: the file itself still loads.
            ASSERT_TRUE(Read(R, SongWith(4, {{"EFFX", Data}})));
            ASSERT_EQ(R.EffectCount(), Size == MinSizes[Type] ? 1 : 0) << Type << " " << Size;
            if (R.EffectCount()) {
                EXPECT_EQ(R.Effects(0)->EffectType(), Type);
            }
        }
    }
    TVNMobileFileReader R;
    // Type 10 is the first one past the table. It has plenty of data, so it is the type that gets
    // it left out.
    ASSERT_TRUE(Read(R, SongWith(4, {{"EFFX", MobileSong::EffectData(10, 0, 0, 0, std::vector<uint8_t>(40))}})));
    EXPECT_EQ(R.EffectCount(), 0);
}

TEST(VNMobileFile, EffectFieldsAndDefaults)
{
    ByteBuilder Own;
    // 1 + 4 + 4 + 6 bytes make up the 15 that type 5 needs at least.
    Own.U8(3).F32(0.25f).F32(0.75f).Zeros(6);
    TVNMobileFileReader R;
    ASSERT_TRUE(Read(R, SongWith(4, {{"EFFX", MobileSong::EffectData(5, 0, 4, 0, Own.Bytes, 0.9f, 0.1f)}})));
    ASSERT_EQ(R.EffectCount(), 1);
    // A cast to a reference throws when the effect is of another class, so a wrong type ends the
    // test here.
    const auto& F = dynamic_cast<const TVNMFilter&>(*R.Effects(0));
    EXPECT_EQ(F.Kind, 3);
    EXPECT_EQ(F.Cutoff, 0.25f);
    EXPECT_EQ(F.Resonance, 0.75f);
    EXPECT_EQ(F.BusOrder, 4);
    EXPECT_TRUE(F.Enabled);
    EXPECT_EQ(F.DryGain, 0.9f);
    EXPECT_EQ(F.WetGain, 0.1f);

    // Made without a file, so these are the values an effect holds before any data is read into
    // it.
    const auto Phaser = CreateVNMEffect(9);
    const auto& P = dynamic_cast<const TVNMPhaser&>(*Phaser);
    EXPECT_EQ(P.BusIndex, -1);
    EXPECT_FALSE(P.Enabled);
    EXPECT_EQ(P.DryGain, 0.0f);
    EXPECT_EQ(P.WetGain, 1.0f);
    EXPECT_EQ(P.Rate, 2000.0f);
    EXPECT_EQ(P.FreqHigh, 15000.0f);
}

TEST(VNMobileFile, EffectsAreOrderedByBus)
{
    // Eight bytes are enough for each of the four types used here, so none is dropped for its
    // size.
    const std::vector<uint8_t> Own(8);
    TVNMobileFileReader R;
    ASSERT_TRUE(Read(R, SongWith(4, {{"EFFX", MobileSong::EffectData(0, 0, 2, 0, Own)},
                                     {"EFFX", MobileSong::EffectData(8, 0, 1, 0, Own)},
                                     {"EFFX", MobileSong::EffectData(7, 0, 2, 0, Own)},
                                     {"EFFX", MobileSong::EffectData(4, 0, 1, 0, Own)}})));
    ASSERT_EQ(R.EffectCount(), 4);
    // The orders in the file are 2, 1, 2, 1. Types 8 and 4 with order 1 come first, then 0 and 7,
    // and within one order the file's sequence is kept, which a sort that is not stable could
    // break.
    const int32_t Types[] = {8, 4, 0, 7};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(R.Effects(i)->EffectType(), Types[i]);
}

TEST(VNMobileFile, EffectBusByVersion)
{
    // Below version 3 the kind byte decides: 1 and 2 give type 1, 3 gives type 2, other values
    // give 0, and there is no index. From version 3 the signed bus number decides and the kind is
    // ignored. Zero gives type 0, a negative number type 3 and a positive one type 4, with an
    // index counted from 0: -3 gives 2 and 5 gives 4.
    const struct { uint16_t Version; uint8_t Kind; int16_t Bus; int32_t Type, Index; } Cases[] = {
        {0, 0, 0, 0, -1}, {2, 1, 0, 1, -1}, {1, 2, 0, 1, -1}, {2, 3, 0, 2, -1}, {2, 9, 0, 0, -1},
        {3, 3, 0, 0, -1}, {3, 0, -1, 3, 0}, {4, 0, -3, 3, 2}, {4, 0, 1, 4, 0}, {5, 0, 5, 4, 4}};
    for (const auto& C : Cases) {
        TVNMobileFileReader R;
        ASSERT_TRUE(Read(R, SongWith(C.Version, {{"EFFX", MobileSong::EffectData(8, C.Kind, 0, C.Bus, {0, 0, 0, 0})}})));
        ASSERT_EQ(R.EffectCount(), 1);
        EXPECT_EQ(R.Effects(0)->BusType, C.Type) << C.Version << " " << int(C.Kind) << " " << C.Bus;
        EXPECT_EQ(R.Effects(0)->BusIndex, C.Index) << C.Version << " " << int(C.Kind) << " " << C.Bus;
    }
}

TEST(VNMobileFile, TrackInfo)
{
    MobileSong::Info I;
    I.Number = 5;
    I.Type = 0;
    I.Beat = 1;
    I.Mute = 1;
    I.SoundFile = u"Kick.wav";
    // A send's bus is taken as it stands, so 2 stays 2 and -1 stays -1, unlike an effect's bus
    // number, which is shifted by one.
    I.Sends = {{2, 1, 0.5f}, {-1, 0, 0.25f}};
    TVNMobileFileReader R;
    ASSERT_TRUE(Read(R, SongWith(3, {{"TINF", MobileSong::InfoData(I, 3)}})));
    ASSERT_EQ(R.TrackCount(), 1);
    const TVNMobileTrack& T = *R.Tracks(0);
    EXPECT_EQ(T.FTrackNumber, 5);
    EXPECT_TRUE(T.FIsBeatTrack);
    EXPECT_EQ(T.FInstrumentID, 7);
    EXPECT_EQ(T.FColor.red, 1.0f);
    // The colour is 0xFF8000 with red in the high byte, so green is 0x80, that is 128 of 255.
    EXPECT_EQ(T.FColor.green, 128.0f / 255.0f);
    EXPECT_EQ(T.FColor.blue, 0.0f);
    EXPECT_TRUE(T.FMute);
    EXPECT_FALSE(T.FSolo);
    EXPECT_EQ(T.FVolume, 0.8f);
    EXPECT_EQ(T.FPan, -0.5f);
    EXPECT_EQ(T.FAttackDuration, 0.1f);
    EXPECT_EQ(T.FReleaseDuration, 0.2f);
    EXPECT_EQ(T.FAttackOffset, 0.3f);
    EXPECT_EQ(T.FSoundFilename, u"Kick.wav");
    ASSERT_EQ(T.FSendBusses.size(), 2u);
    EXPECT_EQ(T.FSendBusses[0].BusType, 3);
    EXPECT_EQ(T.FSendBusses[0].BusIndex, 2);
    EXPECT_TRUE(T.FSendBusses[0].Enabled);
    EXPECT_EQ(T.FSendBusses[0].Level, 0.5f);
    EXPECT_EQ(T.FSendBusses[1].BusIndex, -1);
    EXPECT_FALSE(T.FSendBusses[1].Enabled);
    // Version 3 data ends before the routing bytes, so this is the value a track has without them.
    EXPECT_EQ(T.FEffectRouting, Routing::routeToInserts);
}

TEST(VNMobileFile, SendsAndRoutingByVersion)
{
    // Below version 3 no sends are stored, and the single one expected is made from the kind byte;
    // kind 3 gives a disabled send and routes to the master. In version 4 the first routing byte
    // wins over the second, as the row with 1, 1 shows, and with both at 0 the track goes to the
    // inserts.
    const struct { uint16_t Version; uint8_t Kind; uint8_t Route0, Route1; int32_t SendType; bool Enabled; Routing Route; } Cases[] = {
        {0, 0, 0, 0, 0, true, Routing::routeToSendsOnly},
        {1, 1, 0, 0, 1, true, Routing::routeToSendsOnly},
        {2, 2, 0, 0, 1, true, Routing::routeToSendsOnly},
        {2, 3, 0, 0, 2, false, Routing::routeToMaster},
        {4, 0, 1, 1, 3, true, Routing::routeToMaster},
        {4, 0, 0, 1, 3, true, Routing::routeToSendsOnly},
        {4, 0, 0, 0, 3, true, Routing::routeToInserts},
    };
    for (const auto& C : Cases) {
        MobileSong::Info I;
        I.BusKind = C.Kind;
        // Written to the file only by the version 4 rows; the older ones get their send from
        // BusKind.
        I.Sends = {{0, 1, 1.0f}};
        I.Routing[0] = C.Route0;
        I.Routing[1] = C.Route1;
        TVNMobileFileReader R;
        ASSERT_TRUE(Read(R, SongWith(C.Version, {{"TINF", MobileSong::InfoData(I, C.Version)}})));
        ASSERT_EQ(R.TrackCount(), 1);
        const TVNMobileTrack& T = *R.Tracks(0);
        ASSERT_EQ(T.FSendBusses.size(), 1u);
        EXPECT_EQ(T.FSendBusses[0].BusType, C.SendType) << C.Version << " " << int(C.Kind);
        EXPECT_EQ(T.FSendBusses[0].Enabled, C.Enabled) << C.Version << " " << int(C.Kind);
        EXPECT_EQ(T.FSendBusses[0].Level, 1.0f);
        EXPECT_EQ(T.FEffectRouting, C.Route) << C.Version << " " << int(C.Kind);
    }
}

TEST(VNMobileFile, SoundFileNameEndsAtZeroAndIsLimited)
{
    MobileSong::Info I;
    // The explicit length of 5 is needed, since a string made from the literal alone would already
    // stop at the zero inside it.
    I.SoundFile = std::u16string(u"ab\0cd", 5);
    TVNMobileFileReader R;
    ASSERT_TRUE(Read(R, SongWith(4, {{"TINF", MobileSong::InfoData(I, 4)}})));
    EXPECT_EQ(R.Tracks(0)->FSoundFilename, u"ab");
    I.SoundFile = std::u16string(300, u'x');
    ASSERT_TRUE(Read(R, SongWith(4, {{"TINF", MobileSong::InfoData(I, 4)}})));
    EXPECT_EQ(R.Tracks(0)->FSoundFilename.size(), 260u);
}

TEST(VNMobileFile, NotesBelongToTheirTrack)
{
    MobileSong::Info I;
    I.Number = 2;
    // The second note has no pitch events, so its position of 96 is only right if the reader has
    // stepped over exactly the two events of the first.
    const std::vector<MobileSong::Note> Notes = {{0, 48, 48, 100, {{0, 8192}, {12, 9000}}}, {96, 24, 50, 90, {}}};
    TVNMobileFileReader R;
    ASSERT_TRUE(Read(R, SongWith(4, {{"TINF", MobileSong::InfoData(I, 4)}, {"TNOT", MobileSong::NotesData(2, Notes)}})));
    const TVNMobileTrack& T = *R.Tracks(0);
    ASSERT_EQ(T.FNotes.size(), 2u);
    // Keys are raised by 12, an octave: 48 in the file becomes 60.
    EXPECT_EQ(T.FNotes[0].Key, 60);
    EXPECT_EQ(T.FNotes[0].Velocity, 100);
    EXPECT_EQ(T.FNotes[0].Length, 48);
    ASSERT_EQ(T.FNotes[0].NumPitchEvents, 2);
    EXPECT_EQ(T.FNotes[0].PitchEvents[1].pos, 12);
    EXPECT_EQ(T.FNotes[0].PitchEvents[1].pitch, 9000);
    EXPECT_EQ(T.FNotes[1].Pos, 96u);

    // Another track's number: no notes.
    ASSERT_TRUE(Read(R, SongWith(4, {{"TINF", MobileSong::InfoData(I, 4)}, {"TNOT", MobileSong::NotesData(3, Notes)}})));
    EXPECT_TRUE(R.Tracks(0)->FNotes.empty());

    // Type 2 plays every note on key 60.
    I.Type = 2;
    ASSERT_TRUE(Read(R, SongWith(4, {{"TINF", MobileSong::InfoData(I, 4)}, {"TNOT", MobileSong::NotesData(2, Notes)}})));
    // The second note is the one that tells: its key 50 would otherwise become 62, while the first
    // gives 60 either way.
    EXPECT_EQ(R.Tracks(0)->FNotes[1].Key, 60);
}

TEST(VNMobileFile, ChunksBeforeATrackAreDropped)
{
    MobileSong::Info First, Second;
    First.Number = 1;
    Second.Number = 2;
    const std::vector<MobileSong::Note> Notes = {{0, 48, 48, 100, {}}};
    TVNMobileFileReader R;
    // Notes go to the track whose TINF came last before them, and only if the numbers agree. The
    // first TNOT has no track yet, and the second names track 1 when track 2 is the current one.
    ASSERT_TRUE(Read(R, SongWith(4, {{"TNOT", MobileSong::NotesData(1, Notes)},
                                     {"TINF", MobileSong::InfoData(First, 4)},
                                     {"TINF", MobileSong::InfoData(Second, 4)},
                                     {"TNOT", MobileSong::NotesData(1, Notes)},
                                     {"ATRK", {}}})));
    ASSERT_EQ(R.TrackCount(), 2);
    EXPECT_TRUE(R.Tracks(0)->FNotes.empty()); // the stale notes went at its own "TINF"
    EXPECT_TRUE(R.Tracks(1)->FNotes.empty()); // track 1's notes do not belong to track 2
    // An ATRK chunk without data still counts as a track.
    EXPECT_EQ(R.AutomationTrackCount(), 1);
}

TEST(VNMobileFile, DrumStepsAndSynthData)
{
    MobileSong::Info I;
    I.Number = 3;
    I.Type = 1;
    ByteBuilder Steps;
    // The 12 is the header's size without its own two bytes, 3 the track number, 16 the grid, 20
    // the size of an entry and 2 their count. An entry is 1 + 1 + 4 + 4 + 4 + 4 + 2 bytes.
    Steps.U16(12).U16(3).U16(16).U32(0).U16(20).U16(2); // header of 14 bytes, entries at 14
    Steps.U8(36).U8(9).F32(0.5f).F32(-1.0f).U32(11).U32(12).U16(0);
    Steps.U8(38).U8(8).F32(1.0f).F32(1.0f).U32(21).U32(22).U16(0);
    ByteBuilder Synth;
    // The 3 is the length of the synth data. Four bytes follow, and the last must not be taken.
    Synth.U16(6).U32(0).U32(3).U8(0xAA).U8(0xBB).U8(0xCC).U8(0xDD);
    TVNMobileFileReader R;
    ASSERT_TRUE(Read(R, SongWith(4, {{"TINF", MobileSong::InfoData(I, 4)}, {"TSTP", Steps.Bytes}, {"SYNT", Synth.Bytes}})));
    const TVNMobileTrack& T = *R.Tracks(0);
    EXPECT_EQ(T.FStepGridResolution, 16);
    ASSERT_EQ(T.FStepChannels.size(), 2u);
    EXPECT_EQ(T.FStepChannels[0].Key, 48);
    EXPECT_EQ(T.FStepChannels[0].Extra, 9);
    EXPECT_EQ(T.FStepChannels[0].Volume, 0.5f);
    EXPECT_EQ(T.FStepChannels[0].Pan, -1.0f);
    EXPECT_EQ(T.FStepChannels[1].Value3, 21u);
    EXPECT_EQ(T.FStepChannels[1].Value4, 22u);
    EXPECT_EQ(T.FSynthData, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));

    // Steps only go to drum tracks.
    I.Type = 0;
    ASSERT_TRUE(Read(R, SongWith(4, {{"TINF", MobileSong::InfoData(I, 4)}, {"TSTP", Steps.Bytes}})));
    EXPECT_TRUE(R.Tracks(0)->FStepChannels.empty());
}

TEST(VNMobileFile, AutomationTracks)
{
    ByteBuilder Kind0, Kind1;
    // After the two leading bytes come the kind, the linked track, the mute flag, the size of an
    // event record and the count. 0xFFFF is read as signed, which gives the link of -1.
    Kind0.U16(7).U8(0).U16(0xFFFF).U8(1).U8(16).U32(2);
    // Each record is 16 bytes, 4 more than the fields that are read. The second event is only
    // found when the reader steps by the size from the file.
    Kind0.U32(10).F32(0.5f).F32(0.1f).U32(0).U32(20).F32(0.6f).F32(0.2f).U32(0);
    Kind1.U16(7).U8(1).U16(0).U8(0).U8(12).U32(1).U32(10).F32(0.5f).F32(0.1f);
    TVNMobileFileReader R;
    ASSERT_TRUE(Read(R, SongWith(4, {{"ATRK", Kind0.Bytes}, {"ATRK", Kind1.Bytes}})));
    ASSERT_EQ(R.AutomationTrackCount(), 2);
    const TVNMobileAutomationTrack& A = *R.AutomationTracks(0);
    EXPECT_TRUE(A.FMute);
    EXPECT_EQ(A.FLinkedTrack, -1);
    ASSERT_EQ(A.FEvents.size(), 2u);
    EXPECT_EQ(A.FEvents[1].Position, 20u);
    EXPECT_EQ(A.FEvents[1].frequency, 0.6f);
    EXPECT_EQ(A.FEvents[1].resonance, 0.2f);
    // Kind 1 is not read: its track stays in the list, but with kind 0 and without its event.
    EXPECT_EQ(R.AutomationTracks(1)->FKind, 0);
    EXPECT_TRUE(R.AutomationTracks(1)->FEvents.empty());
}

TEST(VNMobileFile, CountsAreCutToTheChunk)
{
    // A note count of 2^32 - 1 in a chunk of 20 bytes holds one note.
    TVNMobileFileReader R;
    MobileSong::Info I;
    // Count is 64 bits wide, so this value stays positive and is not mistaken for the -1 that
    // means the real number.
    const auto Notes = MobileSong::NotesData(1, {{0, 1, 2, 3, {}}}, 0xFFFFFFFF);
    ASSERT_TRUE(Read(R, SongWith(4, {{"TINF", MobileSong::InfoData(I, 4)}, {"TNOT", Notes}})));
    EXPECT_EQ(R.Tracks(0)->FNotes.size(), 1u);

    // Pitch events beyond the chunk are cut.
    auto Cut = MobileSong::NotesData(1, {{0, 1, 2, 3, {{1, 2}, {3, 4}, {5, 6}}}});
    // Three pitch events take 12 bytes. Without the last 5 there are 7, enough for one whole event
    // and a part that must be ignored.
    Cut.erase(Cut.end() - 5, Cut.end());
    ASSERT_TRUE(Read(R, SongWith(4, {{"TINF", MobileSong::InfoData(I, 4)}, {"TNOT", Cut}})));
    EXPECT_EQ(R.Tracks(0)->FNotes[0].NumPitchEvents, 1);

    // Event records too small for an event, steps too close for an entry: nothing.
    ByteBuilder NoSize;
    // A record size of 0 would never move forward, whatever the count, so no event may be read
    // although there are bytes left.
    NoSize.U16(7).U8(0).U16(0).U8(0).U8(0).U32(0xFFFFFFFF).Zeros(24);
    ASSERT_TRUE(Read(R, SongWith(4, {{"ATRK", NoSize.Bytes}})));
    EXPECT_TRUE(R.AutomationTracks(0)->FEvents.empty());
    I.Type = 1;
    ByteBuilder Steps;
    // The entry size is 17 where an entry needs 20. Enough bytes follow for two such entries, so
    // it is the size that rules them out.
    Steps.U16(12).U16(1).U16(16).U32(0).U16(17).U16(2).U16(0).Zeros(40);
    ASSERT_TRUE(Read(R, SongWith(4, {{"TINF", MobileSong::InfoData(I, 4)}, {"TSTP", Steps.Bytes}})));
    EXPECT_TRUE(R.Tracks(0)->FStepChannels.empty());

    // A chunk claiming more than the file holds ends the file there.
    MobileSong Long;
    Long.HEAD().Chunk("TINF", MobileSong::InfoData(I, 4), 0x7FFFFFFF);
    ASSERT_TRUE(Read(R, Long.Bytes));
    // The stated size is cut to what the file holds, and the TINF data that is there is still read
    // as a track.
    EXPECT_EQ(R.TrackCount(), 1);
}

// The 1.7 layout: settings, one drum track with two notes, the automation track and the
// fixed records.
ByteBuilder Song17(float ReverbMix, float DelayMix)
{
    MobileSong17 S;
    S.U16(0).U16(96).U16(300).U8(9).U32(1000).U32(96).U32(192).U8(1).U8(7).U8(1);
    // A step channel has its key and extra byte after the gains and values, where a TSTP entry has
    // them in front.
    S.U8(4).U8(1).U16(16).U8(1).F32(0.5f).F32(0.25f).U32(1).U32(2).U8(36).U8(5).U16(0);
    S.U8(1).U32(42).F32(2.0f).F32(0.5f).F32(-1.0f).U8(0).U8(1).U8(3).F32(0.9f).F32(0.1f).F32(0.01f).F32(0.02f);
    S.U32(2).U32(0).U16(24).U8(48).U8(100).U16(1).U16(0).U32(48).U16(24).U8(50).U8(90).U16(0).U16(0);
    // The pitch event of the first note stands behind both notes, not directly after its own as in
    // a TNOT chunk.
    S.U16(5).U16(9000);
    S.U8(1).U32(1).U32(48).F32(0.3f).F32(0.4f);
    S.U8(3).U8(1).F32(1.5f).U32(7).U32(0).U16(2);
    S.F32(0.6f).U8(1).U8(4).U8(1).U8(0);
    S.F32(0.75f);
    S.U8(2).F32(0.4f).F32(ReverbMix).F32(0.3f).F32(0.2f).U8(1).U8(1).U8(1);
    S.F32(30).F32(300).F32(1.1f).F32(1.2f).F32(1.3f).U8(0).U8(3);
    S.U8(3).U8(2).F32(DelayMix).F32(0.35f).U8(1).U8(2);
    S.U8(2).F32(1.7f).U8(1).U8(0);
    S.F32(1.25f);
    S.U8(1).U8(0).U8(5).F32(0.45f).F32(0.55f).Zeros(7);
    S.U8(1).U8(2).F32(3.0f).F32(4.0f).U8(0).U8(1).U8(0);
    S.U8(1);
    return S;
}

TEST(VNMobileFile, Version17File)
{
    TVNMobileFileReader R;
    ASSERT_TRUE(Read(R, Song17(0.25f, 0.75f).Bytes));
    EXPECT_EQ(R.LoadedVersion(), 0);
    EXPECT_EQ(R.ResolutionFactor(), 0.5f);
    EXPECT_EQ(R.Tempo(), 240);
    // The file has a 9 here, which the reader brings down to 7; the bar is then 7 * 48 = 336
    // ticks, and 500 ticks of song fill two of them.
    EXPECT_EQ(R.SignatureNumerator(), 7);
    EXPECT_EQ(R.SignatureDenominator(), 4);
    EXPECT_EQ(R.TicksPerBar(), 336);
    EXPECT_EQ(R.SongLength(), 672u);
    EXPECT_EQ(R.MarkerLeft(), 48.0f);
    EXPECT_EQ(R.MarkerRight(), 96.0f);
    EXPECT_TRUE(R.Looping());
    EXPECT_EQ(R.SelectedTrackIndex(), 0); // 7 clamped into one track

    ASSERT_EQ(R.TrackCount(), 1);
    const TVNMobileTrack& T = *R.Tracks(0);
    EXPECT_EQ(T.FTrackNumber, 4);
    EXPECT_EQ(T.FStepGridResolution, 16);
    ASSERT_EQ(T.FStepChannels.size(), 1u);
    EXPECT_EQ(T.FStepChannels[0].Key, 48);
    EXPECT_EQ(T.FStepChannels[0].Extra, 5);
    EXPECT_EQ(T.FStepChannels[0].Value4, 2u);
    EXPECT_TRUE(T.FIsBeatTrack);
    EXPECT_EQ(T.FInstrumentID, 42);
    // The colour is stored as floats in this layout and limited to 0 to 1: red 2.0 becomes 1 and
    // blue -1.0 becomes 0.
    EXPECT_EQ(T.FColor.red, 1.0f);
    EXPECT_EQ(T.FColor.blue, 0.0f);
    EXPECT_TRUE(T.FSolo);
    // The track's bus kind is 3, which leads to the master as it does in version 2 songs.
    EXPECT_EQ(T.FEffectRouting, Routing::routeToMaster);
    EXPECT_EQ(T.FReleaseDuration, 0.02f);
    ASSERT_EQ(T.FNotes.size(), 2u);
    EXPECT_EQ(T.FNotes[0].Key, 60);
    ASSERT_EQ(T.FNotes[0].PitchEvents.size(), 1u);
    EXPECT_EQ(T.FNotes[0].PitchEvents[0].pitch, 9000);
    EXPECT_EQ(T.FNotes[1].Pos, 48u);

    ASSERT_EQ(R.AutomationTrackCount(), 1);
    EXPECT_TRUE(R.AutomationTracks(0)->FMute);
    EXPECT_EQ(R.AutomationTracks(0)->FEvents[0].frequency, 0.3f);
    EXPECT_EQ(R.Keyboard().RowCount, 3);
    EXPECT_EQ(R.Keyboard().Zoom, 1.5f);
    EXPECT_EQ(R.Keyboard().CurPos, 7);
    EXPECT_EQ(R.Keyboard().TrackAssignment, 2);
    EXPECT_EQ(R.Metronome().Volume, 0.6f);
    EXPECT_EQ(R.Metronome().Kind, 1);
    EXPECT_EQ(R.Metronome().Precount, 4);
    EXPECT_TRUE(R.Metronome().EnabledAtPlay);
    EXPECT_EQ(R.MasterGain(), 0.75f);
    EXPECT_EQ(R.KeyboardZoom1(), 1.25f);
    EXPECT_TRUE(R.PitchBend().Enabled);
    EXPECT_EQ(R.PitchBend().AccelSensitivity, 4.0f);
    EXPECT_TRUE(R.PitchBend().Invert);
    EXPECT_TRUE(R.AccelButton());

    // The fixed records, appended reverb, delay, equalizer, distortion, filter.
    ASSERT_EQ(R.EffectCount(), 5);
    const int32_t Types[] = {1, 2, 3, 4, 5};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(R.Effects(i)->EffectType(), Types[i]);
        EXPECT_EQ(R.Effects(i)->BusIndex, -1);
    }
    const auto& Reverb = dynamic_cast<const TVNMReverb&>(*R.Effects(0));
    EXPECT_EQ(Reverb.Time, 0.4f);
    EXPECT_EQ(Reverb.Quality, 1);
    // Reverb has kind 1, delay 2 and equalizer 3 in the file, giving types 1, 1 and 2, the same
    // mapping as for chunked songs below version 3.
    EXPECT_EQ(Reverb.BusType, 1);
    const auto& Delay = dynamic_cast<const TVNMDelay&>(*R.Effects(1));
    EXPECT_EQ(Delay.Feedback, 0.35f);
    EXPECT_EQ(Delay.BusType, 1);
    const auto& Eq = dynamic_cast<const TVNMEqualizer&>(*R.Effects(2));
    EXPECT_EQ(Eq.Freq2, 300.0f);
    EXPECT_FALSE(Eq.Enabled);
    EXPECT_EQ(Eq.BusType, 2);
    // The equalizer's record has no mix, so both gains are full.
    EXPECT_EQ(Eq.DryGain, 1.0f);
    EXPECT_EQ(Eq.WetGain, 1.0f);
    const auto& Filter = dynamic_cast<const TVNMFilter&>(*R.Effects(4));
    EXPECT_EQ(Filter.Kind, 5);
    EXPECT_EQ(Filter.Resonance, 0.55f);
    EXPECT_TRUE(Filter.Enabled);
}

TEST(VNMobileFile, Version17MixToGains)
{
    // Each gain is twice its share of the mix, limited to 1. A mix of 0.25 gives wet 0.5 and dry
    // 1.5, cut to 1; at 0.5 both are full. These fractions are exact in binary, so comparing with
    // equality works.
    const struct { float Mix, Dry, Wet; } Cases[] = {{0.25f, 1.0f, 0.5f}, {0.5f, 1.0f, 1.0f}, {0.75f, 0.5f, 1.0f}};
    for (const auto& C : Cases) {
        TVNMobileFileReader R;
        ASSERT_TRUE(Read(R, Song17(C.Mix, C.Mix).Bytes));
        // Only the reverb and the delay, the first two effects, carry a mix.
        for (int32_t i : {0, 1}) {
            EXPECT_EQ(R.Effects(i)->DryGain, C.Dry) << C.Mix;
            EXPECT_EQ(R.Effects(i)->WetGain, C.Wet) << C.Mix;
        }
    }
}

TEST(VNMobileFile, Version17Refusals)
{
    // Overwrites bytes in place, so the value must fit within the file and nothing after it moves.
    // Offset 6 is the resolution, after the 4-byte version and 2 more bytes; offset 25 is the
    // track count.
    const auto Patched = [](size_t Offset, std::vector<uint8_t> Value) {
        std::vector<uint8_t> File = Song17(0.5f, 0.5f).Bytes;
        std::copy(Value.begin(), Value.end(), File.begin() + Offset);
        return File;
    };
    const std::vector<std::vector<uint8_t>> Files = {
        Patched(0, {0x00, 0x00, 0x00, 0x40}), // version 2.0
        Patched(6, {15, 0}), Patched(6, {193, 0}), // resolutions
        Patched(25, {0}), // no tracks
    };
    for (size_t i = 0; i < Files.size(); ++i) {
        TVNMobileFileReader R;
        EXPECT_FALSE(Read(R, Files[i])) << i;
    }
    // A version written as 1700.0 is taken as rounded.
    ByteBuilder Whole;
    Whole.F32(1700.0f);
    TVNMobileFileReader R;
    std::vector<uint8_t> File = Song17(0.5f, 0.5f).Bytes;
    std::copy(Whole.Bytes.begin(), Whole.Bytes.end(), File.begin());
    EXPECT_TRUE(Read(R, File));
}

TEST(VNMobileFile, EveryPrefixIsSafe)
{
    MobileSong::Info I;
    I.Type = 1;
    I.Sends = {{1, 1, 0.5f}};
    I.SoundFile = u"a.wav";
    // The chunked song has one chunk of each kind with counted records, so cuts fall inside
    // headers, counts and records alike. The ATRK data is an 11-byte header with one 12-byte
    // event.
    const std::vector<std::vector<uint8_t>> Fixtures = {
        SongWith(4, {{"METR", std::vector<uint8_t>(8, 1)},
                     {"EFFX", MobileSong::EffectData(3, 0, 0, 0, std::vector<uint8_t>(20, 2))},
                     {"TINF", MobileSong::InfoData(I, 4)},
                     {"TNOT", MobileSong::NotesData(1, {{0, 1, 2, 3, {{1, 2}}}})},
                     {"ATRK", {7, 0, 0, 0, 0, 0, 12, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}}),
        Song17(0.5f, 0.5f).Bytes};
    // Sizes run from the empty file up to and including the whole one, each with a fresh reader.
    for (size_t f = 0; f < Fixtures.size(); ++f)
        for (size_t Size = 0; Size <= Fixtures[f].size(); ++Size) {
            TVNMobileFileReader R;
            // For the chunked song the result is left open, because a cut behind a whole HEAD can
            // still leave a valid song. What counts there is that the read stays inside the
            // buffer.
            const bool Valid = Read(R, std::vector<uint8_t>(Fixtures[f].begin(), Fixtures[f].begin() + Size));
            // The 1.7 layout is read to its last byte: cut anywhere, it is incomplete.
            if (f == 1 && Size < Fixtures[f].size()) {
                EXPECT_FALSE(Valid) << Size;
            }
        }
}

} // namespace
