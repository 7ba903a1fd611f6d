/*
 * Saves one channel as a run of events and applies such events, one at a time, to the channel
 * being loaded. Values are written in their current form; on the way back a short-lived
 * TChannelEventReader handles one event and converts what older versions stored. What has to last
 * between events sits in TStateReadContext: the current channel and pattern, the counters that
 * number repeated records, and the layer children waiting for their channels. The order written
 * matters, since some events build on earlier ones, and ResolveLayerChildren has to run once the
 * channels are loaded.
 */
#include "engine/files/StateChannelEvents.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Units/base/Rounding.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/files/StateChannelEventIDs.h"
#include "engine/files/StateChannelRecords.h"
#include "engine/files/StatePayloadStream.h"
#include "engine/files/StateReadContext.h"
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/KV720.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "engine/channels/LogKnob.h"

namespace {

// Rows of TrackLevels that a load fills; further track level events are ignored.
constexpr int32_t TrackLevelEntries = 2;
// A sample at this note gets no middle note event, so a load then keeps the note the sample
// already has.
constexpr int32_t DefaultMiddleNote = 60;
// Indexed by step parameter, so the order has to follow TStepParam: the writer looks up the id by
// row, and ReadStep turns the position it finds back into the row.
constexpr uint8_t StepIDs[StepParamCount] = {ID_StepPan,        ID_StepVelocity, ID_StepRelease, ID_StepModX, ID_StepModY,
                                             ID_StepFinePitch, ID_StepShift,    ID_StepNote,    ID_StepOn};
constexpr int32_t OldStepsCount = 16;

// Sample flags.
constexpr int32_t SFResample = 1 << 0, SFLoadRegions = 1 << 1, SFLoadACIDMarkers = 1 << 2, SFLooped = 1 << 3,
                  SFKeepOnDisk = 1 << 8;
// Sample-effect flags.
constexpr int32_t SampleFXFadeBit = 1 << 0, SampleFXReverseBit = 1 << 1, SampleFXReverseStereoBit = 1 << 8;

// Shifts as unsigned so that a negative High is well defined, and masks Low so that its sign bits
// do not spill into the upper half: Pack16(2, -1) is 0x0002FFFF.
int32_t Pack16(int32_t High, int32_t Low) { return int32_t(uint32_t(High) << 16 | (uint32_t(Low) & 0xFFFF)); }

// Gathers the fields of the poly record; ReadPoly copies them back after decoding.
TChanPoly PolyOf(const TChannel& Chan) { return {Chan.MaxPoly, Chan.PortaTime, Chan.Monophonic}; }

// Null for a channel without the synth, so the result has to be tested before use.
TKV720* SynthOf(const TChannel& Chan) { return Chan.KV720 ? Chan.KV720->Synth() : nullptr; }

// The reader splits the packed pairs the same way round, so the first argument of Pack16 has to
// stay the upper half: filter cut, reverb type and sine value.
void WriteFXValues(TStreamFrameWriter& W, const TPublicChannel& Chan)
{
    W.StoreInt(ID_ChanDelayFilter, Pack16(Chan.DelayFCut, Chan.DelayFRes));
    W.StoreInt(ID_ChanFXReverb, Pack16(Chan.FXRevType, Chan.FXRevValue));
    W.StoreWord(ID_ChanShiftTime, uint16_t(Chan.ShiftTime));
    W.StoreWord(ID_ChanSwingMix, uint16_t(Chan.SwingMix));
    W.StoreWord(ID_ChanFXValue, uint16_t(Chan.FXValue));
    W.StoreWord(ID_ChanFX3, uint16_t(Chan.FX3Value));
    W.StoreWord(ID_ChanFXCut, uint16_t(Chan.FXCutValue));
    W.StoreWord(ID_ChanFXRes, uint16_t(Chan.FXResValue));
    W.StoreWord(ID_ChanFXPreamp, uint16_t(Chan.FXPreampValue));
    W.StoreWord(ID_ChanFXDecay, uint16_t(Chan.FXDecayValue));
    W.StoreWord(ID_ChanFXAttack, uint16_t(Chan.FXAttackValue));
    W.StoreWord(ID_ChanFXStDel, uint16_t(Chan.FXStDelValue));
    W.StoreInt(ID_ChanFXSine, Pack16(Chan.FXSineValue, Chan.FXSineVolValue));
    W.StoreWord(ID_ChanFXFlags, uint16_t((Chan.FXFade ? SampleFXFadeBit : 0) | (Chan.FXReverseSample ? SampleFXReverseBit : 0) |
                                         (Chan.FXReverseStereo ? SampleFXReverseStereoBit : 0)));
}

// Takes the length from the array type, so a record is stored at its full size.
template <size_t N> void StoreRecord(TStreamFrameWriter& W, uint8_t ID, const std::array<uint8_t, N>& Bytes)
{
    W.StoreBuffer(ID, Bytes.data(), int32_t(N));
}

// Flags and loop type go ahead of the file name, so they are already set when the reader loads the
// sample.
void WriteSample(TStreamFrameWriter& W, const TChanWAVSample& S)
{
    W.StoreInt(ID_SampleFlags, (S.Resample ? SFResample : 0) | (S.LoadRegions ? SFLoadRegions : 0) |
                                   (S.LoadACIDMarkers ? SFLoadACIDMarkers : 0) | (S.Looped ? SFLooped : 0) |
                                   (S.KeepOnDisk ? SFKeepOnDisk : 0));
    W.StoreByte(ID_SampleLoopType, uint8_t(S.LoopType));
    if (!S.SampleFileName.empty())
        W.StoreString(ID_SampleFileName, S.SampleFileName);
    if (S.MiddleNote != DefaultMiddleNote)
        W.StoreInt(ID_SampleMiddleNote, S.MiddleNote);
    // Stored as a whole number: 12.6 becomes 13, and a small fraction such as 0.3 is stored as 0.
    if (S.FineTune != 0)
        W.StoreInt(ID_SampleFineTune, int32_t(Round(S.FineTune)));
}

// Lives for one event. The constructor takes the item out of the stream reader, Read picks the
// target by id, and the helpers convert by Version where the stored form has changed.
class TChannelEventReader {
public:
    TChannelEventReader(TStateReadContext& C, TStateEngineEvents& Engine, TPublicChannel& Chan)
        : C(C), Engine(Engine), Chan(Chan), R(C.Reader), Value(int32_t(R.ItemData)), Data(R.ItemPtr()),
          Size(R.ItemSize), Version(C.Version())
    {
    }

