/*
 * Mixes a base level, an envelope and an LFO into one output level. The curves and amounts live in
 * the articulator, while the running position is kept in the caller's TArtParams, so several notes
 * can share one articulator. A note's parameters go through Params_Init once and then through
 * Params_Process for each block; both finish in Combine.
 */
#include "Units/audio/Articulator.h"

#include <algorithm>

#include "Units/audio/StreamFields.h"
#include "platform/vcl/Classes.h"

const char16_t* const ArticulatorCombineModeNames[3] = {u"Unipolar product", u"Bipolar sum", u"Bipolar product"};

namespace {
constexpr int32_t ArticulatorStateVersion = 3;
}

TArticulator::TArticulator()
{
    // The scale is set first so that the updates in Default already work with it. Both calls are
    // virtual, but inside a constructor they reach this class's versions and not an override.
    SetTimeScale(1, 1);
    Default();
}

void TArticulator::SetBipolar(bool Value)
{
    // This overwrites the combine mode, so a mode of 2 is lost on either value.
    FCombineMode = Value ? 1 : 0;
    Envelope->SetBipolar(Value);
}

void TArticulator::SetClipOutput(bool Value)
{
    Envelope->SetClipOutput(Value);
    LFO->SetClipOutput(Value);
}

void TArticulator::SaveRestoreState(TStream& Stream, bool Save)
{
    if (Save) {
        // The reading branch below has to take the fields in exactly this order.
        WriteInt32LE(Stream, ArticulatorStateVersion);
        WriteFloat32LE(Stream, BaseLevel);
        WriteFloat32LE(Stream, EnvLevel);
        WriteFloat32LE(Stream, LFOLevel);
        Envelope->SaveRestoreState(Stream, true);
        LFO->SaveRestoreState(Stream, true);
        return;
    }
    // It still has to be read, to move the stream on to the levels.
    ReadInt32LE(Stream); // the version is not checked
    // The levels wait in locals until the curves have been read, because an exception from
    // RestoreCurves must leave the members untouched.
    const float Base = ReadFloat32LE(Stream);
    const float Env = ReadFloat32LE(Stream);
    const float Amount = ReadFloat32LE(Stream);
    RestoreCurves(Stream);
    BaseLevel = Base;
    EnvLevel = Env;
    LFOLevel = Amount;
}

void TArticulator::RestoreCurves(TStream& Stream)
{
    std::unique_ptr<TCustomMEnvelope> NewEnvelope = Envelope->Clone();
    std::unique_ptr<TCustomMEnvelope> NewLFO = LFO->Clone();
    // Both reads finish before the first Assign, so an exception from either one leaves both live
    // curves alone.
    NewEnvelope->SaveRestoreState(Stream, false);
    NewLFO->SaveRestoreState(Stream, false);
    Envelope->Assign(*NewEnvelope);
    LFO->Assign(*NewLFO);
}

void TArticulator::Default()
{
    BaseLevel = 0;
    EnvLevel = 1;
    LFOLevel = 0.5f;

    TMEnvelope& E = *Envelope;
    E.Default();
    E.Points[0].Delta = 0;
    E.Points[0].Level = 0;
    E.Point_Append(0.75f, 1, 0.2f);
    E.Point_Append(1.5f, 0.5f, 0.2f);
    E.Point_Append(0.25f, 0, 0.2f);
    if (E.Caps() & MEC_Decay)
        E.PointNums.Dec = 1;
    E.PointNums.Sus = 2;
    // With both curves disabled and a base of 0, a default articulator gives 0 until one of them
    // is enabled.
    E.Enabled = false;
    E.Update();

    TMLFO& L = *LFO;
    L.Default();
    L.Point_Append(1, 0.5f, 0);
    L.Point_Append(0.25f, 1, 0);
    L.Point_Append(1, 0.5f, 0);
    L.PointNums.Sus = 2;
    L.Speed = 40898;
    L.Tension = L.Skew = L.PW = 0;
    L.ResetGlobalPos();
    L.Enabled = false;
    L.Update();
}

void TArticulator::SetTimeScale(double Scale, double TempoScale)
{
    Envelope->SetTimeScale(Scale, TempoScale);
    LFO->SetTimeScale(Scale, TempoScale);
    LFO->Update(); // the phase step follows the new scale
}

// A disabled curve counts here too.
double TArticulator::GetLength() const { return std::max(Envelope->GetLength(), LFO->GetLength()); }

void TArticulator::Update(TCustomMEnvelope*) {}

void TArticulator::Params_Init(TArtParams& P) const
{
    Envelope->Params_Init(P.Envelope);
    LFO->Params_Init(P.LFO);
    Combine(P);
}

void TArticulator::Params_Process(TArtParams& P, double Time) const
{
    // A disabled curve does not advance; its part of P keeps the last state, and Combine ignores
    // it.
    if (Envelope->Enabled)
        Envelope->Params_Process(P.Envelope, Time);
    if (LFO->Enabled)
        LFO->Params_Process(P.LFO, Time);
    Combine(P);
}

void TArticulator::Combine(TArtParams& P) const
{
    double Out = BaseLevel;
    if (Envelope->Enabled)
        Out += static_cast<double>(P.Envelope.OutLevel) * EnvLevel;
    if (LFO->Enabled) {
        const double V = static_cast<double>(P.LFO.LFOOutLevel) * LFOLevel;
        // The LFO acts on base and envelope together. With Out = 0.8 and V = -0.25, adding gives
        // 0.55 and multiplying gives 0.8 x 0.5 = 0.4. V = 0 changes nothing in either mode.
        Out = FCombineMode == 1 ? Out + V : Out * (2 * V + 1);
    }
    P.OutLevel = static_cast<float>(Out);
}
