/*
 * Builds WAV images in memory, runs them through TParseWAV with WAVChunkFound as the handler, and
 * checks the audio, loop, regions, tempo and texts that end up in a TWAVSample. The usual path is
 * Body, then Plain16, then Load: chunk bodies are filled first, placed before or after the data
 * chunk, and parsed into a reset sample. Tests that must set a switch on the sample between reset
 * and parse drive TParseWAV themselves. The last two write real files, because they test
 * LoadWAVFile, which takes a path.
 */
#include <cmath>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "WAVBuilder.h"
#include "platform/win/ByteOrder.h"

namespace {

// A chunk's size stands before its data, so the body is finished in a builder of its own first;
// calls can nest, as the LIST bodies do.
std::vector<uint8_t> Body(const std::function<void(WAVBuilder&)>& Fill) {
    WAVBuilder B;
    Fill(B);
    return B.Bytes;
}

int32_t Load(TWAVSample& S, const std::vector<uint8_t>& File, bool NoAudioData = false) {
    S.Default(false);
    TParseWAV P;
    P.WAVSample = &S;
    P.OnChunkFound = WAVChunkFound;
    P.NoAudioData = NoAudioData;
    return P.ProcessBuffer(File.data(), int64_t(File.size()));
}

// A plain 16-bit file of Frames frames of Chans channels; value i is i * 3 - 100.
std::vector<uint8_t> Plain16(uint16_t Chans, int Frames, WAVBuilder Before = {}, WAVBuilder After = {}) {
    WAVBuilder B;
    B.Chunk("fmt ", WAVBuilder::Fmt(1, Chans, 44100, 16)).Raw(Before.Bytes);
    // The chunks in Before have been added between "fmt " and "data", so the parser meets them
    // ahead of the audio; those in After follow it.
    B.Chunk("data", Body([&](WAVBuilder& d) {
        for (int i = 0; i < Frames * Chans; ++i)
            d.U16(uint16_t(i * 3 - 100));
    }));
    return B.Raw(After.Bytes).Riff();
}

float Value(const TWAVSample& S, int Frame, int Chan) { return S.GetSampleAt(Frame, Chan); }

} // namespace