    void Read()
    {
        switch (R.ItemID) {
        case ID_ChanType: Chan.SetType(Value, false); break;
        case ID_ChanEnabled: Chan.ChanEnabled = Value == 1; break;
        case ID_ChanZipped: Chan.Zipped = true; break;
        // The child may come later in the stream, so its index waits in C together with the layer.
        case ID_ChanLayerChild: C.LayerChildren.emplace_back(&Chan, Value); break;
        case ID_ChanFXTrack: ReadFXTrack(); break;
        case ID_ChanLayerFlags: Chan.LayerFlags = Value; break;
        case ID_ChanCut: ReadCut(); break;
        // The writer stores the group in both formats, but a channel file leaves the FilterNum of
        // the channel it is loaded into.
        case ID_ChanFilterGroup:
            if (C.Format == sfProject)
                Chan.FilterNum = Value;
            break;
        case ID_ChanLevels: DecodeChanLevels(Data, Size, Chan); break;
        case ID_ChanOfsLevels: DecodeChanOfsLevels(Data, Size, Version, Chan); break;
        // Track level events carry no row number, so the counter in C hands out the rows in stream
        // order.
        case ID_ChanTrackLevels:
            if (C.ChanTrackLevelsCount < TrackLevelEntries)
                DecodeTrackRow(Data, Size, Chan.TrackLevels[C.ChanTrackLevelsCount++]);
            break;
        case ID_ChanVolOld: Chan.IntLevels.Vol = Version < StateVersion(5, 3, 7) ? Value * 100 : Value; break;
        case ID_ChanPanOld: Chan.IntLevels.Pan = Version < StateVersion(5, 3, 7) ? Value * 100 : Value; break;
        case ID_ChanFilterOld: ReadFilterOld(); break;
        case ID_ChanPoly: ReadPoly(); break;
        case ID_ChanDelay: DecodeChanDelay(Data, Size, Version, Chan); break;
        case ID_ChanDelayFilter:
            Chan.DelayFRes = Value & 0xFFFF;
            Chan.DelayFCut = int32_t(uint32_t(Value) >> 16);
            break;
        case ID_ChanDelayOld: ReadDelayOld(); break;
        case ID_ChanDelayFlags: Chan.DelayFlags = uint8_t(Value); break;
        // Before 3.5.2 the file held a time, not a knob position.
        case ID_ChanShiftTime: Chan.ShiftTime = Version < StateVersion(3, 5, 2) ? TimeToLogKnob(Value) : Value; break;
        case ID_ChanSwingMix: Chan.SwingMix = Value; break;
        case ID_ChanFXValue: Chan.FXValue = Value; break;
        case ID_ChanFX3: Chan.FX3Value = Value; break;
        // The limits are applied after the conversion and to current files too, so a converted 0
        // ends at 16.
        case ID_ChanFXCut: Chan.FXCutValue = std::clamp(ConvertFXCut(Value), 16, 1024); break;
        case ID_ChanFXRes: Chan.FXResValue = std::min(ConvertFXRes(Value), 640); break;
        case ID_ChanFXPreamp: Chan.FXPreampValue = Value; break;
        case ID_ChanFXDecay: Chan.FXDecayValue = Value; break;
        case ID_ChanFXAttack: Chan.FXAttackValue = Value; break;
        case ID_ChanFXStDel: Chan.FXStDelValue = Value; break;
        case ID_ChanFXSine:
            Chan.FXSineVolValue = Value & 0xFFFF;
            Chan.FXSineValue = int32_t(uint32_t(Value) >> 16);
            break;
        case ID_ChanFXReverb:
            Chan.FXRevValue = Value & 0xFFFF;
            Chan.FXRevType = int32_t(uint32_t(Value) >> 16);
            break;
        case ID_ChanFXFlags:
            Chan.FXFade = Value & SampleFXFadeBit;
            Chan.FXReverseSample = Value & SampleFXReverseBit;
            Chan.FXReverseStereo = Value & SampleFXReverseStereoBit;
            break;
        case ID_ChanParams: ReadParams(); break;
        case ID_ChanSSNoteOld: Chan.SSNote = Value; break;
        // Both widths carry the same quantity. Before 4.5.3 its unit was 48 times as large, so 10
        // reads as 480; the product is formed in 64 bits so that the multiplication cannot
        // overflow.
        case ID_ChanStretchOld:
        case ID_ChanStretchOldDW:
            Chan.SetStretchTime(Version < StateVersion(4, 5, 3) ? Wrapped(int64_t(Value) * 48) : Value, false);
            break;
        case ID_ChanPitchableOld: Chan.Pitchable = Value == 1; break;
        case ID_ChanEnvelope: ReadEnvelope(); break;
        case ID_ChanKV720: ReadKV720(); break;
        case ID_ChanArticulator: ReadArticulator(); break;
        case ID_ChanAUSmpRate: Chan.AUSmpRate = Value; break;
        case ID_SampleFileName: ReadSampleFileName(); break;
        case ID_SampleMiddleNote: Sample().MiddleNote = Value; break;
        case ID_SampleFineTune: Sample().FineTune = Value; break;
        case ID_SampleFlags: ReadSampleFlags(); break;
        case ID_SampleLoopType: ReadSampleLoopType(); break;
        case ID_SampleLoopedOld: Sample().Looped = true; break;
        case ID_StepsOld: ReadStepsOld(); break;
        // Ids without a case land here, and ReadStep drops those that are not step ids.
        default: ReadStep(); break;
        }
    }

private:
    TChanWAVSample& Sample() { return *Chan.WAVSample; }

