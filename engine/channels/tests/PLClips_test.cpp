// Audio and automation clip channels: the clip's time scale, regions and zero crossings, the
// start of a clip's voice, clip mode, the paint item and the playlist refreshes.
#include "engine/channels/PLClipLinks.h"
#include "engine/channels/PLClipPlayback.h"
#include "engine/channels/PLClipTime.h"
#include "engine/channels/PLClips.h"
#include "engine/mixer/tests/VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Logs calls as strings in the order they arrive. Where the channel or item matters its number is
// part of the string, so one comparison covers both the order and the target.
class TRecordingPLClipLinks : public TPLClipLinks {
public:
    bool PlaylistExists() override { return Playlist; }
    void RefreshClipLengths() override { Calls.push_back("RefreshClipLengths"); }
    void AfterEdition() override { Calls.push_back("AfterEdition"); }
    // The length is derived from the time, so a clip at 100 becomes 51 and can be told from the
    // 384 that Clip() sets.
    int32_t GetPLClipLength(const TPLEvent& E) override { return E.Time / 2 + 1; }
    void BeginBufferedPaint() override { Calls.push_back("BeginPaint"); }
    void EndBufferedPaint() override { Calls.push_back("EndPaint"); }
    void RepaintChannelClips(TPublicChannel& C) override { Calls.push_back("Repaint " + std::to_string(C.ChanIndex)); }
    void CalcNoteList() override { Calls.push_back("CalcNoteList"); }
    void SelectPaintItem(const TPLEvent& Item) override { Calls.push_back("Select " + Hex(Item.ID)); }
    // Kept outside the call log, so binding an editor does not alter the sequences the tests
    // compare.
    void BindMEnvEditor(TPublicChannel&, TCustomMEnvelope& Curve, float Depth) override
    {
        Bound = &Curve;
        BoundDepth = Depth;
    }
    void DetachMEnvEditor(TPublicChannel& C) override { Calls.push_back("Detach " + std::to_string(C.ChanIndex)); }
    void SwitchToFilter(TPublicChannel&) override { Calls.push_back("SwitchToFilter"); }
    void SelectOnlyChannel(TPublicChannel&) override { Calls.push_back("SelectOnly"); }
    void ShowCSForm(TPublicChannel&) override { Calls.push_back("ShowCSForm"); }
    void ShowSamplePage(TPublicChannel&) override { Calls.push_back("ShowSamplePage"); }

    static std::string Hex(int32_t ID)
    {
        char B[16];
        // Padded to eight digits, so channel 0's clip reads 00005000. The cast is there because %X
        // takes an unsigned value.
        std::snprintf(B, sizeof B, "%08X", uint32_t(ID));
        return B;
    }

    bool Playlist = true;
    std::vector<std::string> Calls;
    TCustomMEnvelope* Bound = nullptr;
    float BoundDepth = 0;
};

struct TPLClipRig : TVoiceRig {
    // An audio clip channel whose mono 16-bit sample is Frames of a ramp, not looped.
    TPublicChannel& AddAudioClip(int32_t Frames = 44100)
    {
        TPublicChannel& C = Rack.Add(ChanType_AudioClip);
        C.SetTargetFXTrack(Track);
        TChanWAVSample& S = *C.WAVSample;
        // With 0 frames the channel keeps no sample data, which the tests use as the empty clip.
        if (Frames > 0) {
            S.SetFormat(1, WF_16I);
            S.AllocWAVP(Frames, true);
            for (int32_t I = 0; I < Frames; ++I)
                S.Frames16I()[I] = int16_t(I % 30000);
            // Run after the frames are filled in, as it works on the finished sample.
            S.ComputeSolidLength();
        }
        S.Looped = false;
        return C;
    }
    // A clip of C on playlist track 3 from Start to End milliseconds (-1: unset).
    static TPLEvent Clip(const TPublicChannel& C, float Start = -1, float End = -1)
    {
        TPLEvent E{};
        // The channel's own ID base plus the clip item; the same sum is used below to find a
        // channel's clips in the playlist.
        E.ID = C.RECEventID + PLClipItem;
        // Tracks are stored counting down from LastPLTrack, so track 3 is LastPLTrack - 3.
        E.NoteNum = LastPLTrack - 3;
        E.Length = 384;
        E.SetSampleStart(Start);
        E.SetSampleEnd(End);
        return E;
    }
    TSongState& Song() { return Rack.SongRig.Song; }