TEST(WAVFiles, ReadsEveryPlainLayout) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Fmt;
        std::vector<uint8_t> Data;   // two frames
        TWAVNumChans Chans;
        TWAVFormat Format;
        std::vector<float> Want;     // frame by frame
    };
    const float i24 = 1.0f / 8388608;
    // Integers are scaled by their full range: 8-bit samples are unsigned around 128, so 0xFF
    // gives (255 - 128) / 128, and the 24-bit bytes 0, 0, 0x80 are -8388608 and give -1. Beyond 16
    // bits the result is float, except that the three-channel files keep their first two channels
    // as 16 bits: the 24-bit bytes 0, 1, 0 are 256, and 256 / 8388608 is 1 / 32768. A 32-bit file
    // tagged as integer but holding floats at 16-bit scale is divided by 32768, so 16384 gives
    // 0.5.
    const Case Cases[] = {
        {"8-bit mono", WAVBuilder::Fmt(1, 1, 8000, 8), {0x00, 0xFF}, 1, WF_16I, {-1.0f, 127 / 128.0f}},
        {"16-bit stereo", WAVBuilder::Fmt(1, 2, 8000, 16), Body([](WAVBuilder& b) { b.U16(0x8000).U16(0x7FFF).U16(1).U16(0xFFFF); }),
         2, WF_16I, {-1.0f, 32767 / 32768.0f, 1 / 32768.0f, -1 / 32768.0f}},
        {"24-bit stereo", WAVBuilder::Fmt(1, 2, 8000, 24), {0, 0, 0x80, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0xFF, 0xFF, 0xFF},
         2, WF_32F, {-1.0f, 1 - i24, i24, -i24}},
        {"32-bit integer mono", WAVBuilder::Fmt(1, 1, 8000, 32), Body([](WAVBuilder& b) { b.U32(0x80000000).U32(0x60000000); }),
         1, WF_32F, {-1.0f, 0.75f}},
        {"32-bit float stereo", WAVBuilder::Fmt(3, 2, 8000, 32), Body([](WAVBuilder& b) { b.F32(0.5f).F32(-2.0f).F32(1e-6f).F32(0); }),
         2, WF_32F, {0.5f, -2.0f, 1e-6f, 0}},
        {"64-bit float mono", WAVBuilder::Fmt(3, 1, 8000, 64), Body([](WAVBuilder& b) { b.U32(0).U32(0x3FE00000).U32(0).U32(0xC0000000); }),
         1, WF_32F, {0.5f, -2.0f}},
        {"extensible 16-bit mono", WAVBuilder::FmtExtensible(1, 8000, 16, 2, false), Body([](WAVBuilder& b) { b.U16(0x4000).U16(0xC000); }),
         1, WF_16I, {0.5f, -0.5f}},
        {"extensible 24-bit mono", WAVBuilder::FmtExtensible(1, 8000, 24, 3, false), {0, 0, 0x40, 0, 0, 0xC0}, 1, WF_32F, {0.5f, -0.5f}},
        {"extensible float mono", WAVBuilder::FmtExtensible(1, 8000, 32, 4, true), Body([](WAVBuilder& b) { b.F32(0.25f).F32(-0.125f); }),
         1, WF_32F, {0.25f, -0.125f}},
        {"16-bit-scale float in a PCM tag", WAVBuilder::Fmt(1, 1, 8000, 32), Body([](WAVBuilder& b) { b.F32(16384.0f).F32(-32768.0f); }),
         1, WF_32F, {0.5f, -1.0f}},
        {"three channels of 16 bits", WAVBuilder::Fmt(1, 3, 8000, 16), Body([](WAVBuilder& b) { b.U16(1).U16(2).U16(3).U16(4).U16(5).U16(6); }),
         2, WF_16I, {1 / 32768.0f, 2 / 32768.0f, 4 / 32768.0f, 5 / 32768.0f}},
        {"three channels of 24 bits", WAVBuilder::Fmt(1, 3, 8000, 24), {0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0},
         2, WF_16I, {1 / 32768.0f, 2 / 32768.0f, 4 / 32768.0f, 5 / 32768.0f}},
    };
    for (const Case& c : Cases) {
        TWAVSample S;
        const auto File = WAVBuilder().Chunk("fmt ", c.Fmt).Chunk("data", c.Data).Riff();
        ASSERT_EQ(Load(S, File), 0) << c.Name;
        EXPECT_EQ(S.FNumChans, c.Chans) << c.Name;
        EXPECT_EQ(S.FFormat, c.Format) << c.Name;
        EXPECT_EQ(S.FSmpRate, 8000) << c.Name;
        ASSERT_EQ(S.Length, 2) << c.Name;
        for (size_t i = 0; i < c.Want.size(); ++i)
            EXPECT_EQ(Value(S, int(i / c.Chans), int(i % c.Chans)), c.Want[i]) << c.Name << " value " << i;
    }
}

TEST(WAVFiles, FormatsWithoutAConverterFail) {
    TWAVSample S;
    const auto Adpcm = WAVBuilder().Chunk("fmt ", WAVBuilder::Fmt(2, 1, 8000, 4, 256)).Chunk("data", std::vector<uint8_t>(512)).Riff();
    EXPECT_EQ(Load(S, Adpcm), WAVE_CannotConvert);
    EXPECT_TRUE(S.IsEmpty());
    // The block size is given outright, since Fmt would work out 0 from zero channels.
    const auto NoChannels = WAVBuilder().Chunk("fmt ", WAVBuilder::Fmt(1, 0, 8000, 16, 2)).Chunk("data", std::vector<uint8_t>(8)).Riff();
    EXPECT_EQ(Load(S, NoChannels), WAVE_CannotConvert);
}