    // A channel file loaded with KeepChannelFXTrack leaves the routing alone. Before 3.6.5 track
    // numbers were one lower, so a stored 0 becomes track 1.
    void ReadFXTrack()
    {
        if (C.Format == sfChannel && C.Target.KeepChannelFXTrack)
            return;
        const int32_t Track = Version < StateVersion(3, 6, 5) ? Value + 1 : Value;
        // A track past the inserts would route the channel nowhere: the default stays.
        if (Track >= 0 && Track <= LastInsertFXTrack)
            Chan.SetTargetFXTrack(Track);
    }

    // The low half is the channel's own number and the high half the one that cuts it: 0x00030002
    // gives CutNum 2 and CutByNum 3.
    void ReadCut()
    {
        Chan.CutNum = Value & 0xFFFF;
        Chan.CutByNum = int32_t(uint32_t(Value) >> 16);
        // In a channel file, equal non-zero numbers say that the channel cuts itself, which is
        // then set up through SetCutByItself. A project keeps the numbers as stored.
        if (C.Format == sfChannel && Chan.CutNum != 0 && Chan.CutNum == Chan.CutByNum)
            Chan.SetCutByItself();
    }

    void ReadFilterOld()
    {
        // Files up to 2.5.0 took 8 bytes whatever the size: a shorter payload keeps what it lacks.
        uint8_t Bytes[8];
        PutLE32(Bytes, uint32_t(Chan.IntLevels.FCut));
        PutLE32(Bytes + 4, uint32_t(Chan.IntLevels.FRes));
        std::copy(Data, Data + std::min<int64_t>(Size, 8), Bytes);
        Chan.IntLevels.FCut = GetLEI32(Bytes);
        Chan.IntLevels.FRes = GetLEI32(Bytes + 4);
        // Rescales so that 80 becomes 256; a stored 40 gives 40 * 256 / 80 = 128.
        if (Version < StateVersion(3, 2, 2))
            Chan.IntLevels.FRes = Wrapped(int64_t(Chan.IntLevels.FRes) * 256) / 80;
    }

