/*
 * Turns the binary records of channels, envelopes and mixer tracks into objects and back. For
 * channel data one visitor per record lists the fields in file order, and TRecordFields runs it in
 * either direction, so both share one layout. Decoding lays the payload over a record made from
 * the object's present values, so a short record replaces just what it holds. Version steps then
 * bring old units up to date, oldest first. Mixer track parameters and routing are packed by hand,
 * and missing parameter bytes count as zero there.
 */
#include "engine/files/StateChannelRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/mixer/FXTrack.h"
#include "engine/mixer/KV720.h"
#include "Units/base/Rounding.h"
#include "platform/win/ByteOrder.h"
#include "engine/channels/LogKnob.h"

namespace {

// In memory the delay pan is centred on 6400, in the file on 0.
constexpr int32_t DelayPanCentre = 6400;

// Walks a record's fields in their stored order, writing them into Bytes or reading them back,
// so that one field list serves both directions.
template <bool Writing> class TRecordFields {
public:
    // Borrows Bytes and checks no length, so the record size has to cover the fields visited: five
    // level ints and the filter type need 24 bytes.
    explicit TRecordFields(uint8_t* Bytes) : FBytes(Bytes) {}
    void Int(int32_t& V)
    {
        if constexpr (Writing)
            PutLE32(FBytes + FPos, uint32_t(V));
        else
            V = GetLEI32(FBytes + FPos);
        FPos += 4;
    }
    void Float(float& V)
    {
        if constexpr (Writing)
            PutLE32(FBytes + FPos, FloatToBits(V));
        else
            V = GetLEF32(FBytes + FPos);
        FPos += 4;
    }
    void Byte(uint8_t& V)
    {
        if constexpr (Writing)
            FBytes[FPos] = V;
        else
            V = FBytes[FPos];
        ++FPos;
    }
    // Takes one byte in the file. A non-zero byte reads as true, and writing gives 0 or 1.
    void Bool(bool& V)
    {
        uint8_t B = V ? 1 : 0;
        Byte(B);
        if constexpr (!Writing)
            V = B != 0;
    }
    int32_t Pos() const { return FPos; }

private:
    uint8_t* FBytes;
    int32_t FPos = 0;
};

// Works on a copy because the visitors take their object by non-const reference, which reading
// needs. Bytes past the last field stay zero.
template <size_t N, class Object, class Fields> std::array<uint8_t, N> EncodeWith(const Object& O, Fields VisitFields)
{
    std::array<uint8_t, N> B{};
    TRecordFields<true> W(B.data());
    Object Copy = O;
    VisitFields(W, Copy);
    return B;
}

// The payload's first bytes over the record of O, then back into O.
template <size_t N, class Object, class Fields>
void DecodeOver(const uint8_t* Data, int64_t Size, Object& O, Fields VisitFields)
{
    // An 8-byte payload over the channel levels replaces Pan and Vol, while Pitch and the fields
    // after it come back from O. Bytes beyond N are ignored, and a null or empty payload leaves
    // O's values.
    std::array<uint8_t, N> B = EncodeWith<N>(O, VisitFields);
    if (Data && Size > 0)
        std::memcpy(B.data(), Data, size_t(std::min<int64_t>(Size, int64_t(N))));
    TRecordFields<false> R(B.data());
    VisitFields(R, O);
}

// Shared by the levels and the offset levels, so a change here alters both records.
template <class F> void LevelFields(F& F_, TIntLevels& L)
{
    F_.Int(L.Pan);
    F_.Int(L.Vol);
    F_.Int(L.Pitch);
    F_.Int(L.FCut);
    F_.Int(L.FRes);
}

auto ChanLevelFields = [](auto& F, TChannelParams& P) {
    LevelFields(F, P.IntLevels);
    F.Int(P.FType);
};
auto OfsLevelFields = [](auto& F, TChannelParams& P) { LevelFields(F, P.OfsLevels); };
auto TrackRowFields = [](auto& F, TTrackRow& Row) {
    F.Int(Row.Middle);
    for (int32_t& A : Row.Amounts)
        F.Int(A);
};
auto PolyFields = [](auto& F, TChanPoly& P) {
    F.Int(P.MaxPoly);
    F.Int(P.PortaTime);
    F.Byte(P.Monophonic);
};
// The pan as stored, centred on 0; the caller moves it.
auto DelayFields = [](auto& F, TChannelParams& P) {
    F.Int(P.DelayFeed);
    F.Int(P.DelayPan);
    F.Int(P.DelayPitch);
    F.Int(P.DelayNum);
    F.Int(P.DelayTime);
};
// Order and widths are the file layout, so a field inserted in the middle would shift what follows
// it in existing files. The four bytes after SSTempo, at offset 4, formed one int32 before 2.2.0,
// which DecodeChanParams reads separately.
auto ChanParamFields = [](auto& F, TChannelParams& P) {
    F.Int(P.SSTempo);
    F.Byte(P.ScopeVisMode);
    F.Bool(P.ScopeMultiChannel);
    F.Byte(P.Dummy0);
    F.Byte(P.Dummy1);
    F.Bool(P.SSUseRiff);
    F.Bool(P.FXCenterDC);
    F.Byte(P.DelayFlags);
    F.Bool(P.Pitchable);
    F.Int(P.SSNote);
    F.Int(P.DSParams.Tune);
    F.Float(P.DSParams.Tone);
    F.Float(P.DSParams.Overtone);
    F.Float(P.DSParams.Noise);
    F.Float(P.DSParams.NoiseBand);
    F.Float(P.DSParams.Time);
    F.Int(P.ArpDir);
    F.Int(P.ArpRange);
    F.Int(P.ArpChord);
    F.Int(P.ArpTime);
    F.Int(P.ArpGate);
    F.Bool(P.ArpSlide);
    F.Byte(P.Dummy2);
    F.Bool(P.PortaNoGate);
    F.Bool(P.AddPitchToKey);
    F.Int(P.GateTime);
    F.Int(P.LayerMinKey);
    F.Int(P.LayerMaxKey);
    F.Int(P.LayerFadeLevel);
    F.Bool(P.FXNormalize);
    F.Bool(P.FXFlipY);
    F.Byte(P.Dummy3);
    F.Byte(P.DeclickMode);
    F.Int(P.FXSmoothLoopValue);
    F.Int(P.FXTrimValue);
    F.Int(P.ArpRepeat);
    F.Int(P.StretchTime);
    F.Int(P.PitchShift);
    F.Int(P.StretchMul);
    F.Int(P.StretchMode);
    F.Int(P.PitchRange);
};
// Flags and Enabled are int32s in the file.
auto EnvelopeFields = [](auto& F, TEnvelope& E) {
    // Locals carry the two fields whose type differs in the file. They are filled before the visit
    // and put back after it, so one visitor serves both directions. True is written as -1, and a
    // non-zero value reads as true.
    int32_t Flags = E.Flags, Enabled = E.Enabled ? -1 : 0;
    F.Int(Flags);
    F.Int(Enabled);
    E.Flags = TEF_Flags(Flags);
    E.Enabled = Enabled != 0;
    for (int32_t* V : {&E.Predelay, &E.Attack, &E.Hold, &E.Decay, &E.Sustain, &E.Release, &E.ModAmt, &E.LFOPredelay,
                       &E.LFOAttack, &E.LFOAmt, &E.LFOSpeed, &E.LFOShape})
        F.Int(*V);
    // Last in the record, so payloads from before the tensions are shorter; DecodeEnvelope tells
    // them by their size.
    for (int32_t& T : E.Tension)
        F.Int(T);
};

// Bits 6 and 7 together hold the dock side, a number from 0 to 3.
constexpr int32_t FXFlipYBit = 1 << 0, FXReverseStereoBit = 1 << 1, FXEnablePluginsBit = 1 << 2, FXEnabledBit = 1 << 3,
                  FXNoTPBit = 1 << 4, FXDelayPostBit = 1 << 5, FXDockSideShift = 6, FXSeparatorBit = 1 << 10;

// Reads the switches that the old flags event and the parameter record have in common. FXNoTPBit
// is inverted, so flags without it turn WantTP on.
void ApplyFXTrackSwitches(int32_t Flags, TFXTrackState& T)
{
    T.FlipY = Flags & FXFlipYBit;
    T.ReverseStereo = Flags & FXReverseStereoBit;
    T.EnablePlugins = (Flags & FXEnablePluginsBit) != 0;
    T.Enabled = (Flags & FXEnabledBit) != 0;
    T.WantTP = !(Flags & FXNoTPBit);
}

// Before 8.5.0 the routing entries from 65 up were numbered 35 lower, so old entry 65 is now 100.
constexpr int32_t OldRoutingShift = 35;
constexpr int32_t OldRoutingFirstShifted = 65;

} // namespace

