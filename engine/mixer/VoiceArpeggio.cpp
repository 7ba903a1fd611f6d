/*
 * Steps a voice through its channel's arpeggio table. ProcessArpStep compares the mix tick with
 * ArpEndPos and ArpNextPos, which ComputeArpNextPos sets, and takes the next entry from
 * ComputeArpPitch. Spawn mode plays each step as a child voice, slide mode bends the voice's own
 * ArpPitch between steps, and hold mode sets that pitch once.
 */
#include "engine/channels/Channel.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"
#include "Units/base/Rounding.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr uint32_t ArpChildFlags = TF_NoKeyRange | TF_ArpChild | TF_NoArpMono;
constexpr int32_t ArpDir_Random = 5;

TColorParams& BuiltArpGroup(TChannel& C, int32_t Color)
{
    TColorParams& Group = C.ColorParams[Color];
    if (Group.Stale)
        C.BuildArpTable(Color);
    return Group;
}

int64_t PitchDistance(float A, float B) { return std::llabs(Round(double(A) - double(B))); }

} // namespace

void TMixVoice::ComputeArpNextPos()
{
    const TChannel& C = *ParentChannel;
    const int32_t Tick = Engine->MixTick;
    // The gate is in 48ths of the step: a time of 24 with gate 24 ends after 12 ticks. A step
    // sounds for at least one tick, and the 64-bit product cannot overflow.
    ArpEndPos = Tick + std::max(int32_t(int64_t(C.FinalArpTime) * C.ArpGate / 48), 1);
    ArpNextPos = Tick + C.FinalArpTime;
}

void TMixVoice::ComputeArpPitch()
{
    TChannel& C = *ParentChannel;
    ArpLevelParams = GetSlideGoalLevels();
    TColorParams& Group = BuiltArpGroup(C, Color);
    const auto& Table = Group.ArpTable;
    const int32_t N = int32_t(Table.size());
    // Sets ArpStep so that the advance below lands correctly. If 6400 was playing with 6700 next
    // and the table is now 6000, 6700, the exact match with the next pitch sets step 0 for a
    // positive ArpDir, and the advance then plays 6700.
    if (InvalidArpStep) {
        // The table changed: find the step nearest to the one playing.
        int64_t Best = std::numeric_limits<int64_t>::max();
        for (int32_t I = 0; I < N; ++I) {
            const int64_t D = PitchDistance(Table[size_t(I)].Pitch, NewArpPitch);
            if (D <= Best) {
                ArpStep = I;
                Best = D;
            }
            const int64_t D2 = PitchDistance(Table[size_t(I)].Pitch, NextArpPitch);
            if (D2 < Best) {
                if (C.ArpDir > 0)
                    ArpStep = I - 1;
                Best = D2;
            }
        }
        InvalidArpStep = false;
    }
    // An empty table leaves the step and both remembered pitches alone, and the modulo below would
    // divide by zero.
    if (N == 0)
        return;
    // The second modulo brings a negative step into range: with N = 4, step -2 advances to -1 and
    // becomes 3.
    ArpStep = C.ArpDir == ArpDir_Random ? Engine->Random->Random(N) : ((ArpStep + 1) % N + N) % N;
    const TLevelParams& Entry = Table[size_t(ArpStep)];
    const bool NoChord = Group.ArpChordKind < 0;
    if (NoChord)
        ArpLevelParams = Entry;
    NewArpPitch = Entry.Pitch;
    NextArpPitch = Table[size_t((ArpStep + 1) % N)].Pitch;
    // Without a chord the entries are absolute pitches, so the voice's initial pitch is taken off:
    // 6400 on a voice at 6000 gives 400. Spawn mode adds it back for the child.
    ArpLevelParams.Pitch = NoChord ? Entry.Pitch - Levels.InitLevels.Pitch : Entry.Pitch + float(PitchOfs);
}

void TMixVoice::ComputeArpSlide()
{
    ArpPitch_S = ArpPitch;
    ComputeArpPitch();
    // Both end ticks count: from gate end 12 to next step 24 the speed is added 13 times, reaching
    // the goal at tick 24.
    ArpPitchSpeed = (ArpLevelParams.Pitch - ArpPitch) / float(ArpNextPos - ArpEndPos + 1);
}

void TMixVoice::ProcessArpStep()
{
    const int32_t Tick = Engine->MixTick;
    switch (ArpMode) {
    case ArpMode_Spawn: {
        if (Tick < ArpEndPos)
            return;
        const TColorParams& Group = BuiltArpGroup(*ParentChannel, Color);
        // One held note with its child sounding: the child just goes on.
        if (Group.ArpChordKind < 0 && ChildVoice && Group.ArpTable.size() == 1 &&
            Group.ArpTable[0].Pitch == NewArpPitch) {
            // Only the timing moves on; the child is not restarted.
            if (Tick >= ArpNextPos)
                ComputeArpNextPos();
            return;
        }
        // Released at the gate's end, before the test for the next step, which leaves a gap when
        // the gate is short.
        if (ChildVoice) {
            ChildVoice->Release();
            ChildVoice = nullptr;
        }
        if (Tick < ArpNextPos)
            return;
        ComputeArpPitch();
        TVoiceTrigger T;
        InitVoiceTrigger(T, ParentChannel);
        T.Start = ArpNextPos;
        // The child has no end tick of its own; the release above ends it.
        T.End = HeldNoteEnd;
        T.CutNum = T.CutByNum = 0;
        T.Levels = ArpLevelParams;
        T.Levels.Pitch += Levels.InitLevels.Pitch;
        T.FinePitch = 0;
        T.ReleaseVelocity = RelVelocity;
        T.Flags = Flags | ArpChildFlags;
        T.LayerChannel = LayerChannel;
        ChildVoice = StartVoiceFromTrigger(*Engine, T);
        ComputeArpNextPos();
        return;
    }
    case ArpMode_Slide:
        if (Tick < ArpEndPos)
            return;
        if (Tick >= ArpSlidePos) {
            ComputeArpSlide();
            // Keeps the slide from being set up again until the next step puts ArpSlidePos back to
            // its gate end.
            ArpSlidePos = 0x7FFFFFFF;
        }
        if (Tick >= ArpNextPos) {
            ComputeArpNextPos();
            ArpSlidePos = ArpEndPos;
        }
        ArpPitch_S += ArpPitchSpeed;
        ArpPitch = float(Round(ArpPitch_S));
        return;
    case ArpMode_Hold:
        if (Tick >= ArpEndPos) {
            ComputeArpPitch();
            ArpPitch = ArpLevelParams.Pitch;
            // The pitch is then left alone until ArpEndPos is set again.
            ArpEndPos = 0x7FFFFFFF;
        }
        return;
    default:
        return;
    }
}