    // Starts from the channel's present values, so that a short payload changes just the fields it
    // reaches.
    void ReadPoly()
    {
        TChanPoly Poly = PolyOf(Chan);
        DecodeChanPoly(Data, Size, Version, Poly);
        Chan.MaxPoly = Poly.MaxPoly;
        Chan.PortaTime = Poly.PortaTime;
        Chan.Monophonic = Poly.Monophonic;
    }

    // Builds a whole delay from one number. 0x00600003 gives DelayNum 3, DelayFeed (128 / 4) * 3 =
    // 96 and DelayTime 96 / 8 = 12. The division comes first and drops its remainder, so a count
    // of 4 gives 25 * 4 = 100, and counts from 128 up give a feed of 0. A count of 0 leaves the
    // delay as it was.
    void ReadDelayOld()
    {
        const int32_t N = Value & 0xFFFF;
        if (N == 0)
            return;
        Chan.DelayNum = N;
        Chan.DelayFeed = (128 / (N + 1)) * N;
        Chan.DelayTime = int32_t(uint32_t(Value) >> 16) / 8;
    }

    // The steps run from the oldest version to the newest, so a very old value passes through
    // both. The first maps 0 to 256 onto 0 to 1024. The second bends the curve and turns its
    // direction round, so that 0 ends at 1024 and 1024 at 0.
    int32_t ConvertFXCut(int32_t V) const
    {
        if (Version < StateVersion(1, 3, 61)) {
            // The cap at 1 keeps the argument of acos between -1 and 0, so the result is not
            // negative.
            const double X = std::min((1 - std::cos((256 - V) * M_PI / 512)) * 2, 1.0);
            V = int32_t(Round(std::acos(X - 1) * 2048 / M_PI)) - 1024;
        }
        if (Version <= StateVersion(2, 0, 0))
            V = 1024 - ConvertOldLogKnob(V, 1024);
        return V;
    }