// Bends a position between 0 and B along a log curve. The ends stay put, since the logarithm's
// share is 1 at A = 0 and 0 at A = B, while the middle drops to about a fifth: 64 of 128 gives 24.
int32_t ConvertOldLogKnob(int32_t A, int32_t B)
{
    const float Inner = float(600) * (1.0f - std::cos(float(B - A) * float(M_PI) / float(2 * B)));
    return int32_t(Round(B - std::log(1.0 + double(Inner)) / std::log(601.0) * B));
}

// Moves a scale of 0 to 160 with its centre at 80 onto 0 to 255 with the centre at 128. A value of
// 40 gives -64 and then 64; 160 would give 256 and is held at 255.
int32_t ConvertOldCentered(int32_t A)
{
    const int32_t T = (A - 80) * 128 / 80;
    return T <= -128 ? 0 : std::min(T + 128, 255);
}

std::array<uint8_t, ChanLevelsSize> EncodeChanLevels(const TChannelParams& P)
{
    return EncodeWith<ChanLevelsSize>(P, ChanLevelFields);
}

// Takes no version: volume and pan from before 5.3.7 stay in their old unit until DecodeChanParams
// multiplies them by 100.
void DecodeChanLevels(const uint8_t* Data, int64_t Size, TChannelParams& P)
{
    DecodeOver<ChanLevelsSize>(Data, Size, P, ChanLevelFields);
}