TEST(WAVFiles, ContainerFaults) {
    TWAVSample S;
    const auto Good = Plain16(1, 4);
    EXPECT_EQ(Load(S, std::vector<uint8_t>(Good.begin(), Good.begin() + 15)), WAVE_NotWAV);
    auto NotRiff = Good;
    NotRiff[0] = 'X';
    EXPECT_EQ(Load(S, NotRiff), WAVE_NotWAV);
    const auto DataFirst = WAVBuilder().Chunk("data", std::vector<uint8_t>(8)).Chunk("fmt ", WAVBuilder::Fmt(1, 1, 8000, 16)).Riff();
    EXPECT_EQ(Load(S, DataFirst), WAVE_NotWAV);
    EXPECT_TRUE(S.IsEmpty());
    TParseWAV P;
    EXPECT_EQ(P.ProcessBuffer(Good.data(), 0), WAVE_EmptyBuffer);

    // A RIFF size beyond the file: the walk ends at the file's end, the data chunk is cut.
    auto Cut = Plain16(1, 100, {}, {});
    // 20 bytes are 10 mono 16-bit frames, so 90 of the 100 remain while both size fields still
    // claim all of them.
    Cut.erase(Cut.end() - 20, Cut.end());
    ASSERT_EQ(Load(S, Cut), 0);
    EXPECT_EQ(S.Length, 90);
    // A wrong RIFF size that streaming writers leave.
    auto Streamed = Plain16(1, 10);
    PutLE32(&Streamed[4], 0xFFFFFFF8);
    ASSERT_EQ(Load(S, Streamed), 0);
    EXPECT_EQ(S.Length, 10);
}

TEST(WAVFiles, OddChunksArePaddedAndChunksAfterTheDataAreRead) {
    WAVBuilder Before, After;
    Before.Chunk("junk", {1, 2, 3});                       // odd size, pad byte follows
    After.Chunk("LIST", Body([](WAVBuilder& b) {
        // Each text ends at its first zero or at the chunk's end, so "junk" after the zero must
        // not show up in Comments.
        b.Text("INFO").Chunk("INAM", Body([](WAVBuilder& t) { t.Text("Caf\xE9"); })).Chunk("ICMT", Body([](WAVBuilder& t) { t.Text("ok").U8(0).Text("junk"); }));
    }));
    TWAVSample S;
    ASSERT_EQ(Load(S, Plain16(2, 3, Before, After)), 0);
    EXPECT_EQ(S.Length, 3);
    EXPECT_EQ(Value(S, 2, 1), (5 * 3 - 100) / 32768.0f);
    EXPECT_EQ(S.Title, u"Caf\u00E9"); // not UTF-8: read as Windows-1252
    EXPECT_EQ(S.Comments, u"ok");
}

TEST(WAVFiles, SamplerLoopAndInstrument) {
    auto Smpl = [](uint32_t Note, uint32_t Fraction, int32_t Start, int32_t End, uint32_t Type) {
        return Body([&](WAVBuilder& b) {
            b.U32(0).U32(0).U32(22675).U32(Note).U32(Fraction).U32(0).U32(0).U32(1).U32(0);
            b.U32(7).U32(Type).U32(uint32_t(Start)).U32(uint32_t(End)).U32(0).U32(0);
        });
    };
    // In order: root key, fine tune in cents, gain, lowest and highest note, lowest and highest
    // velocity. Seven bytes, so Chunk adds a pad byte.
    const std::vector<uint8_t> Inst = {64, uint8_t(-12), 0, 10, 100, 20, 110};
    TWAVSample S;
    WAVBuilder Chunks;
    // Note 200 is no valid MIDI note and gives way to 60. The fraction 0x80000000 is half of 2^32,
    // half a semitone or 50 cents, and since it isn't zero the root key 64 and the -12 cents in
    // Inst are passed over.
    Chunks.Chunk("smpl", Smpl(200, 0x80000000, 10, 40, 1)).Chunk("inst", Inst);
    ASSERT_EQ(Load(S, Plain16(1, 100, Chunks)), 0);
    EXPECT_EQ(S.MiddleNote, 60);
    EXPECT_DOUBLE_EQ(S.FineTune, 50);
    EXPECT_EQ(S.LoopRegion.SampleStart, 10);
    EXPECT_EQ(S.LoopRegion.SampleEnd, 40);
    EXPECT_EQ(S.LoopRegion.ID, 7);
    EXPECT_EQ(S.LoopType, LT_PingPong);
    EXPECT_EQ(S.LowNote, 10);
    EXPECT_EQ(S.HighNote, 100);
    EXPECT_EQ(S.LowVel, 20);
    EXPECT_EQ(S.HighVel, 110);

    // Without a fine tune the instrument chunk sets the root key; a reversed loop is ignored;
    // a loop beyond the data is cut to it.
    WAVBuilder Second;
    Second.Chunk("smpl", Smpl(61, 0, 50, 20, 0)).Chunk("inst", Inst);
    ASSERT_EQ(Load(S, Plain16(1, 100, Second)), 0);
    EXPECT_EQ(S.MiddleNote, 64);
    EXPECT_DOUBLE_EQ(S.FineTune, -12);
    EXPECT_LT(S.LoopRegion.SampleStart, 0);
    WAVBuilder Third;
    Third.Chunk("smpl", Smpl(61, 0, 50, 5000, 0));
    ASSERT_EQ(Load(S, Plain16(1, 100, Third)), 0);
    EXPECT_EQ(S.LoopRegion.SampleEnd, 99);
}