    // A value can pass through three steps: 256 from before 1.3.61 becomes 1024, stays 1024 on the
    // log curve and ends at 255, the top of ConvertOldCentered. The clamp keeps acos defined for
    // values beyond 256.
    int32_t ConvertFXRes(int32_t V) const
    {
        if (Version < StateVersion(1, 3, 61))
            V = int32_t(Round(std::acos(std::clamp(-V / 256.0, -1.0, 1.0)) * 2048 / M_PI)) - 1024;
        if (Version <= StateVersion(2, 0, 0))
            V = ConvertOldLogKnob(V, 1024);
        if (Version < StateVersion(3, 2, 2))
            V = ConvertOldCentered(V);
        return V;
    }

    // Relies on events read before it: DecodeChanParams rescales old levels and takes values from
    // the synth. The song's tempo and tick length are used as they stand at this moment. Without a
    // sample there is no volume envelope to receive an old release, so null is passed.
    void ReadParams()
    {
        const TSongState& Song = Chan.Rack.Song;
        const TChanParamsSources From{SynthOf(Chan), Song.SamplesPerTick, Song.TickOffsetSamples, Song.GetProjectTempo()};
        DecodeChanParams(Data, Size, Version, From, Chan, Chan.WAVSample ? &Sample().Envelopes.VolEnv() : nullptr);
    }

    // Takes the next envelope in stream order. Without a sample the event is skipped and the
    // counter stays where it is.
    void ReadEnvelope()
    {
        // Five envelopes: a sixth would land past them.
        if (!Chan.WAVSample || C.ChanEnvelopeCount >= etTargetCount)
            return;
        DecodeEnvelope(Data, Size, Sample().Envelopes.Env[C.ChanEnvelopeCount++]);
    }

    // Has to run before the parameter event, which in files before 3.5.2 takes its gate time and
    // filter values from the synth.
    void ReadKV720()
    {
        TKV720* Synth = SynthOf(Chan);
        if (!Synth)
            return;
        Synth->ReadParams(Data, size_t(Size));
        // Up to 3.2.90 this value was stored the other way round: 100 reads as 28.
        if (Version <= StateVersion(3, 2, 90))
            Synth->OldFRes = Wrapped(128 - int64_t(Synth->OldFRes));
    }

    void ReadArticulator()
    {
        if (!Chan.ACArticulator)
            return;
        TPayloadStream S(Data, Size);
        // SaveRestoreState works in both directions, and false selects reading. A read error ends
        // here, so the remaining events of the channel still load.
        try {
            Chan.ACArticulator->SaveRestoreState(S, false);
        } catch (const EReadError&) {
            // A damaged state leaves the articulator as it was.
        }
    }

    void ReadSampleFileName()
    {
        if (!Chan.WAVSample)
            return;
        const std::u16string Name = R.ReadString();
        // Both values are carried across the load, so that it does not decide them. WAVSample is
        // tested again afterwards before they are put back.
        const int32_t MiddleNote = Sample().MiddleNote;
        const double FineTune = Sample().FineTune;
        Engine.LoadChannelSample(Chan, Name);
        // A sample still empty after the load counts as not found. It is reported just for a
        // channel in the rack's list, and loading goes on, with C.MissingSample left set for the
        // caller.
        if (Chan.WAVSample && Chan.WAVSample->IsEmpty() && Chan.Rack.ChanList.IndexOf(&Chan) >= 0) {
            Chan.SetColor(MissingSampleColor);
            C.Model.Settings.AppendDebugLogLine("Sample not found: " + Utf16ToUtf8(Name));
            AddMissingPluginName(Chan.Rack.Hosting, Name);
            C.MissingSample = true;
        }
        if (Chan.WAVSample) {
            Sample().MiddleNote = MiddleNote;
            Sample().FineTune = FineTune;
        }
    }