std::array<uint8_t, ChanOfsLevelsSize> EncodeChanOfsLevels(const TChannelParams& P)
{
    return EncodeWith<ChanOfsLevelsSize>(P, OfsLevelFields);
}

void DecodeChanOfsLevels(const uint8_t* Data, int64_t Size, int32_t Version, TChannelParams& P)
{
    DecodeOver<ChanOfsLevelsSize>(Data, Size, P, OfsLevelFields);
    // Up to 5.3.6 pan and volume were a hundred times coarser, so 50 becomes 5000; pitch and
    // filter offsets need no change.
    if (Version <= StateVersion(5, 3, 6)) {
        P.OfsLevels.Pan = Wrapped(int64_t(P.OfsLevels.Pan) * 100);
        P.OfsLevels.Vol = Wrapped(int64_t(P.OfsLevels.Vol) * 100);
    }
}

std::array<uint8_t, ChanTrackLevelsSize> EncodeTrackRow(const TTrackRow& Row)
{
    return EncodeWith<ChanTrackLevelsSize>(Row, TrackRowFields);
}

void DecodeTrackRow(const uint8_t* Data, int64_t Size, TTrackRow& Row)
{
    DecodeOver<ChanTrackLevelsSize>(Data, Size, Row, TrackRowFields);
}

std::array<uint8_t, ChanPolySize> EncodeChanPoly(const TChanPoly& P) { return EncodeWith<ChanPolySize>(P, PolyFields); }

void DecodeChanPoly(const uint8_t* Data, int64_t Size, int32_t Version, TChanPoly& P)
{
    DecodeOver<ChanPolySize>(Data, Size, P, PolyFields);
    if (Version < StateVersion(3, 5, 2))
        P.PortaTime = TimeToLogKnob(P.PortaTime);
}

std::array<uint8_t, ChanDelaySize> EncodeChanDelay(const TChannelParams& P)
{
    TChannelParams Stored = P;
    Stored.DelayPan -= DelayPanCentre;
    return EncodeWith<ChanDelaySize>(Stored, DelayFields);
}

// The pan is handled around 0 until the last line, because scaling it with the centre added would
// scale the centre too. From a file before 5.3.7, a stored -64 becomes -6400 and ends at 0, and a
// stored 64 ends at 12800.
void DecodeChanDelay(const uint8_t* Data, int64_t Size, int32_t Version, TChannelParams& P)
{
    P.DelayPan = Wrapped(int64_t(P.DelayPan) - DelayPanCentre);
    DecodeOver<ChanDelaySize>(Data, Size, P, DelayFields);
    // Old pitch counted from 120 in steps of ten: 120 gives 0, and 121 gives 10.
    if (Version < StateVersion(3, 3, 1))
        P.DelayPitch = Wrapped(int64_t(P.DelayPitch) * 10 - 1200);
    if (Version < StateVersion(5, 3, 7)) {
        P.DelayFeed = Wrapped(int64_t(P.DelayFeed) * 100);
        P.DelayPan = Wrapped(int64_t(P.DelayPan) * 100);
    }
    P.DelayPan = Wrapped(int64_t(P.DelayPan) + DelayPanCentre);
}