TEST(WAVFiles, AcidTempoAndBeats) {
    auto Acid = [](uint32_t Flags, uint32_t Beats, float Tempo) {
        return Body([&](WAVBuilder& b) { b.U32(Flags).U16(60).U16(0).F32(0).U32(Beats).U16(4).U16(4).F32(Tempo); });
    };
    TWAVSample S;
    WAVBuilder Two;
    // The first acid chunk wins: the 90 in the second is ignored.
    Two.Chunk("acid", Acid(4, 8, 125)).Chunk("acid", Acid(4, 8, 90));
    ASSERT_EQ(Load(S, Plain16(1, 10, Two)), 0);
    EXPECT_DOUBLE_EQ(S.Tempo, 125);
    EXPECT_TRUE(S.IsTempoSynced);
    // No tempo flag: the beat count gives the tempo once the length is known (88200 frames).
    WAVBuilder Beats;
    Beats.Chunk("acid", Acid(1, 4, 99));
    ASSERT_EQ(Load(S, Plain16(1, 88200, Beats)), 0);
    EXPECT_DOUBLE_EQ(S.Tempo, 99); // bit 0 counts as a tempo flag too
    EXPECT_FALSE(S.IsTempoSynced);
    WAVBuilder Pending;
    // Neither flag is set, so the stored 99 doesn't count. The chunk comes before the data, so the
    // tempo has to wait for the length: 88200 frames at 44100 Hz last 2 s, and 4 * 60 / 2 is 120.
    Pending.Chunk("acid", Acid(0, 4, 99));
    ASSERT_EQ(Load(S, Plain16(2, 88200, Pending)), 0);
    EXPECT_DOUBLE_EQ(S.Tempo, 120); // 4 beats in 2 s
}

