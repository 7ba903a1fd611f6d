#pragma once
// The fixed records of channel and mixer-track events, field by field and shared by the writer
// and the reader, with the conversions that bring the records of older files to the current
// meaning. Decoders copy a payload over the current record: bytes a short payload lacks keep
// what the object holds.
#include <array>
#include <cstdint>

#include "Units/audio/Envelope.h"
#include "engine/channels/ChannelParams.h"
#include "engine/files/frame/ProjectFormat.h"  // StateVersion

struct TFXTrackState;
class TKV720;

constexpr int32_t ChanLevelsSize = 24;
constexpr int32_t ChanOfsLevelsSize = 20;
constexpr int32_t ChanTrackLevelsSize = 16;
constexpr int32_t ChanPolySize = 9;
constexpr int32_t ChanDelaySize = 20;
constexpr int32_t ChanParamsSize = 116;
constexpr int32_t EnvelopeRecordSize = 68;
constexpr int32_t FXTrackParamsSize = 8;
constexpr int32_t FXRoutingSize = 105;

// The polyphony record's fields live on the channel itself, not in TChannelParams.
struct TChanPoly {
    int32_t MaxPoly = 0;
    int32_t PortaTime = 0;
    uint8_t Monophonic = 0;
};

// Sums and products of a file's 32-bit numbers wrap, as in the program that wrote it, instead of
// overflowing.
constexpr int32_t Wrapped(int64_t V) { return int32_t(uint64_t(V)); }

// Old knob curves of files up to 3.2.2.
int32_t ConvertOldLogKnob(int32_t A, int32_t B);
int32_t ConvertOldCentered(int32_t A);

std::array<uint8_t, ChanLevelsSize> EncodeChanLevels(const TChannelParams& P);
void DecodeChanLevels(const uint8_t* Data, int64_t Size, TChannelParams& P);

std::array<uint8_t, ChanOfsLevelsSize> EncodeChanOfsLevels(const TChannelParams& P);
void DecodeChanOfsLevels(const uint8_t* Data, int64_t Size, int32_t Version, TChannelParams& P);

std::array<uint8_t, ChanTrackLevelsSize> EncodeTrackRow(const TTrackRow& Row);
void DecodeTrackRow(const uint8_t* Data, int64_t Size, TTrackRow& Row);

std::array<uint8_t, ChanPolySize> EncodeChanPoly(const TChanPoly& P);
void DecodeChanPoly(const uint8_t* Data, int64_t Size, int32_t Version, TChanPoly& P);

// DelayPan is stored centred on 0.
std::array<uint8_t, ChanDelaySize> EncodeChanDelay(const TChannelParams& P);
void DecodeChanDelay(const uint8_t* Data, int64_t Size, int32_t Version, TChannelParams& P);

// What the conversions of older parameter blocks read besides the block: the channel's bass
// synth, if any, and the song's time base for the volume envelope of files before 2.2.0.
struct TChanParamsSources {
    const TKV720* Synth = nullptr;
    double SamplesPerTick = 1, TickOffsetSamples = 0, TempoBPM = 1;
};

// SSTempo through PitchRange. Files before 2.2.0 kept the volume envelope's release in the block:
// VolEnv (the sample's, when the channel has one) takes it.
std::array<uint8_t, ChanParamsSize> EncodeChanParams(const TChannelParams& P);
void DecodeChanParams(const uint8_t* Data, int64_t Size, int32_t Version, const TChanParamsSources& From,
                      TChannelParams& P, TEnvelope* VolEnv);
// The conversions of StretchMode of files older than 6.1.5 and 11.5.13.
int32_t ConvertStretchMode(int32_t Mode, int32_t Version);

// The saved part of an envelope: Flags and Enabled are int32s in the file, Enabled written -1.
// A record shorter than 68 bytes moves the old log flags into the tensions.
std::array<uint8_t, EnvelopeRecordSize> EncodeEnvelope(const TEnvelope& Env);
void DecodeEnvelope(const uint8_t* Data, int64_t Size, TEnvelope& Env);

// The mixer track's delay and flags. KeepDockSide: a mixer-track state leaves the track's side.
std::array<uint8_t, FXTrackParamsSize> EncodeFXTrackParams(const TFXTrackState& T);
// False for a size outside 5..8.
bool DecodeFXTrackParams(const uint8_t* Data, int64_t Size, bool KeepDockSide, TFXTrackState& T);
// The flags of the old one-byte event.
void DecodeFXTrackFlagsOld(int32_t Flags, TFXTrackState& T);

std::array<uint8_t, FXRoutingSize> EncodeFXRouting(const TFXTrackState& T);
// Old files move bytes above 64 by 35; entries past the table are ignored.
void DecodeFXRouting(const uint8_t* Data, int64_t Size, int32_t Version, TFXTrackState& T);