std::array<uint8_t, ChanParamsSize> EncodeChanParams(const TChannelParams& P)
{
    return EncodeWith<ChanParamsSize>(P, ChanParamFields);
}

// Also finishes work for other records: it rescales levels that DecodeChanLevels has read and
// takes old filter values from the synth, so both have to be decoded first. Running it twice on
// the same old levels would scale them twice.
void DecodeChanParams(const uint8_t* Data, int64_t Size, int32_t Version, const TChanParamsSources& From,
                      TChannelParams& P, TEnvelope* VolEnv)
{
    DecodeOver<ChanParamsSize>(Data, Size, P, ChanParamFields);
    if (Version < StateVersion(2, 2, 0)) {
        // This int32 overlaps bytes that now belong to other fields, so it is taken from the
        // payload itself. A payload under 8 bytes counts as 0, and 255 leaves the envelope
        // untouched.
        const int32_t OldRelease = Size >= 8 ? GetLEI32(Data + 4) : 0;
        if (OldRelease != 255 && VolEnv) {
            VolEnv->Enabled = true;
            VolEnv->Attack = VolEnv->Hold = 0;
            VolEnv->Sustain = 128;
            // Samples become ticks, then a time that depends on the tempo. With no offset and 100
            // samples a tick, 1000 is 10 ticks, which at 140 BPM gives 10 * 280 / 140 = 20 for
            // EnvTimeToValue.
            const double Ticks = (OldRelease - From.TickOffsetSamples) / From.SamplesPerTick;
            VolEnv->Release = EnvTimeToValue(int32_t(Round(Ticks * 280 / From.TempoBPM)));
        }
    }
    if (Version < StateVersion(3, 3, 4)) {
        P.Dummy2 = 0;
        P.PortaNoGate = P.AddPitchToKey = false;
    }
    if (Version < StateVersion(3, 5, 2)) {
        P.ArpTime = std::clamp(TimeToLogKnob(P.ArpTime), 450, 1447);
        P.GateTime = std::clamp(TimeToLogKnob(P.GateTime), 450, 1447);
        // The synth's own values replace what was just converted. This comes after the 3.3.4 step,
        // which clears PortaNoGate, so that the switch ends up on.
        if (From.Synth) {
            P.PortaNoGate = true;
            P.GateTime = TimeToLogKnob(From.Synth->Reserved3 * 48 / 256);
            P.IntLevels.FCut = Wrapped(int64_t(From.Synth->OldFCut) * 2);
            P.IntLevels.FRes = Wrapped(int64_t(From.Synth->OldFRes) * 2);
        }
    }
    if (Version < StateVersion(5, 3, 7)) {
        P.IntLevels.Vol = Wrapped(int64_t(P.IntLevels.Vol) * 100);
        P.IntLevels.Pan = Wrapped(int64_t(P.IntLevels.Pan) * 100);
    }
    // Older files have other content in these four bytes, so it is cleared after the release has
    // been taken from it.
    if (Version < StateVersion(6, 4, 1)) {
        P.ScopeVisMode = P.Dummy0 = P.Dummy1 = 0;
        P.ScopeMultiChannel = false;
    }
    P.StretchMode = ConvertStretchMode(P.StretchMode, Version);
}

// Two renumberings in a row: mode 1 from before 6.1.5 becomes 3 and then Modes[3] = 7, while mode
// 5 becomes 9 and then 5. The clamp keeps the table index in range for damaged values. Modes from
// 11.5.13 on pass unchanged.
int32_t ConvertStretchMode(int32_t Mode, int32_t Version)
{
    if (Version < StateVersion(6, 1, 5)) {
        if (Mode > 2)
            Mode = std::min(Mode, 9) + 4; // any mode past 9 ends at the last one below
        else if (Mode >= 1)
            Mode += 2;
    }
    if (Version < StateVersion(11, 5, 13)) {
        static constexpr int32_t Modes[10] = {0, 6, 6, 7, 7, 8, 9, 3, 4, 5};
        Mode = Modes[std::clamp(Mode, 0, 9)];
    }
    return Mode;
}