    TRecordingPLClipLinks ClipLinks;
    // Takes a reference to ClipLinks, so it is declared after it.
    TPLClips Clips{Rack.Rack, ClipLinks};
};

TEST(PLClipTime, TicksPerFrameOfTheSource)
{
    TPLClipRig R;
    TPublicChannel& Empty = R.AddAudioClip(0);
    // A channel without a sample has no time scale and gives 0 rather than dividing by its length.
    EXPECT_EQ(GetPLClipTimeMul(Empty), 0);

    TPublicChannel& A = R.AddAudioClip();
    // 196.875 frames a tick is 44100 / 224, where 224 ticks a second are 140 beats a minute of 96
    // ticks each.
    const double Plain = 1 / 196.875;
    EXPECT_NEAR(GetPLClipTimeMul(A), Plain, 1e-12);
    // The pitch knob an octave up plays twice as fast: half the ticks per frame.
    A.IntLevels.Pitch = 1200;
    // The factor follows the updated level, so the update has to come after the change of the
    // knob's value and before the check.
    A.UpdateLevels_Pitch();
    EXPECT_NEAR(GetPLClipTimeMul(A), Plain / 2, 1e-12);
    A.IntLevels.Pitch = 0;
    A.UpdateLevels_Pitch();
    A.WAVSample->FSmpRate = 22050;
    R.Song().TempoMul = 0.5;
    // Half the sample rate doubles the ticks a frame, and the tempo factor of 0.5 doubles them
    // again.
    EXPECT_NEAR(GetPLClipTimeMul(A), Plain * 4, 1e-12);
    R.Song().TempoMul = 1;
    A.WAVSample->FSmpRate = 44100;
    A.StretchMulFactor = 2;
    EXPECT_NEAR(GetPLClipTimeMul(A), Plain * 2, 1e-12);
    A.StretchMode = 1;  // the stretch engine keeps the length: no factor
    EXPECT_NEAR(GetPLClipTimeMul(A), Plain, 1e-12);
    // A stretched sample spans its stretch time, whatever its rate.
    A.StretchTime = 96;  // two beats in 48ths of a step
    A.WAVSample->OrigLength = 1000;
    // Worked out, 96 * 24 / 48 is 48 ticks, doubled to 96; over 1000 frames that is 0.096 ticks a
    // frame.
    EXPECT_NEAR(GetPLClipTimeMul(A), 96.0 * 24 / (1000 * 48) * 2, 1e-12);

    TPublicChannel& Auto = R.Rack.Add(ChanType_AutoClip);
    EXPECT_NEAR(GetPLClipTimeMul(Auto), 96, 1e-9);  // envelope time is beats
    EXPECT_EQ(GetPLClipDownbeat(Auto), 0);
}

TEST(PLClipTime, DownbeatInTicks)
{
    TPLClipRig R;
    TPublicChannel& A = R.AddAudioClip();
    // Without a region marked as the downbeat the offset is 0.
    EXPECT_EQ(GetPLClipDownbeat(A), 0);
    const int32_t N = A.WAVSample->AddRegion("", 1969, MaxInt);
    // The region becomes the downbeat by its purpose, not by its name or place. Frame 1969 lies at
    // about 10.0013 ticks, and the fraction is kept.
    A.WAVSample->Regions[size_t(N)].Purpose = RP_Downbeat;
    EXPECT_NEAR(GetPLClipDownbeat(A), 1969 / 196.875, 1e-9);
}