    void ReadSampleFlags()
    {
        TChanWAVSample& S = Sample();
        S.Resample = Value & SFResample;
        S.Looped = Value & SFLooped;
        S.KeepOnDisk = Value & SFKeepOnDisk;
        // Files up to 4.5.4 leave both load switches as they are, whatever their bits say.
        if (Version > StateVersion(4, 5, 4)) {
            S.LoadRegions = Value & SFLoadRegions;
            S.LoadACIDMarkers = Value & SFLoadACIDMarkers;
        }
    }

    void ReadSampleLoopType()
    {
        // With the same type and no loop there is nothing to change. A looped sample goes on even
        // with the same type, because an old file's sample may have to be rebuilt below.
        if (int32_t(Sample().LoopType) == Value && !Sample().Looped)
            return;
        Sample().LoopType = TWAVLoopType(Value);
        // Older files' samples were processed with the loop; without a sample work (headless)
        // there is no processed sample to rebuild.
        if (Version < StateVersion(2, 2, 0) && Chan.Rack.SampleWork) {
            GetFXSampleFromCache(*Chan.Rack.SampleWork, Chan);
            UpdateSampleEffects(*Chan.Rack.SampleWork, Chan);
        }
    }

    // Patterns count from 1; step events outside 1 to LastPatNum are dropped.
    bool HasPattern() const { return C.CurPat >= 1 && C.CurPat <= LastPatNum; }

    // The low 16 bits stand for one step apiece: 0x1111 sets steps 0, 4, 8 and 12. The pattern is
    // allocated even when no bit is set.
    void ReadStepsOld()
    {
        if (!HasPattern())
            return;
        Chan.SSGrid.Lines.AllocPat(C.CurPat);
        for (int32_t Step = 0; Step < OldStepsCount; ++Step)
            if (Value & (1 << Step))
                Chan.SSGrid.Lines.SetFX(C.CurPat, Step, spDot, 1);
    }

    // The id gives the row, the low byte the step and the high byte the value, so 0x6403 under
    // ID_StepPan puts 100 on step 3 of the pan row.
    void ReadStep()
    {
        const uint8_t* Row = std::find(std::begin(StepIDs), std::end(StepIDs), uint8_t(R.ItemID));
        const int32_t Step = Value & 0xFF;
        // Step lines hold 64 steps.
        if (Row == std::end(StepIDs) || !HasPattern() || Step >= StepLineSteps)
            return;
        const int32_t RowNum = int32_t(Row - std::begin(StepIDs));
        Chan.SSGrid.Lines.SetFX(C.CurPat, Step, RowNum, uint8_t(ConvertStep(RowNum, (Value >> 8) & 0xFF)));
    }

    // The version tests run from oldest to newest and build on each other, so their order has to
    // stay. Rows without a case are stored as read.
    int32_t ConvertStep(int32_t Row, int32_t V) const
    {
        const bool TypeOne = Chan.ChanType == ChanType_KV720;
        switch (Row) {
        case spModY:
            // A full 128 from 2.0.0 stays 128 on the log curve, becomes 128 / 2 + 80 = 144, and
            // then (64 * 128 / 80) + 128 = 230.
            if (Version <= StateVersion(2, 0, 0))
                V = ConvertOldLogKnob(V, 128);
            if (Version < StateVersion(2, 2, 0))
                V = V / 2 + 80;
            if (Version < StateVersion(3, 2, 2))
                V = ConvertOldCentered(V);
            break;
        case spModX:
            if (Version <= StateVersion(2, 0, 0))
                V = TypeOne ? 128 - V : 128 - ConvertOldLogKnob(V, 128);
            if (Version < StateVersion(2, 2, 0) && TypeOne)
                V = 256 - V;
            break;
        case spShift:
            // Rescales 0 to 255 onto 0 to 48: 128 gives 6144 / 255 = 24.
            if (Version < StateVersion(2, 1, 0))
                V = V * 48 / 255;
            break;
        }
        return V;
    }