std::array<uint8_t, EnvelopeRecordSize> EncodeEnvelope(const TEnvelope& Env)
{
    return EncodeWith<EnvelopeRecordSize>(Env, EnvelopeFields);
}

void DecodeEnvelope(const uint8_t* Data, int64_t Size, TEnvelope& Env)
{
    DecodeOver<EnvelopeRecordSize>(Data, Size, Env, EnvelopeFields);
    if (Size >= EnvelopeRecordSize)
        return;
    // A short record has no tensions, so its log flags are turned into a tension of -101 for the
    // stage. The flags are then dropped so that the curve is described in one place. Full records
    // return before this and keep their flags.
    if (Env.Flags & EF_LogAttack)
        Env.Tension[etAttack] = -101;
    if (Env.Flags & EF_LogDecay)
        Env.Tension[etDecay] = -101;
    Env.Flags &= TEF_Flags(~(EF_LogAttack | EF_LogDecay));
}

std::array<uint8_t, FXTrackParamsSize> EncodeFXTrackParams(const TFXTrackState& T)
{
    std::array<uint8_t, FXTrackParamsSize> B{};
    PutLE32(B.data(), FloatToBits(T.DelayMS));
    // A track with plugins and itself enabled, WantTP on and the rest off or zero gives 4 + 8 =
    // 12.
    int32_t Flags = (T.FlipY ? FXFlipYBit : 0) | (T.ReverseStereo ? FXReverseStereoBit : 0) |
                    (T.EnablePlugins ? FXEnablePluginsBit : 0) | (T.Enabled ? FXEnabledBit : 0) |
                    (T.WantTP ? 0 : FXNoTPBit) | (T.DelayPost ? FXDelayPostBit : 0) |
                    (int32_t(T.DockSide & 3) << FXDockSideShift) | (T.Separator ? FXSeparatorBit : 0);
    PutLE32(B.data() + 4, uint32_t(Flags));
    return B;
}

bool DecodeFXTrackParams(const uint8_t* Data, int64_t Size, bool KeepDockSide, TFXTrackState& T)
{
    // A refused size leaves the track untouched. Sizes between 5 and the full record are padded
    // with zeros, so missing flag bits read as off.
    if (Size < 5 || Size > FXTrackParamsSize)
        return false;
    std::array<uint8_t, FXTrackParamsSize> B{};
    std::memcpy(B.data(), Data, size_t(Size));
    T.DelayMS = GetLEF32(B.data());
    if (Size == 5) {
        // The old form: the delay, then the post-fader switch as a byte.
        T.DelayPost = B[4] != 0;
        return true;
    }
    const int32_t Flags = GetLEI32(B.data() + 4);
    ApplyFXTrackSwitches(Flags, T);
    T.DelayPost = Flags & FXDelayPostBit;
    if (!KeepDockSide)
        T.DockSide = uint8_t((Flags >> FXDockSideShift) & 3);
    T.Separator = Flags & FXSeparatorBit;
    return true;
}

// Leaves DelayPost, DockSide and Separator alone.
void DecodeFXTrackFlagsOld(int32_t Flags, TFXTrackState& T) { ApplyFXTrackSwitches(Flags, T); }

std::array<uint8_t, FXRoutingSize> EncodeFXRouting(const TFXTrackState& T)
{
    std::array<uint8_t, FXRoutingSize> B{};
    for (int32_t J = 0; J < FXRoutingSize; ++J)
        B[size_t(J)] = T.RouteSends[size_t(J)].Active ? 1 : 0;
    return B;
}

// Entries past the end of a short payload keep their state, and just the Active switch of a send
// is changed.
void DecodeFXRouting(const uint8_t* Data, int64_t Size, int32_t Version, TFXTrackState& T)
{
    const int64_t Count = std::min<int64_t>(Size, FXRoutingSize);
    for (int32_t J = 0; J < Count; ++J) {
        const int32_t Entry = Version < StateVersion(8, 5, 0) && J >= OldRoutingFirstShifted ? J + OldRoutingShift : J;
        // The shift can carry an old entry past the last track, and such entries are dropped.
        if (Entry < FXTrackCount)
            T.RouteSends[size_t(Entry)].Active = Data[J] != 0;
    }
}