TEST(WAVFiles, CuePointsLabelsAndRegions) {
    WAVBuilder Chunks;
    // The loop has ID 3, the same as the third cue point, so one label for ID 3 names both.
    Chunks.Chunk("smpl", Body([](WAVBuilder& b) {
        b.U32(0).U32(0).U32(0).U32(60).U32(0).U32(0).U32(0).U32(1).U32(0).U32(3).U32(0).U32(100).U32(1999).U32(0).U32(0);
    }));
    Chunks.Chunk("cue ", Body([](WAVBuilder& b) {
        b.U32(3);
        for (uint32_t id : {1u, 2u, 3u})
            b.U32(id).U32(id * 1000).Text("data").U32(0).U32(0).U32(id * 1000);
    }));
    // The labl and note chunks give name and info by cue ID. An ltxt length of 100 turns the
    // marker at 1000 into the region 1000..1099; a length of 0 leaves cue 2 a marker and changes
    // only its purpose.
    Chunks.Chunk("LIST", Body([](WAVBuilder& b) {
        b.Text("adtl");
        b.Chunk("labl", Body([](WAVBuilder& t) { t.U32(1).Text("Verse").U8(0); }));
        b.Chunk("note", Body([](WAVBuilder& t) { t.U32(1).Text("soft"); }));        // no terminator
        b.Chunk("labl", Body([](WAVBuilder& t) { t.U32(3).Text("Sustain").U8(0); })); // loop and cue 3
        b.Chunk("ltxt", Body([](WAVBuilder& t) { t.U32(1).U32(100).Text("rgn ").U16(0).U16(0).U16(0).U16(0); }));
        b.Chunk("ltxt", Body([](WAVBuilder& t) { t.U32(2).U32(0).Text("dwnb").U16(0).U16(0).U16(0).U16(0); }));
    }));
    // An entry's number is the cue ID less one, so 1 means the cue with ID 2. Its key 200 is cut
    // to 127. The word 4 announces four extra bytes, which must be skipped for the second entry to
    // be found.
    Chunks.Chunk("tlst", Body([](WAVBuilder& b) {
        b.U32(2);
        b.Text("cue ").U32(1).U32(1).U8(0).U8(200).U8(0x90).U8(0).U32(0).U32(4).U32(0); // extra 4 bytes
        b.Text("cue ").U32(0).U32(1).U8(0).U8(48).U8(0x90).U8(0).U32(0).U32(0);
    }));
    TWAVSample S;
    ASSERT_EQ(Load(S, Plain16(1, 5000, Chunks)), 0);
    EXPECT_TRUE(S.Capabilities & WC_Regions);
    ASSERT_EQ(S.RegionCount(), 3);
    const TWAVRegion& Verse = S.Regions[0];
    EXPECT_EQ(Verse.SampleStart, 1000);
    EXPECT_EQ(Verse.SampleEnd, 1099);
    EXPECT_EQ(Verse.Purpose, RP_Region);
    EXPECT_EQ(Verse.Name, "Verse");
    EXPECT_EQ(Verse.Info(), "soft");
    EXPECT_EQ(Verse.KeyNum, 48);
    EXPECT_EQ(S.Regions[1].SampleEnd, MaxInt); // a marker
    EXPECT_EQ(S.Regions[1].Purpose, RP_Downbeat);
    EXPECT_EQ(S.Regions[1].KeyNum, 127);
    EXPECT_EQ(S.Regions[2].Name, "Sustain");
    EXPECT_EQ(S.LoopRegion.Name, "Sustain");
    // A marker runs to the frame before the next region: 3000 - 1.
    EXPECT_EQ(S.GetRegionEnd(1), 2999);

    // Load can't be used here: it resets the sample and parses in one go, leaving no place to
    // switch LoadRegions off in between.
    S.Default(true);
    S.LoadRegions = false;
    TParseWAV P;
    P.WAVSample = &S;
    P.OnChunkFound = WAVChunkFound;
    const auto File = Plain16(1, 5000, Chunks);
    ASSERT_EQ(P.ProcessBuffer(File.data(), int64_t(File.size())), 0);
    EXPECT_EQ(S.RegionCount(), 0);
    EXPECT_EQ(S.LoopRegion.Name, "Sustain"); // the loop's label is read regardless
}

// 40,000 cue points out of order: all load, sorted by position.
TEST(WAVFiles, FortyThousandCuePointsLoadInOrder) {
    // 7919 shares no factor with 50000, so i * 7919 % Frames gives 40000 different positions,
    // which the strict ASSERT_LT below depends on. The largest product, about 317 million, still
    // fits 32 bits.
    constexpr uint32_t Count = 40000, Frames = 50000;
    WAVBuilder Chunks;
    Chunks.Chunk("cue ", Body([&](WAVBuilder& b) {
        b.U32(Count);
        for (uint32_t i = 0; i < Count; ++i)
            b.U32(i + 1).U32(i * 7919 % Frames).Text("data").U32(0).U32(0).U32(i * 7919 % Frames);
    }));
    TWAVSample S;
    ASSERT_EQ(Load(S, Plain16(1, Frames, Chunks)), 0);
    ASSERT_EQ(S.RegionCount(), int32_t(Count));
    for (int32_t n = 0; n < S.RegionCount(); ++n) {
        const TWAVRegion& R = S.Regions[size_t(n)];
        ASSERT_EQ(R.SampleStart, int64_t(R.ID - 1) * 7919 % Frames) << n;
        if (n > 0) {
            ASSERT_LT(S.Regions[size_t(n - 1)].SampleStart, R.SampleStart) << n;
        }
    }
}

