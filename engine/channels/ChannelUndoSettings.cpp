/*
 * Saves and restores a channel's undoable settings through one shared list of field pairs.
 * UndoSettings walks the list copying channel to record, and ExchangeUndoSettings walks it
 * swapping the two. After a swap the record holds what the channel had before, so the same record
 * serves undo and then redo.
 */
#include "engine/channels/Channel.h"

#include <utility>

namespace {

// Each(channel field, saved field) over every setting an undo of the channel's settings covers.
template <class C, class F> void ForEachUndoSetting(C& Chan, int32_t& TargetFXTrack, TChannelUndoSettings& S, F Each)
{
    // A setting left out of this list is neither saved nor restored; one added here needs a
    // matching field in TChannelUndoSettings.
    Each(Chan.FXValue, S.FXValue);
    Each(Chan.FXSineVolValue, S.FXSineVolValue);
    Each(Chan.FXSineValue, S.FXSineValue);
    Each(Chan.FXCutValue, S.FXCutValue);
    Each(Chan.FXResValue, S.FXResValue);
    Each(Chan.FXPreampValue, S.FXPreampValue);
    Each(Chan.FXDecayValue, S.FXDecayValue);
    Each(Chan.FXAttackValue, S.FXAttackValue);
    Each(Chan.FXStDelValue, S.FXStDelValue);
    Each(Chan.FX3Value, S.FX3Value);
    Each(Chan.FXRevValue, S.FXRevValue);
    Each(Chan.FXRevType, S.FXRevType);
    Each(TargetFXTrack, S.TargetFXTrack);
    Each(Chan.FXReverseStereo, S.FXReverseStereo);
    Each(Chan.FXFade, S.FXFade);
    Each(Chan.FXReverseSample, S.FXReverseSample);
    Each(Chan.LayerFlags, S.LayerFlags);
    Each(Chan.CutNum, S.CutNum);
    Each(Chan.CutByNum, S.CutByNum);
    Each(Chan.SSTempo, S.SSTempo);
    Each(Chan.SSUseRiff, S.SSUseRiff);
    Each(Chan.FXCenterDC, S.FXCenterDC);
    Each(Chan.DelayFlags, S.DelayFlags);
    Each(Chan.Pitchable, S.Pitchable);
    Each(Chan.SSNote, S.SSNote);
    Each(Chan.DSParams, S.DSParams);
    Each(Chan.ArpSlide, S.ArpSlide);
    Each(Chan.Dummy2, S.Dummy2);
    Each(Chan.PortaNoGate, S.PortaNoGate);
    Each(Chan.AddPitchToKey, S.AddPitchToKey);
    Each(Chan.GateTime, S.GateTime);
    Each(Chan.LayerMinKey, S.LayerMinKey);
    Each(Chan.LayerMaxKey, S.LayerMaxKey);
    Each(Chan.LayerFadeLevel, S.LayerFadeLevel);
    Each(Chan.FXNormalize, S.FXNormalize);
    Each(Chan.FXFlipY, S.FXFlipY);
    Each(Chan.Dummy3, S.Dummy3);
    Each(Chan.DeclickMode, S.DeclickMode);
    Each(Chan.FXSmoothLoopValue, S.FXSmoothLoopValue);
    Each(Chan.FXTrimValue, S.FXTrimValue);
    Each(Chan.StretchTime, S.StretchTime);
    Each(Chan.PitchShift, S.PitchShift);
    Each(Chan.StretchMul, S.StretchMul);
    Each(Chan.StretchMode, S.StretchMode);
    Each(Chan.PitchRange, S.PitchRange);
    Each(Chan.MaxPoly, S.MaxPoly);
    Each(Chan.Monophonic, S.Monophonic);
}

} // namespace

TChannelUndoSettings TChannel::UndoSettings() const
{
    TChannelUndoSettings S;
    // The list takes the track as a writable reference, which a const method cannot give to its
    // own field, so a local copy is passed.
    int32_t Track = FTargetFXTrack;
    ForEachUndoSetting(*this, Track, S, [](const auto& Field, auto& Saved) { Saved = Field; });
    return S;
}

void TChannel::ExchangeUndoSettings(TChannelUndoSettings& Saved)
{
    // With 5 in the channel and 3 saved, one call leaves 3 and 5, and a second call reverses it.
    // The fields are written directly, with no lock or notification here.
    ForEachUndoSetting(*this, FTargetFXTrack, Saved, [](auto& Field, auto& Kept) { std::swap(Field, Kept); });
}