    TStateReadContext& C;
    TStateEngineEvents& Engine;
    TPublicChannel& Chan;
    // Declared ahead of Value, Data and Size, which are initialised from it; members are
    // initialised in the order of declaration.
    TStreamFrameReader& R;
    // Value serves the byte, word and dword events; Data and Size serve the ones with a buffer.
    const int32_t Value;
    const uint8_t* Data;
    const int64_t Size;
    const int32_t Version;
};

} // namespace

// The type goes first, so that the reader's SetType runs before the events that need a sample, a
// synth or an articulator on the channel.
int32_t WriteStateChannelEvents(TStreamFrameWriter& W, TPublicChannel& Chan, TStreamFormat Format, TStateEngineEvents& Engine)
{
    W.StoreByte(ID_ChanType, uint8_t(Chan.ChanType));
    // A plugin that fails to save does not stop the channel: its code is returned after the rest
    // has been written.
    const int32_t Result = Engine.WritePluginEvents(W, &Chan);
    W.StoreByte(ID_ChanEnabled, Chan.ChanEnabled ? 1 : 0);
    StoreRecord(W, ID_ChanDelay, EncodeChanDelay(Chan));
    if (const TKV720* Synth = SynthOf(Chan)) {
        uint8_t Block[KV720ParamsSize];
        Synth->WriteParams(Block);
        W.StoreBuffer(ID_ChanKV720, Block, KV720ParamsSize);
    }
    WriteFXValues(W, Chan);
    W.StoreByte(ID_ChanFXTrack, uint8_t(Chan.TargetFXTrack()));
    // Child indexes have a meaning within one rack, so a channel file leaves them out.
    if (Format == sfProject) {
        if (Chan.Zipped)
            W.StoreByte(ID_ChanZipped, 1);
        for (const TChannel* Child : Chan.LayerList)
            W.StoreWord(ID_ChanLayerChild, uint16_t(static_cast<const TPublicChannel*>(Child)->ChanIndex));
    }
    // Has to stay ahead of ID_ChanParams, whose decoder rescales the volume and pan of old files.
    StoreRecord(W, ID_ChanLevels, EncodeChanLevels(Chan));
    StoreRecord(W, ID_ChanOfsLevels, EncodeChanOfsLevels(Chan));
    StoreRecord(W, ID_ChanPoly, EncodeChanPoly(PolyOf(Chan)));
    StoreRecord(W, ID_ChanParams, EncodeChanParams(Chan));
    // A layer gets no cut event, so a load leaves its cut numbers alone.
    if (Chan.ChanType != ChanType_Layer)
        W.StoreInt(ID_ChanCut, Pack16(Chan.CutByNum, Chan.CutNum));
    W.StoreInt(ID_ChanLayerFlags, Chan.LayerFlags);
    W.StoreInt(ID_ChanFilterGroup, Chan.FilterNum);
    // Saved to memory first, because the event is stored with its length.
    if (Chan.ACArticulator) {
        TMemoryStream State;
        Chan.ACArticulator->SaveRestoreState(State, true);
        W.StoreBuffer(ID_ChanArticulator, State.Memory(), int32_t(State.GetSize()));
    }
    for (const TTrackRow& Row : Chan.TrackLevels)
        StoreRecord(W, ID_ChanTrackLevels, EncodeTrackRow(Row));
    if (Chan.WAVSample) {
        for (const TEnvelope& Env : Chan.WAVSample->Envelopes.Env)
            StoreRecord(W, ID_ChanEnvelope, EncodeEnvelope(Env));
        WriteSample(W, *Chan.WAVSample);
    }
    return Result;
}