// 40,000 cue points, two to each ID, with a label, a text and a track entry for every ID: each
// reaches both regions of its ID.
TEST(WAVFiles, FortyThousandLabelledCuePointsTakeTheirLabels) {
    constexpr uint32_t Count = 40000, IDs = Count / 2, Frames = 50000;
    WAVBuilder Chunks;
    Chunks.Chunk("cue ", Body([&](WAVBuilder& b) {
        b.U32(Count);
        // Cue points 0 and 1 get ID 1, 2 and 3 get ID 2, and so on; each sits at the frame of its
        // own index.
        for (uint32_t i = 0; i < Count; ++i)
            b.U32(i / 2 + 1).U32(i).Text("data").U32(0).U32(0).U32(i);
    }));
    Chunks.Chunk("LIST", Body([&](WAVBuilder& b) {
        b.Text("adtl");
        for (uint32_t ID = 1; ID <= IDs; ++ID) {
            b.Chunk("labl", Body([&](WAVBuilder& t) { t.U32(ID).Text("m" + std::to_string(ID)).U8(0); }));
            b.Chunk("ltxt", Body([&](WAVBuilder& t) { t.U32(ID).U32(ID % 7 + 2).Text("rgn ").U16(0).U16(0).U16(0).U16(0); }));
        }
    }));
    Chunks.Chunk("tlst", Body([&](WAVBuilder& b) {
        b.U32(IDs);
        // The tlst number is the cue ID less one, and one entry must set the key of both regions
        // of that ID.
        for (uint32_t ID = 1; ID <= IDs; ++ID)
            b.Text("cue ").U32(ID - 1).U32(1).U8(0).U8(uint8_t(ID % 128)).U8(0x90).U8(0).U32(0).U32(0);
    }));
    TWAVSample S;
    ASSERT_EQ(Load(S, Plain16(1, Frames, Chunks)), 0);
    ASSERT_EQ(S.RegionCount(), int32_t(Count));
    for (const TWAVRegion& R : S.Regions) {
        ASSERT_EQ(R.Name, "m" + std::to_string(R.ID)) << R.SampleStart;
        // The ltxt length was ID % 7 + 2 and the end is inclusive, hence + 1: ID 6 has length 8
        // and ends 7 frames after its start.
        ASSERT_EQ(R.SampleEnd, R.SampleStart + R.ID % 7 + 1) << R.ID;
        ASSERT_EQ(R.Purpose, RP_Region) << R.ID;
        ASSERT_EQ(R.KeyNum, R.ID % 128) << R.ID;
    }
}

TEST(WAVFiles, AcidSliceMarkers) {
    auto Strc = [](uint32_t Sensitivity, std::vector<std::pair<uint32_t, std::pair<uint32_t, float>>> Entries) {
        return Body([&](WAVBuilder& b) {
            b.U32(28).U32(uint32_t(Entries.size())).U32(0).U32(0).U32(1).U32(Sensitivity).U32(0);
            for (auto& e : Entries)
                b.U32(e.first).U32(e.second.first).U32(0).U32(0).U32(0).F32(e.second.second);
        });
    };
    WAVBuilder Chunks;
    // The type 0 entry at 2050 comes last in the list yet displaces the type 2 one at 2000, only
    // 50 frames away. The type 2 entries of strength 10 and 24 fall below the limit of 25.
    Chunks.Chunk("strc", Strc(3, {{0, {100, 0}}, {0, {300, 0}}, {2, {2000, 30}}, {2, {2100, 10}}, {2, {3000, 24}}, {0, {2050, 0}}}));
    TWAVSample S;
    S.Default(true);
    S.LoadACIDMarkers = true;
    TParseWAV P;
    P.WAVSample = &S;
    P.OnChunkFound = WAVChunkFound;
    const auto File = Plain16(1, 8000, Chunks);
    ASSERT_EQ(P.ProcessBuffer(File.data(), int64_t(File.size())), 0);
    EXPECT_TRUE(S.Capabilities & WC_ACIDMarkers);
    // Tolerance 441 frames: 300 is too close to 100; of the transients above 25 only 2000 is
    // far enough from 2050.
    ASSERT_EQ(S.RegionCount(), 2);
    EXPECT_EQ(S.Regions[0].SampleStart, 100);
    EXPECT_EQ(S.Regions[1].SampleStart, 2050);
}

TEST(WAVFiles, HeaderOnlyParsingReadsTheChunks) {
    WAVBuilder Chunks;
    // Only the second field holds 500 while the last, the sample offset, is 0; the start must come
    // from the former.
    Chunks.Chunk("cue ", Body([](WAVBuilder& b) { b.U32(1).U32(9).U32(500).Text("data").U32(0).U32(0).U32(0); }));
    WAVBuilder B;
    B.Chunk("fmt ", WAVBuilder::Fmt(1, 2, 44100, 16)).Raw(Chunks.Bytes);
    B.Text("data").U32(4000000); // a header image: the data is elsewhere
    TWAVSample S;
    // No audio is read, so the length has to come from the caller.
    S.Length = 1000;
    TParseWAV P;
    P.WAVSample = &S;
    P.OnChunkFound = WAVChunkFound;
    P.NoAudioData = true;
    const auto Header = B.Riff(4000000 + 100);
    ASSERT_EQ(P.ProcessBuffer(Header.data(), int64_t(Header.size())), 0);
    ASSERT_EQ(S.RegionCount(), 1);
    EXPECT_EQ(S.Regions[0].SampleStart, 500);
}