TEST(PLClipTime, RegionOfTheClipsOffsets)
{
    TPLClipRig R;
    TPublicChannel& A = R.AddAudioClip();
    TChanWAVSample& S = *A.WAVSample;
    // Five regions of 8000 frames whose last frame is inclusive: region 3 runs from 24000 to
    // 31999. A clip's end is exclusive, so it has to be 32000 to match.
    for (int32_t I = 0; I < 5; ++I)
        S.AddRegion("", I * 8000, I * 8000 + 7999);
    const auto MS = [&](int32_t Frame) { return float(S.SamplesToOrigMS(Frame)); };
    struct TCase {
        float Start, End;
        int32_t Region;
    } Cases[] = {
        {MS(24000), MS(32000), 3},
        {MS(24001), MS(32000), -2},
        {MS(24000), MS(31999), -2},
        {-1, MS(32000), -1},
        {MS(0), MS(8000), 0},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(GetEventRegionNum(A, TPLClipRig::Clip(A, C.Start, C.End)), C.Region) << C.Start << " " << C.End;
}

TEST(PLClipTime, ZeroCrossingWithin50msAndTheBounds)
{
    TPLClipRig R;
    TPublicChannel& A = R.Rack.Add(ChanType_AudioClip);
    TChanWAVSample& S = *A.WAVSample;
    // The half frame in the sine below puts the crossings between two frames, at 4999.5 and so on,
    // so no frame is exactly zero.
    S.SetFormat(1, WF_32F);
    S.AllocWAVP(44100, true);
    // Zero crossings 10000 frames apart, at 5000, 15000, ...
    for (int32_t I = 0; I < S.Length; ++I)
        S.Frames32F()[I] = float(std::sin(std::numbers::pi * (I - 5000 + 0.5) / 10000));
    // 50 ms at 44100 frames a second.
    const int32_t Reach = 2205;
    struct TCase {
        int32_t Pos, Lo, Hi;
    } Cases[] = {
        {14000, -1, 0},         // the whole sample: the crossing at 15000 is within reach
        {9000, -1, 0},          // none within 50 ms: stays within reach
        {14000, 13000, 14500},  // the crossing lies past the bound
        {20000, 0, 60000},      // an end past the sample's last frame
        {3000, 4000, 6000},     // a position before the bounds
    };
    for (const TCase& C : Cases) {
        const int32_t Z = GetNearestZeroCrossing(A, C.Pos, C.Lo, C.Hi);
        // A low bound of -1 selects the whole sample and the high bound is then ignored. Otherwise
        // the high bound is cut to the last frame, so 60000 becomes 44099.
        const int32_t Lo = C.Lo < 0 ? 0 : C.Lo, Hi = C.Lo < 0 ? S.Length - 1 : std::min(C.Hi, S.Length - 1);
        EXPECT_GE(Z, Lo) << C.Pos;
        EXPECT_LE(Z, Hi) << C.Pos;
        // The reach is counted from the position after it is moved inside the bounds: 3000 within
        // 4000 to 6000 counts from 4000. From 9000 the nearest crossing is 4000 frames away,
        // beyond the 2205.
        EXPECT_LE(std::abs(Z - std::clamp(C.Pos, Lo, Hi)), Reach) << C.Pos;
    }
    // One frame of tolerance, since the crossing falls between 14999 and 15000.
    EXPECT_NEAR(GetNearestZeroCrossing(A, 14000, -1, 0), 15000, 1);
}

TEST(PlayPLClip, StartsItsVoiceAtOnce)
{
    TPLClipRig R;
    TPublicChannel& A = R.AddAudioClip();
    R.Engine.MixTick = 500;
    for (const bool Preview : {false, true}) {
        PlayPLClip(R.Engine, A, TPLClipRig::Clip(A), 20, Preview);
        ASSERT_EQ(R.Engine.ActiveVoiceCount(), 1);
        EXPECT_EQ(R.Queue().Count(), 0);
        const TMixVoice& V = *R.Engine.Voice(0);
        // The source carries the track number, which is LastPLTrack less the event's NoteNum, here
        // 3.
        EXPECT_EQ(V.SourceID, 0x60000000 + (3 << 16));
        // The clip is joined 20 ticks in, so its start is placed before the mix tick: 500 - 20 =
        // 480.
        EXPECT_EQ(V.StartPos, 480);
        EXPECT_NEAR(V.Levels.InitLevels.Vol, 2.566, 1e-3);
        // Multiplied by the curve's value at 10000 of 12800, about 0.551, the 2.566 comes to the
        // square root of 2.
        EXPECT_NEAR(V.Levels.InitLevels.Vol * LevelCurve(10000.0f / 12800), std::numbers::sqrt2, 1e-5);
        EXPECT_EQ(V.Levels.InitLevels.Pitch, 6000);
        // The flag marks a clip played by the song; a preview leaves it clear.
        EXPECT_EQ(V.Flags, Preview ? 0u : 0x100000u);
        // Caught up with the song: 20 ticks of frames at the sample's own speed.
        EXPECT_NEAR(V.Resampler.GetPosition(), 20 * 196.875, 1e-6);
        // Removes the voice so that the second round again finds exactly one.
        KillAndRemove(R.Engine, 0);
    }
}

TEST(PlayPLClip, AudioClipPlaysItsOffsets)
{
    struct TCase {
        float Start, End;
        uint8_t DeclickMode;
        double Pos;
        int32_t ZoneX2, LoopX2;
    } Cases[] = {
        {-1, -1, 1, 0, 44100, 44100},      // unset: the whole sample, no zone change
        {100, 500, 1, 4410, 22050, 22050}, // hard bounds
        {100, 500, 2, 4410, 44100, 22050}, // soft bounds: the kernel may read on
        {0, 500, 1, 0, 22050, 22050},
        {100, 2000, 1, 4410, 44100, 44100}, // an end past the sample
        {100, -1, 0, 4410, 44100, 44100},   // an end left unset
    };
    for (const TCase& C : Cases) {
        // A new rig for each case, so voices and resampler zones of one do not reach the next.
        TPLClipRig R;
        TPublicChannel& A = R.AddAudioClip();
        A.DeclickMode = C.DeclickMode;
        PlayPLClip(R.Engine, A, TPLClipRig::Clip(A, C.Start, C.End), 0, false);
        ASSERT_EQ(R.Engine.ActiveVoiceCount(), 1);
        const TMixVoice& V = *R.Engine.Voice(0);
        EXPECT_NEAR(V.Resampler.GetPosition(), C.Pos, 1e-9) << C.Start;
        EXPECT_EQ(V.Resampler.ZoneX1, 0);
        // At 44.1 frames a millisecond, 100 ms is frame 4410 and 500 ms is 22050. Hard bounds end
        // both the zone and the loop there; soft bounds end just the loop and leave the zone at
        // the sample's end. An end of 2000 ms lies past the 44100 frames and changes neither.
        EXPECT_EQ(V.Resampler.ZoneX2, C.ZoneX2) << C.Start << " " << int(C.DeclickMode);
        EXPECT_EQ(V.Resampler.LoopX2, C.LoopX2) << C.Start;
    }
}

TEST(PlayPLClip, AutomationClipJumpsToItsOffset)
{
    TPLClipRig R;
    TPublicChannel& Auto = R.Rack.Add(ChanType_AutoClip);
    TMEnvelope& Env = *Auto.ACArticulator->Envelope;
    Env.ClearPoints();
    Env.Point_Append(0, 0, 0);
    // For an automation clip the offsets are beats, so a start of 2 lies halfway up this ramp, at
    // level 0.5.
    Env.Point_Append(4, 1, 0);  // a ramp over four beats
    Env.Update();
    for (const float End : {3.0f, -1.0f}) {
        PlayPLClip(R.Engine, Auto, TPLClipRig::Clip(Auto, 2, End), 0, false);
        ASSERT_EQ(R.Engine.ActiveVoiceCount(), 1);
        const TMixVoice& V = *R.Engine.Voice(0);
        // Counted from the start offset, not from the envelope's beginning: 3 - 2 = 1, or 4 - 2 =
        // 2 when the end is unset.
        EXPECT_DOUBLE_EQ(V.ACMaxPos, End < 0 ? 2 : 1);  // unset: to the envelope's end
        EXPECT_NEAR(V.ACArtParams.OutLevel, 0.5, 1e-3);
        KillAndRemove(R.Engine, 0);
    }
}

TEST(PlayPLClip, NothingWhenNoVoiceStarts)
{
    TPLClipRig R;
    TPublicChannel& Empty = R.AddAudioClip(0);
    // Offsets are given on purpose: they must not be applied when there is no voice to apply them
    // to.
    PlayPLClip(R.Engine, Empty, TPLClipRig::Clip(Empty, 100, 500), 10, false);
    EXPECT_EQ(R.Engine.ActiveVoiceCount(), 0);
}

TEST(PLClips, ClipKindsBecomeClipsAndOthersDoNot)
{
    TPLClipRig R;
    EXPECT_TRUE(R.Rack.Add(ChanType_AudioClip).IsPLClip);
    EXPECT_TRUE(R.Rack.Add(ChanType_AutoClip).IsPLClip);
    EXPECT_FALSE(R.Rack.Add(ChanType_Sampler).IsPLClip);
}

TEST(PLClips, SwitchingClipModeOffRemovesTheChannelsClips)
{
    TPLClipRig R;
    TPublicChannel& A = R.AddAudioClip();
    TPublicChannel& B = R.AddAudioClip();
    for (int32_t T = 0; T < 3; ++T) {
        // The clips alternate A, B, A, so B's lies between the two that go.
        TPLEvent E = TPLClipRig::Clip(T == 1 ? B : A);
        E.Time = T * 384;
        R.Song().SongPlaylist.InsertTimedEvent(&E);
    }
    R.Clips.SetPLClip(A, false);
    EXPECT_FALSE(A.IsPLClip);
    TPLRecChannel& P = R.Song().SongPlaylist;
    // The clips are marked with DeletedEventID but stay in the list, so the count is still 3 and
    // B's clip keeps its index.
    ASSERT_EQ(P.Count(), 3);
    EXPECT_EQ(P.PLEvent(0).ID, DeletedEventID);
    EXPECT_EQ(P.PLEvent(1).ID, B.RECEventID + PLClipItem);
    EXPECT_EQ(P.PLEvent(2).ID, DeletedEventID);
    EXPECT_EQ(R.ClipLinks.Calls, (std::vector<std::string>{"AfterEdition", "Detach 0"}));

    // Unchanged: nothing; back on: refreshed and made the paint item.
    R.ClipLinks.Calls.clear();
    R.Clips.SetPLClip(A, false);
    EXPECT_TRUE(R.ClipLinks.Calls.empty());
    R.Clips.SetPLClip(A, true);
    // Turning the mode on does not bring the deleted clips back to life; it refreshes the playlist
    // and selects channel 0's clip, 0x5000.
    EXPECT_EQ(R.ClipLinks.Calls, (std::vector<std::string>{"RefreshClipLengths", "AfterEdition", "Select 00005000"}));
    EXPECT_EQ(R.Clips.PaintItem.ID, 0x5000);
}

TEST(PLClips, PaintItemOfAClipOrAPattern)
{
    TPLClipRig R;
    TPublicChannel& Sampler = R.Rack.Add(ChanType_Sampler);
    R.Clips.MakeDefaultPLItem(Sampler);  // not a clip channel
    // The paint item starts out as a deleted event, and a channel that is no clip leaves it so.
    EXPECT_EQ(R.Clips.PaintItem.ID, DeletedEventID);
    TPublicChannel& A = R.AddAudioClip();
    R.Clips.MakeDefaultPLItem(A);
    const TPLEvent& P = R.Clips.PaintItem;
    // The sampler took index 0, so this clip channel is number 1.
    EXPECT_EQ(P.ID, (1 << 16) + 0x5000);
    EXPECT_EQ(P.PitchOfs, 120);
    // Centred pan, velocity 100 and both mods centred, with a pitch offset of 120, which is no
    // shift.
    EXPECT_EQ(P.Levels.Word(), 0x80806440u);
    EXPECT_LT(P.SampleStart(), 0);
    // Already the paint item: kept as it is, selected again.
    R.Clips.PaintItem.Length = 77;
    R.Clips.MakeDefaultPLItem(A);
    EXPECT_EQ(P.Length, 77);
    R.Clips.SetPLPaintPattern(3);
    // Pattern items have a base of their own, 0x50005000, with the pattern number added in the
    // upper 16 bits.
    EXPECT_EQ(P.ID, 0x50005000 + 3 * 0x10000);
    EXPECT_EQ(P.ClipStart, -1);
    EXPECT_EQ(R.ClipLinks.Calls.back(), "Select 50035000");
}

TEST(PLClips, AfterClipEditionTakesTheNewLengths)
{
    TPLClipRig R;
    TPublicChannel& A = R.AddAudioClip();
    TPublicChannel& B = R.AddAudioClip();
    for (int32_t T = 0; T < 2; ++T) {
        TPLEvent E = TPLClipRig::Clip(T == 0 ? A : B);
        // Both clips share the time 100, so the links would give 51 for either. B staying at 384
        // shows that just the edited channel's clips are updated.
        E.Time = 100;
        R.Song().SongPlaylist.InsertTimedEvent(&E);
    }
    R.ClipLinks.Calls.clear();
    R.Clips.AfterClipEdition(A);
    TPLRecChannel& P = R.Song().SongPlaylist;
    for (int32_t I = 0; I < P.Count(); ++I)
        EXPECT_EQ(P.PLEvent(I).Length, P.PLEvent(I).ID == A.RECEventID + PLClipItem ? 51 : 384);
    // The channel is repainted on both sides of the recalculation, within one buffered paint.
    EXPECT_EQ(R.ClipLinks.Calls,
              (std::vector<std::string>{"BeginPaint", "Repaint 0", "CalcNoteList", "Repaint 0", "EndPaint"}));
}

TEST(PLClips, ItemIDsAndProperties)
{
    TPLClipRig R;
    TPublicChannel& A = R.AddAudioClip();
    TPublicChannel& Auto = R.Rack.Add(ChanType_AutoClip);
    struct TCase {
        int32_t ID, Channel, Pattern;
        bool Automation;
    } Cases[] = {
        {0x5000, 0, -1, false},
        {(1 << 16) + 0x5000, 1, -1, true},
        {(7 << 16) + 0x5000, 7, -1, false},  // no such channel
        {0x50005000 + 12 * 0x10000, -1, 12, false},
        {0x4FFFFFFF, 0x4FFF, -1, false},
    };
    for (const TCase& C : Cases) {
        // Below 0x50000000 the upper 16 bits are the channel, so 0x4FFFFFFF still gives channel
        // 0x4FFF. For pattern items the field not in use is -1.
        const TPLItemOwner O = DecodePLItemID(C.ID);
        EXPECT_EQ(O.Channel, C.Channel) << std::hex << C.ID;
        EXPECT_EQ(O.Pattern, C.Pattern) << std::hex << C.ID;
        // Decoding does not look whether the channel exists, so this check has to: channel 7 is
        // not in the rack and gives false.
        EXPECT_EQ(R.Clips.IsAutomationClipItem(C.ID), C.Automation) << std::hex << C.ID;
    }

    R.Clips.ShowPLClipProperties(A);
    R.Clips.ShowPLClipProperties(Auto);
    // An audio clip goes on to the sample page; an automation clip stops at the channel window.
    EXPECT_EQ(R.ClipLinks.Calls, (std::vector<std::string>{"SwitchToFilter", "SelectOnly", "ShowCSForm", "ShowSamplePage",
                                                           "SwitchToFilter", "SelectOnly", "ShowCSForm"}));

    R.Clips.InitMEnvEditor(Auto);
    EXPECT_EQ(R.ClipLinks.Bound, Auto.ACArticulator->Envelope.get());
    // Once the LFO is enabled the editor is bound to it instead of the envelope.
    Auto.ACArticulator->LFO->Enabled = true;
    Auto.ACArticulator->LFOIntLevel = 32;
    R.Clips.InitMEnvEditor(Auto);
    EXPECT_EQ(R.ClipLinks.Bound, Auto.ACArticulator->LFO.get());
    // The depth is the LFO level as a fraction of 128: 32 / 128 = 0.25.
    EXPECT_FLOAT_EQ(R.ClipLinks.BoundDepth, 0.25f);
}

} // namespace