bool HasChannelStepData(const TPublicChannel& Chan, int32_t PatNum) { return Chan.SSGrid.Lines.HasData(PatNum); }

// Writes one word for a step value that differs from its default, so an untouched pattern produces
// nothing. The pattern number is not part of these events: the reader uses C.CurPat, so the
// pattern has to be made current in the stream before them. Step stays below 64 and V within a
// byte, so the two cannot overlap.
void WriteChannelStepEvents(TStreamFrameWriter& W, const TPublicChannel& Chan, int32_t PatNum)
{
    const TStepLine* Line = Chan.SSGrid.Lines.Line(PatNum);
    if (!Line)
        return;
    const auto& Params = StepParams();
    for (int32_t Step = 0; Step < StepLineSteps; ++Step)
        for (int32_t Row = 0; Row < StepParamCount; ++Row) {
            const uint8_t V = Line->At(TStepParam(Row), Step);
            if (V != Params[size_t(Row)].DefaultVal)
                W.StoreWord(StepIDs[Row], uint16_t(V << 8 | Step));
        }
}

// Has to list the ids that TChannelEventReader handles, both the cases of Read and the entries of
// StepIDs. Colour, name and icon events are answered with false, although a channel can have them.
bool IsChannelEventID(int32_t ID)
{
    switch (ID) {
    case ID_ChanEnabled: case ID_ChanVolOld: case ID_ChanPanOld: case ID_ChanStretchOld: case ID_ChanPitchableOld:
    case ID_ChanZipped: case ID_ChanDelayFlags: case ID_SampleLoopedOld: case ID_SampleLoopType: case ID_ChanType:
    case ID_ChanFXTrack: case ID_StepsOld: case ID_ChanFXValue: case ID_ChanFXFlags: case ID_ChanFXCut:
    case ID_StepVelocity: case ID_StepPan: case ID_ChanFXPreamp: case ID_ChanFXDecay: case ID_ChanFXAttack:
    case ID_StepNote: case ID_StepFinePitch: case ID_ChanFXRes: case ID_ChanFXStDel: case ID_ChanFX3: case ID_StepModY:
    case ID_StepModX: case ID_ChanShiftTime: case ID_StepOn: case ID_StepShift: case ID_ChanLayerChild:
    case ID_StepRelease: case ID_ChanSwingMix: case ID_ChanDelayOld: case ID_ChanFXSine: case ID_ChanCut:
    case ID_SampleMiddleNote: case ID_ChanDelayFilter: case ID_ChanFXReverb: case ID_ChanStretchOldDW:
    case ID_ChanSSNoteOld: case ID_SampleFineTune: case ID_SampleFlags: case ID_ChanLayerFlags: case ID_ChanFilterGroup:
    case ID_ChanAUSmpRate: case ID_SampleFileName: case ID_ChanDelay: case ID_ChanKV720: case ID_ChanParams:
    case ID_ChanEnvelope: case ID_ChanLevels: case ID_ChanFilterOld: case ID_ChanPoly: case ID_ChanTrackLevels:
    case ID_ChanOfsLevels: case ID_ChanArticulator:
        return true;
    default:
        return false;
    }
}

// An event that arrives with no current channel is dropped and still counts as done.
TEventResult ReadChannelEvent(TStateReadContext& C, TStateEngineEvents& Engine)
{
    if (C.CurChannel)
        TChannelEventReader(C, Engine, *C.CurChannel).Read();
    return TEventResult::Done;
}

// Runs after the channels are loaded, since a layer may name one that comes later in the stream.
// Children join in the order they were read.
void ResolveLayerChildren(TStateReadContext& C)
{
    const TChanList& List = C.Model.Rack.ChanList;
    for (const auto& [Layer, Index] : C.LayerChildren)
        if (Index >= 0 && Index < List.Count())
            Layer->LayerList.push_back(List.GetChannel(Index));
    // Emptied so that a second call does not add the same children twice.
    C.LayerChildren.clear();
}