TEST(WAVFiles, LongFilesStayOnDisk) {
    struct Case { int Frames; bool KeptOnDisk; };
    const bool Kept = KeepLongSamplesOnDisk;
    KeepLongSamplesOnDisk = true;
    for (Case c : {Case{1323000, true}, Case{1318590, false}}) { // 30 s and 29.9 s
        TempFile File("long.wav");
        WAVBuilder Odd;
        // The data begins at byte 12 + 24 + 10 + 8 = 54, which isn't a multiple of the 4-byte
        // frame.
        Odd.Chunk("junk", {1}); // the data starts at a 2-byte boundary only
        File.Write(Plain16(2, c.Frames, Odd));
        TWAVSample OnDisk;
        ASSERT_EQ(LoadWAVFile(OnDisk, File.Path16()), 0);
        EXPECT_EQ(OnDisk.IsInRAM(), !c.KeptOnDisk) << c.Frames;
        ASSERT_EQ(OnDisk.Length, c.Frames);
        if (!c.KeptOnDisk)
            continue;
        EXPECT_EQ(OnDisk.hMappingOfs % 2, 0u);
        KeepLongSamplesOnDisk = false;
        TWAVSample InMemory;
        ASSERT_EQ(LoadWAVFile(InMemory, File.Path16()), 0);
        KeepLongSamplesOnDisk = true;
        ASSERT_TRUE(InMemory.IsInRAM());
        TWAVLockData Lock;
        int64_t Different = 0;
        // Blocks of 4096 frames move the lock through the whole file; the last holds 1323000 - 322
        // * 4096 = 4088. Mismatches are counted, so a bad file gives one failure instead of
        // hundreds.
        for (int32_t x = 0; x < c.Frames; x += 4096) {
            const int32_t n = std::min(4096, c.Frames - x);
            const void* Data = Lock.LockDataFromTo(OnDisk, x, x + n - 1);
            ASSERT_NE(Data, nullptr);
            Different += std::memcmp(Data, InMemory.GetFrameAt(x), size_t(n) * 4) != 0;
        }
        Lock.DeInit();
        EXPECT_EQ(Different, 0);
        T16IDPeak Disk{INT16_MAX, INT16_MIN}, Memory{INT16_MAX, INT16_MIN};
        // One peak is found with the mip map and the other without. The start 12345 is 57 past a
        // multiple of 4096, so whole mip map steps alone don't cover the range exactly, yet both
        // results must agree.
        OnDisk.GetDisplayPeak_MipMap(12345, 500000, 0, Disk, &OnDisk.GetMipMap(4096, 0), false);
        InMemory.GetDisplayPeak_MipMap(12345, 500000, 0, Memory, nullptr, false);
        EXPECT_EQ(Disk.Min, Memory.Min);
        EXPECT_EQ(Disk.Max, Memory.Max);
        OnDisk.MoveToRAM();
        ASSERT_EQ(OnDisk.Length, c.Frames);
        EXPECT_EQ(std::memcmp(OnDisk.WAVP, InMemory.WAVP, size_t(c.Frames) * 4), 0);
    }
    KeepLongSamplesOnDisk = Kept;
}

TEST(WAVFiles, FileFaults) {
    TWAVSample S;
    EXPECT_EQ(LoadWAVFile(S, u"/nonexistent/velvona.wav"), WAVE_CannotOpen);
    TempFile Empty("empty.wav");
    // Write still creates the file for an empty vector; it can be opened, but zero bytes can't be
    // mapped.
    Empty.Write({});
    EXPECT_EQ(LoadWAVFile(S, Empty.Path16()), WAVE_CannotMap);
    TempFile Good("good.wav");
    Good.Write(Plain16(1, 10));
    EXPECT_EQ(LoadWAVFile(S, Good.Path16()), 0);
    EXPECT_EQ(S.Length, 10);
}
