/*
 * Sets up a clip's two curves and stores them with the LFO amount and combine mode. The
 * constructor prepares both curves alike, then gives the LFO one point and the envelope a flat
 * line. Saved fields are read back in the order they were written.
 */
#include "engine/channels/ACArticulator.h"

#include "Units/audio/StreamFields.h"
#include "Units/base/Rounding.h"

namespace {
constexpr int32_t ACStateVersion = 1;
constexpr TME_Caps ACClearedCaps = MEC_SpecialPoints | MEC_Arp;
constexpr double FlatLineEnd = 4;

void SetUpClipCurve(TCustomMEnvelope& Curve, int32_t ID, bool Enabled)
{
    Curve.ID = ID;
    Curve.Enabled = Enabled;
    Curve.FCaps &= TME_Caps(~ACClearedCaps);
    Curve.Flags = ME_TempoBased;
    Curve.PointNums = TMEnvPointNums{};
}
}

TACArticulator::TACArticulator()
{
    SetUpClipCurve(*Envelope, meidClipEnvelope, true);
    SetUpClipCurve(*LFO, meidClipLFO, false);
    LFO->Speed = int32_t(Round(PhaseToSpeed(1.0)));
    LFO->ClearPoints();
    LFO->Point_Append(0, 1, 0);
    LFO->Update();
    LFOLevel = 0.5f;
    SetCombineMode(1);
    InitWith(0.5f);
}

void TACArticulator::InitWith(float Value)
{
    Envelope->ClearPoints();
    Envelope->Point_Append(0, Value, 0);
    // The second point repeats Value, so the line stays flat when PlaceAutomationClip moves that
    // point to fit the clip's length.
    Envelope->Point_Append(float(FlatLineEnd), Value, 0);
    Envelope->Update();
}

void TACArticulator::SaveRestoreState(TStream& Stream, bool Save)
{
    if (Save) {
        WriteInt32LE(Stream, ACStateVersion);
        WriteInt32LE(Stream, LFOIntLevel);
        WriteUInt8(Stream, uint8_t(CombineMode()));
        Envelope->SaveRestoreState(Stream, true);
        LFO->SaveRestoreState(Stream, true);
        return;
    }
    ReadInt32LE(Stream);  // the version says nothing the layout does not
    const int32_t NewLFOIntLevel = ReadInt32LE(Stream);
    const uint8_t NewCombineMode = ReadUInt8(Stream);
    // Read before either field below is assigned, so an exception here leaves both at their old
    // values.
    RestoreCurves(Stream);
    LFOIntLevel = NewLFOIntLevel;
    SetCombineMode(NewCombineMode);
}
