/*
 * Loads a music project from one of two binary layouts into tracks, effects, automation tracks and
 * song settings. LoadFromBuffer clears the old contents and looks at the first four bytes: a match
 * goes to ReadChunked, anything else to ReadVersion17. In the chunked layout the head comes first,
 * because its version and resolution steer the later chunks, and a track's chunks are collected
 * until the next track, an automation chunk or the end completes it. The 1.7 layout has no such
 * markers, so its fields must be taken in exact order through TSequentialReader. Song length and
 * markers are rescaled to 48 ticks a beat.
 */
#include "engine/files/VNMobileFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Units/base/Rounding.h"

namespace {

constexpr uint8_t ChunkedMagic[4] = {0x99, 'V', 'N', 'M'};
// 1.7 files count notes and automation events; beyond this a count is taken as damage.
constexpr uint32_t MaxCount17 = 0x100000;
// Longer names are cut here, though the full stored length still counts when the fields after the
// name are located.
constexpr size_t MaxSoundFileNameChars = 260;
// Bytes needed for one entry. Step entries and automation events of chunked files also state their
// own spacing, which may be larger but not smaller.
constexpr size_t NoteHeaderSize = 12, PitchEventSize = 4, StepEntrySize = 18, FilterEventSize = 12;

// Compares four bytes without looking for an end, so the caller must have made sure that ID has
// them.
bool IsChunk(const uint8_t* ID, const char* Name) { return std::memcmp(ID, Name, 4) == 0; }

// Bus kinds of old files: 0 the master, 1 and 2 the first send, 3 the second.
int32_t BusTypeOfKind(uint8_t Kind, int32_t Default)
{
    // Kinds from 4 up give Default: for an effect the bus type it was created with, for a track's
    // send 0.
    switch (Kind) {
    case 0: return 0;
    case 1:
    case 2: return 1;
    case 3: return 2;
    default: return Default;
    }
}

// Old files give a track one send from its bus kind; kind 3 goes straight to the master.
void SetOldSendAndRouting(TVNMobileTrack& Track, uint8_t BusKind)
{
    // Kind 1 gives an enabled send to bus type 1 with routing to the sends only; kind 3 gives a
    // disabled send to type 2 with routing to the master.
    TVNMobileTrackSendBus Send;
    Send.BusType = BusTypeOfKind(BusKind, 0);
    Send.BusIndex = 0;
    Send.Enabled = BusKind != 3;
    Send.Level = 1.0f;
    Track.FSendBusses.push_back(Send);
    Track.FEffectRouting = BusKind == 3 ? TVNMobileTrackEffectRouting::routeToMaster
                                        : TVNMobileTrackEffectRouting::routeToSendsOnly;
}

// Tracks of type 2 play every note at key 60. For others the stored key moves up an octave, so 48
// becomes 60; the sum is kept in 8 bits.
uint8_t NoteKey(const TVNMobileTrack& Track, uint8_t StoredKey)
{
    return Track.FTrackType == 2 ? 60 : uint8_t(StoredKey + 12);
}

// Mixes of 1.7 effects: full dry up to the middle, full wet from it.
void SetGainsFromMix(TVNMEffect& Effect, float Mix)
{
    // A mix of 0.25 gives dry 1.0 and wet 0.5, and 0.75 gives dry 0.5 and wet 1.0. At exactly 0.5
    // both are 1.0, which is what effects without a stored mix pass in.
    Effect.DryGain = Mix <= 0.5f ? 1.0f : (1.0f - Mix) * 2.0f;
    Effect.WetGain = Mix >= 0.5f ? 1.0f : Mix * 2.0f;
}

} // namespace

// Offsets in the ReadData methods count from the start of the effect's own data, not of its chunk.
// ReadEffectChunk compares the size with MinDataSize first, so that minimum has to cover each
// field read here.
void TVNMLimiter::ReadData(const TByteView& D)
{
    InputGain = D.F32(0);
    OutputGain = D.F32(4);
}
// Fields are packed without padding, so the first float starts at byte 2. The 1.7 layout orders
// them differently and does not come through here.
void TVNMReverb::ReadData(const TByteView& D)
{
    Kind = D.U8(0);
    Quality = D.U8(1);
    Time = D.F32(2);
    Brightness = D.F32(6);
    StereoSpread = D.F32(10);
}
void TVNMDelay::ReadData(const TByteView& D)
{
    Beat = D.U8(0);
    Timing = D.U8(1);
    Feedback = D.F32(2);
}
// Serves both layouts: in a 1.7 file these 20 bytes are followed by the enabled and bus bytes.
void TVNMEqualizer::ReadData(const TByteView& D)
{
    Freq1 = D.F32(0);
    Freq2 = D.F32(4);
    Gain1 = D.F32(8);
    Gain2 = D.F32(12);
    Gain3 = D.F32(16);
}
// Also used for both layouts, as the first five bytes agree.
void TVNMDistortion::ReadData(const TByteView& D)
{
    Kind = D.U8(0);
    Gain = D.F32(1);
}
void TVNMFilter::ReadData(const TByteView& D)
{
    Kind = D.U8(0);
    Cutoff = D.F32(1);
    Resonance = D.F32(5);
}
void TVNMCompressor::ReadData(const TByteView& D)
{
    Threshold = D.F32(0);
    Ratio = D.F32(4);
    Attack = D.F32(8);
    Release = D.F32(12);
    OutputGain = D.F32(16);
}
void TVNMBitcrusher::ReadData(const TByteView& D)
{
    Frequency = D.F32(0);
    Bits = D.U8(4);
}
void TVNMStereoWidener::ReadData(const TByteView& D) { Width = D.F32(0); }
void TVNMPhaser::ReadData(const TByteView& D)
{
    Rate = D.F32(0);
    Depth = D.F32(4);
    Feedback = D.F32(8);
    FreqLow = D.F32(12);
    FreqHigh = D.F32(16);
}

// The type comes straight from the file. An unknown one gives null, and ReadEffectChunk then skips
// the effect while the load goes on.
std::unique_ptr<TVNMEffect> CreateVNMEffect(int32_t EffectType)
{
    switch (EffectType) {
    case 0: return std::make_unique<TVNMLimiter>();
    case 1: return std::make_unique<TVNMReverb>();
    case 2: return std::make_unique<TVNMDelay>();
    case 3: return std::make_unique<TVNMEqualizer>();
    case 4: return std::make_unique<TVNMDistortion>();
    case 5: return std::make_unique<TVNMFilter>();
    case 6: return std::make_unique<TVNMCompressor>();
    case 7: return std::make_unique<TVNMBitcrusher>();
    case 8: return std::make_unique<TVNMStereoWidener>();
    case 9: return std::make_unique<TVNMPhaser>();
    default: return nullptr;
    }
}

// The 1.7 layout is read front to back; a read past the end fails the file.
class TVNMobileFileReader::TSequentialReader {
public:
    explicit TSequentialReader(const TByteView& File) : FFile(File) {}

    bool Failed() const { return FFailed; }
    // Drops to 0 after a failed read, since Take then moves to the end.
    size_t Left() const { return FPos < FFile.Size() ? FFile.Size() - FPos : 0; }
    // All or nothing: with 3 bytes left, a request for 4 returns an empty view instead of the 3.
    // The failure is never reset, so callers can read several fields and test Failed once
    // afterwards.
    TByteView Take(size_t Count)
    {
        if (!FFile.Holds(FPos, Count)) {
            FFailed = true;
            FPos = FFile.Size();
            return {};
        }
        const TByteView Part = FFile.Sub(FPos, Count);
        FPos += Count;
        return Part;
    }
    uint8_t U8() { return Take(1).U8(0); }
    uint16_t U16() { return Take(2).U16(0); }
    uint32_t U32() { return Take(4).U32(0); }
    float F32() { return Take(4).F32(0); }

private:
    TByteView FFile;
    size_t FPos = 0;
    bool FFailed = false;
};

// An index outside the list gives null. The reader keeps ownership, so the pointer is good only
// until the next load or Clear.
const TVNMEffect* TVNMobileFileReader::Effects(int32_t Index) const
{
    return Index >= 0 && Index < EffectCount() ? FEffects[Index].get() : nullptr;
}

const TVNMobileTrack* TVNMobileFileReader::Tracks(int32_t Index) const
{
    return Index >= 0 && Index < TrackCount() ? FTracks[Index].get() : nullptr;
}

const TVNMobileAutomationTrack* TVNMobileFileReader::AutomationTracks(int32_t Index) const
{
    return Index >= 0 && Index < AutomationTrackCount() ? FAutomationTracks[Index].get() : nullptr;
}

// The old contents are gone even if the file cannot be opened, because Clear runs first.
bool TVNMobileFileReader::LoadFromFile(const std::u16string& FileName)
{
    Clear();
    TMemoryStream Memory;
    try {
        Memory.LoadFromFile(FileName);
    } catch (const EStreamError&) {
        return false;
    }
    return LoadFromBuffer(static_cast<const uint8_t*>(Memory.Memory()), size_t(Memory.GetSize()));
}

// Reads from the stream's current position to its end. Stream errors pass on to the caller here,
// while LoadFromFile turns them into false.
bool TVNMobileFileReader::LoadFromStream(TStream& Stream)
{
    TMemoryStream Memory;
    Memory.CopyFrom(Stream, Stream.GetSize() - Stream.GetPosition());
    return LoadFromBuffer(static_cast<const uint8_t*>(Memory.Memory()), size_t(Memory.GetSize()));
}

// The views point into Data, which must stay valid during the call; synth data is copied. After a
// failure the parts already read remain, and only FValid tells that the load did not succeed.
bool TVNMobileFileReader::LoadFromBuffer(const uint8_t* Data, size_t Size)
{
    Clear();
    const TByteView File(Data, Size);
    const bool Chunked = File.Holds(0, 4) && std::memcmp(File.Data(), ChunkedMagic, 4) == 0;
    FValid = Chunked ? ReadChunked(File) : ReadVersion17(File);
    return FValid;
}

// Assigning a new reader resets every field, so an added field needs no more than a default value
// in the class.
void TVNMobileFileReader::Clear()
{
    *this = TVNMobileFileReader();
}

// FResolutionFactor must be set and Numerator be above 0 before this runs, as the bar length is a
// divisor.
void TVNMobileFileReader::SetSongTiming(uint8_t Numerator, uint32_t FileLength, uint32_t Left, uint32_t Right)
{
    FTicksPerBar = int32_t(Numerator) * 48;
    const int64_t Bar = FTicksPerBar;
    // Even an empty song is one bar long.
    const int64_t Length = std::max<int64_t>(Bar, Round(double(FileLength) * FResolutionFactor));
    // Rounds up to whole bars. With 4 beats a bar is 192 ticks; a length of 1000 at factor 0.5 is
    // 500 ticks, which makes 3 bars or 576 ticks.
    int64_t Bars = (Length + Bar - 1) / Bar;
    // Ticks are 32-bit further on: a length they cannot hold keeps the bars they can.
    Bars = std::min<int64_t>(Bars, INT32_MAX / Bar);
    FSongLength = uint32_t(Bars * Bar);
    // Markers beyond the rounded song end are pulled back to it; left and right are not compared
    // with each other.
    FMarkerLeft = std::min(float(double(Left) * FResolutionFactor), float(FSongLength));
    FMarkerRight = std::min(float(double(Right) * FResolutionFactor), float(FSongLength));
}

bool TVNMobileFileReader::ReadChunked(const TByteView& File)
{
    TByteView Info, Notes, Steps, Synth;
    bool Pending = false;
    // Builds the collected track, if a TINF chunk started one, and empties the views. Note, step
    // or synth chunks that came without a TINF before them are dropped this way.
    const auto BuildPending = [&] {
        if (Pending)
            BuildTrack(Info, Notes, Steps, Synth);
        Info = Notes = Steps = Synth = {};
        Pending = false;
    };

    bool First = true;
    // Starts after the magic and four further bytes. The loop ends when no full chunk header is
    // left, or when a chunk's stated size leads past the end.
    for (size_t Pos = 8; File.Holds(Pos, 8);) {
        const uint8_t* ID = File.Data() + Pos;
        const uint32_t ChunkSize = File.U32(Pos + 4);
        const TByteView Chunk = File.Sub(Pos + 8, ChunkSize);
        Pos += 8 + size_t(ChunkSize);
        if (First) {
            First = false;
            // The first chunk must be the head, as later chunks are read by its version. A HEAD
            // further on is passed over like any unknown chunk.
            if (!IsChunk(ID, "HEAD") || !ReadHead(Chunk))
                return false;
            continue;
        }
        if (IsChunk(ID, "METR")) {
            FMetronome.Volume = Chunk.F32(0);
            FMetronome.Kind = Chunk.U8(4);
            FMetronome.EnabledAtPlay = Chunk.U8(5) != 0;
            FMetronome.EnabledAtRec = Chunk.U8(6) != 0;
            FMetronome.Precount = Chunk.U8(7);
        } else if (IsChunk(ID, "EFFX")) {
            ReadEffectChunk(Chunk);
        } else if (IsChunk(ID, "TINF")) {
            // Finishes the previous track before its views are replaced by the new one's.
            BuildPending();
            Info = Chunk;
            Pending = true;
        } else if (IsChunk(ID, "TNOT")) {
            Notes = Chunk;
        } else if (IsChunk(ID, "TSTP")) {
            Steps = Chunk;
        } else if (IsChunk(ID, "SYNT")) {
            Synth = Chunk;
        } else if (IsChunk(ID, "ATRK")) {
            // Automation also closes the track before it, so chunks meant for that track must come
            // earlier.
            BuildPending();
            ReadAutomationChunk(Chunk);
        }
    }
    if (First)
        return false;
    // The last track has no following chunk to complete it.
    BuildPending();
    // Only the 1.7 layout reads a master gain, so this one gets unity.
    FMastergain = 1.0f;
    return true;
}

bool TVNMobileFileReader::ReadHead(const TByteView& Head)
{
    FLoadedVersion = Head.U16(0);
    const uint16_t Resolution = Head.U16(6);
    const uint8_t Numerator = Head.U8(16);
    // Neither can be laid out in bars or ticks.
    if (Resolution == 0 || Numerator == 0)
        return false;
    // A resolution of 96 gives 0.5, so position 960 becomes 480.
    FResolutionFactor = 48.0f / float(Resolution);
    const float Tempo = Head.F32(12);
    // A NaN would pass through clamp unchanged and has no integer value, so it becomes the lowest
    // tempo.
    FTempo = uint16_t(std::isnan(Tempo) ? 40 : Round(std::clamp(Tempo, 40.0f, 240.0f)));
    FSignatureNumerator = Numerator;
    FSignatureDenominator = Head.U8(17);
    FLooping = Head.U8(18) != 0;
    // Needs the resolution factor set above.
    SetSongTiming(Numerator, Head.U32(8), Head.U32(23), Head.U32(27));
    FSelectedTrackIndex = Head.U16(33);
    return true;
}

void TVNMobileFileReader::ReadEffectChunk(const TByteView& Chunk)
{
    std::unique_ptr<TVNMEffect> Effect = CreateVNMEffect(Chunk.U16(2));
    // The first word tells where the effect's own data begins, so the header in front of it can
    // vary in length.
    const TByteView Data = Chunk.Sub(Chunk.U16(0));
    if (!Effect || Data.Size() < Effect->MinDataSize())
        return;
    if (FLoadedVersion <= 2) {
        Effect->BusType = BusTypeOfKind(Chunk.U8(4), Effect->BusType);
    } else {
        // One signed number holds both type and index: 0 gives type 0 and index -1, -2 gives type
        // 3 and index 1, and 3 gives type 4 and index 2. Widening before abs keeps -32768 in
        // range.
        const int16_t Bus = Chunk.I16(15);
        Effect->BusType = Bus == 0 ? 0 : Bus < 0 ? 3 : 4;
        Effect->BusIndex = Bus == 0 ? -1 : std::abs(int32_t(Bus)) - 1;
    }
    Effect->BusOrder = Chunk.U8(5);
    Effect->Enabled = Chunk.U8(6) != 0;
    Effect->DryGain = Chunk.F32(7);
    Effect->WetGain = Chunk.F32(11);
    Effect->ReadData(Data);
    AddEffect(std::move(Effect));
}

void TVNMobileFileReader::AddEffect(std::unique_ptr<TVNMEffect> Effect)
{
    // Looks for the first effect with a greater order, so equal orders keep their file order: 2,
    // 1, 2 becomes 1, then both 2s as they came.
    const auto Later = std::find_if(FEffects.begin(), FEffects.end(),
                                    [&](const auto& E) { return E->BusOrder > Effect->BusOrder; });
    FEffects.insert(Later, std::move(Effect));
}

// Note and step chunks are used only if they name this track's number; steps also need track type
// 1. A chunk for another track is ignored and the track is still added.
void TVNMobileFileReader::BuildTrack(const TByteView& Info, const TByteView& Notes, const TByteView& Steps,
                                     const TByteView& Synth)
{
    auto Track = std::make_unique<TVNMobileTrack>(Info.U8(0), Info.U8(2));
    TVNMobileTrack& T = *Track;
    T.FIsBeatTrack = Info.U8(3) == 1;
    T.FInstrumentID = Info.I32(4);
    const uint32_t Color = Info.U32(8);
    // The colour is packed as 0xRRGGBB: 0xFF8000 becomes 1.0, about 0.502 and 0.
    T.FColor = {float((Color >> 16) & 255) / 255.0f, float((Color >> 8) & 255) / 255.0f, float(Color & 255) / 255.0f};
    T.FMute = Info.U8(12) != 0;
    T.FSolo = Info.U8(13) != 0;
    T.FVolume = Info.F32(16);
    T.FPan = Info.F32(20);
    T.FAttackDuration = Info.F32(24);
    T.FReleaseDuration = Info.F32(28);
    T.FAttackOffset = Info.F32(32);
    const size_t NameChars = Info.U16(36);
    for (size_t i = 0; i < std::min(NameChars, MaxSoundFileNameChars); ++i) {
        const char16_t C = Info.U16(38 + 2 * i);
        if (C == 0)
            break;
        T.FSoundFilename += C;
    }
    if (FLoadedVersion <= 2) {
        SetOldSendAndRouting(T, Info.U8(14));
    } else {
        // The send count is the byte right after the name and the entries follow it. A name of 10
        // characters puts the count at 58, the first send at 59 and the second at 66.
        const size_t SendsAt = 39 + 2 * NameChars;
        const size_t Sends = Info.U8(SendsAt - 1);
        for (size_t i = 0; i < Sends && Info.Holds(SendsAt + 7 * i, 7); ++i) {
            TVNMobileTrackSendBus Send;
            Send.BusType = 3;
            Send.BusIndex = Info.I16(SendsAt + 7 * i);
            Send.Enabled = Info.U8(SendsAt + 7 * i + 2) != 0;
            Send.Level = Info.F32(SendsAt + 7 * i + 3);
            T.FSendBusses.push_back(Send);
        }
        if (FLoadedVersion >= 4) {
            // Located by the stored count of sends, not by how many were read. The first flag wins
            // over the second, and with neither set the track goes to the inserts. Version 3 files
            // keep the default routing.
            const size_t RoutingAt = SendsAt + 7 * Sends;
            T.FEffectRouting = Info.U8(RoutingAt) != 0       ? TVNMobileTrackEffectRouting::routeToMaster
                               : Info.U8(RoutingAt + 1) != 0 ? TVNMobileTrackEffectRouting::routeToSendsOnly
                                                             : TVNMobileTrackEffectRouting::routeToInserts;
        }
    }

    if (Notes.U16(0) == T.FTrackNumber) {
        const uint32_t Count = Notes.U32(4);
        size_t At = 8;
        // The stored count is only an upper limit; reading ends at the first header that does not
        // fit.
        for (uint32_t i = 0; i < Count && Notes.Holds(At, NoteHeaderSize); ++i) {
            TVNMobileTrackNote Note;
            Note.Pos = Notes.U32(At);
            Note.Length = Notes.U16(At + 4);
            Note.Key = NoteKey(T, Notes.U8(At + 8));
            Note.Velocity = Notes.U8(At + 9);
            const size_t Wanted = Notes.U16(At + 10);
            At += NoteHeaderSize;
            // Pitch events follow directly after their own note here. If 10 are wanted but 12
            // bytes remain, 3 are taken, and NumPitchEvents is set to that number so it matches
            // the list.
            const size_t Held = std::min(Wanted, (Notes.Size() - At) / PitchEventSize);
            for (size_t p = 0; p < Held; ++p, At += PitchEventSize)
                Note.PitchEvents.push_back({Notes.U16(At), Notes.U16(At + 2)});
            Note.NumPitchEvents = uint16_t(Held);
            T.FNotes.push_back(std::move(Note));
        }
    }

    if (T.FTrackType == 1 && Steps.U16(2) == T.FTrackNumber) {
        T.FStepGridResolution = Steps.U16(4);
        const size_t Stride = Steps.U16(10);
        const size_t Count = Steps.U16(12);
        // The first word does not count its own two bytes: 12 there puts the first entry at 14.
        const size_t First = size_t(Steps.U16(0)) + 2;
        // A smaller stride would make entries overlap, or with 0 read the same one again and
        // again, so no steps are taken then. A larger one skips the extra bytes.
        if (Stride >= StepEntrySize)
            for (size_t i = 0; i < Count && Steps.Holds(First + i * Stride, StepEntrySize); ++i) {
                const TByteView E = Steps.Sub(First + i * Stride, StepEntrySize);
                TVNMobileStepChannel Step;
                Step.Key = uint8_t(E.U8(0) + 12);
                Step.Extra = E.U8(1);
                Step.Volume = E.F32(2);
                Step.Pan = E.F32(6);
                Step.Value3 = E.U32(10);
                Step.Value4 = E.U32(14);
                T.FStepChannels.push_back(Step);
            }
    }

    // The word at 0 points to a 32-bit size, and the data follows that size: with 8 there, the
    // size is at 8 and the data starts at 12.
    const TByteView SynthData = Synth.Sub(size_t(Synth.U16(0)) + 4, Synth.U32(Synth.U16(0)));
    T.FSynthData.assign(SynthData.Data(), SynthData.Data() + SynthData.Size());
    FTracks.push_back(std::move(Track));
}

void TVNMobileFileReader::ReadAutomationChunk(const TByteView& Chunk)
{
    auto Track = std::make_unique<TVNMobileAutomationTrack>();
    Track->FMute = Chunk.U8(5) != 0;
    const size_t EventsAt = Chunk.U16(0);
    const uint8_t Kind = Chunk.U8(2);
    const size_t EventSize = Chunk.U8(6);
    // Other kinds, or events too short to hold the three values, still add a track with its mute
    // state but without events.
    if (Kind == 0 && EventSize >= FilterEventSize) {
        const uint32_t Count = Chunk.U32(EventsAt);
        for (size_t i = 0, At = EventsAt + 4; i < Count && Chunk.Holds(At, FilterEventSize); ++i, At += EventSize)
            Track->FEvents.push_back({Chunk.U32(At), Chunk.F32(At + 4), Chunk.F32(At + 8)});
    }
    FAutomationTracks.push_back(std::move(Track));
}

bool TVNMobileFileReader::ReadVersion17(const TByteView& File)
{
    TSequentialReader R(File);
    const float V = R.F32();
    // A version below 2 is a fraction to be scaled: 1.7 as a float is slightly above 1.7, so times
    // 1000 and truncated it gives 1700. Larger values are taken as the whole number itself.
    const double Version = V < 2.0f ? std::trunc(double(V) * 1000.0) : double(Round(V));
    if (R.Failed() || Version != 1700.0)
        return false;
    R.Take(2);
    const uint16_t Resolution = R.U16();
    if (R.Failed() || Resolution < 16 || Resolution > 192)
        return false;
    FResolutionFactor = 48.0f / float(Resolution);
    FTempo = std::clamp<uint16_t>(R.U16(), 40, 240);
    // Clamped before SetSongTiming, which could not divide by a bar of zero length.
    const uint8_t Numerator = std::clamp<uint8_t>(R.U8(), 2, 7);
    FSignatureNumerator = Numerator;
    FSignatureDenominator = 4;
    const uint32_t Length = R.U32();
    const uint32_t Left = R.U32();
    const uint32_t Right = R.U32();
    SetSongTiming(Numerator, Length, Left, Right);
    FLooping = R.U8() != 0;
    const uint8_t Selected = R.U8();
    const uint8_t TrackCount = R.U8();
    if (R.Failed() || TrackCount == 0)
        return false;
    // A selection past the end moves to the last track: 9 with 4 tracks becomes 3.
    FSelectedTrackIndex = std::min<int32_t>(Selected, TrackCount - 1);
    for (int32_t i = 0; i < TrackCount; ++i)
        if (!ReadTrack17(R))
            return false;

    auto Automation = std::make_unique<TVNMobileAutomationTrack>();
    Automation->FMute = R.U8() != 0;
    const uint32_t Events = R.U32();
    // Tested before the loop, so a damaged count does not start filling the list.
    if (R.Failed() || Events > MaxCount17)
        return false;
    for (uint32_t i = 0; i < Events && !R.Failed(); ++i) {
        const TByteView E = R.Take(FilterEventSize);
        Automation->FEvents.push_back({E.U32(0), E.F32(4), E.F32(8)});
    }
    FAutomationTracks.push_back(std::move(Automation));
    if (R.Failed())
        return false;

    const TByteView Keyboard = R.Take(16);
    // The 64-bit value is joined from two halves, the low one first. These brace lists fill the
    // structs in declaration order, so moving members in the header changes what is loaded.
    FKeyboard = {Keyboard.U8(0), Keyboard.U8(1), Keyboard.F32(2), int64_t(Keyboard.U32(6)) | int64_t(Keyboard.U32(10)) << 32,
                 Keyboard.U16(14)};
    const TByteView Metronome = R.Take(8);
    FMetronome = {Metronome.F32(0), Metronome.U8(4), Metronome.U8(5), Metronome.U8(6) != 0, Metronome.U8(7) != 0};
    FMastergain = R.F32();
    if (!ReadFixedEffects17(R))
        return false;
    const TByteView Bend = R.Take(13);
    FPitchbend = {Bend.U8(0) != 0, Bend.U8(1), Bend.F32(2), Bend.F32(6), Bend.U8(10) != 0, Bend.U8(11) != 0, Bend.U8(12) != 0};
    FAccelButton = R.U8() != 0;
    // One test covers all reads since the last one, because a failure stays set.
    return !R.Failed();
}

bool TVNMobileFileReader::ReadTrack17(TSequentialReader& R)
{
    const uint8_t Number = R.U8();
    const uint8_t Type = R.U8();
    auto Track = std::make_unique<TVNMobileTrack>(Number, Type);
    TVNMobileTrack& T = *Track;
    // Only tracks of type 1 have this block in the file. Reading it for another type would shift
    // all the fields that follow.
    if (Type == 1) {
        T.FStepGridResolution = R.U16();
        const uint8_t Entries = R.U8();
        for (uint8_t i = 0; i < Entries && !R.Failed(); ++i) {
            // Each entry takes 20 bytes, of which the first 18 are used. The order differs from
            // the chunked layout, where the key comes first.
            const TByteView E = R.Take(20);
            TVNMobileStepChannel Step;
            Step.Volume = E.F32(0);
            Step.Pan = E.F32(4);
            Step.Value3 = E.U32(8);
            Step.Value4 = E.U32(12);
            Step.Key = uint8_t(E.U8(16) + 12);
            Step.Extra = E.U8(17);
            T.FStepChannels.push_back(Step);
        }
    }
    T.FIsBeatTrack = R.U8() == 1;
    T.FInstrumentID = int32_t(R.U32());
    // Declarators are evaluated from left to right, which keeps the three reads in file order.
    const float Red = R.F32(), Green = R.F32(), Blue = R.F32();
    T.FColor = {std::clamp(Red, 0.0f, 1.0f), std::clamp(Green, 0.0f, 1.0f), std::clamp(Blue, 0.0f, 1.0f)};
    T.FMute = R.U8() != 0;
    T.FSolo = R.U8() != 0;
    SetOldSendAndRouting(T, R.U8());
    T.FVolume = R.F32();
    T.FPan = R.F32();
    T.FAttackDuration = R.F32();
    T.FReleaseDuration = R.F32();
    const uint32_t NoteCount = R.U32();
    if (R.Failed())
        return false;
    // T stays valid when the list grows, since the list moves only the owning pointers and not the
    // tracks.
    FTracks.push_back(std::move(Track));
    // An oversized count keeps the track but reads no notes, and the reader stays just behind the
    // count.
    if (NoteCount > MaxCount17)
        return true;
    // The notes' headers come first, then their pitch events in the same order.
    const size_t Held = std::min<size_t>(NoteCount, R.Left() / NoteHeaderSize);
    // Bounded by the bytes left, so a false count cannot ask for much memory: 600 bytes allow 50
    // notes at most.
    T.FNotes.reserve(Held);
    for (uint32_t i = 0; i < NoteCount && !R.Failed(); ++i) {
        const TByteView N = R.Take(NoteHeaderSize);
        TVNMobileTrackNote Note;
        Note.Pos = N.U32(0);
        Note.Length = N.U16(4);
        Note.Key = NoteKey(T, N.U8(6));
        Note.Velocity = N.U8(7);
        Note.NumPitchEvents = N.U16(8);
        T.FNotes.push_back(std::move(Note));
    }
    // Goes through the notes again in the same order, as each header told how many pitch events to
    // take.
    for (TVNMobileTrackNote& Note : T.FNotes)
        for (uint16_t p = 0; p < Note.NumPitchEvents && !R.Failed(); ++p) {
            const TByteView E = R.Take(PitchEventSize);
            Note.PitchEvents.push_back({E.U16(0), E.U16(2)});
        }
    return !R.Failed();
}

// Takes all five blocks before creating any effect, so a short file leaves FEffects as it was. The
// blocks lie in the order reverb, equalizer, delay, distortion, filter, with a zoom value before
// the last, while the list gets the delay ahead of the equalizer.
bool TVNMobileFileReader::ReadFixedEffects17(TSequentialReader& R)
{
    const TByteView ReverbData = R.Take(20);
    const TByteView EqualizerData = R.Take(22);
    const TByteView DelayData = R.Take(12);
    const TByteView DistortionData = R.Take(7);
    FKeyboardZoom1 = R.F32();
    const TByteView FilterData = R.Take(18);
    if (R.Failed())
        return false;

    // Appends without sorting by BusOrder, so the order of the calls below is the order in the
    // list.
    const auto Add = [this](std::unique_ptr<TVNMEffect> Effect, uint8_t Enabled, uint8_t BusKind, float Mix) {
        Effect->BusType = BusTypeOfKind(BusKind, Effect->BusType);
        Effect->Enabled = Enabled != 0;
        SetGainsFromMix(*Effect, Mix);
        FEffects.push_back(std::move(Effect));
    };
    auto Reverb = std::make_unique<TVNMReverb>();
    Reverb->Kind = ReverbData.U8(0);
    // The mix sits at byte 5 between time and brightness, so the fields are picked one by one
    // instead of through ReadData.
    Reverb->Time = ReverbData.F32(1);
    Reverb->Brightness = ReverbData.F32(9);
    Reverb->StereoSpread = ReverbData.F32(13);
    Reverb->Quality = ReverbData.U8(17);
    Add(std::move(Reverb), ReverbData.U8(18), ReverbData.U8(19), ReverbData.F32(5));

    auto Delay = std::make_unique<TVNMDelay>();
    Delay->Beat = DelayData.U8(0);
    Delay->Timing = DelayData.U8(1);
    Delay->Feedback = DelayData.F32(6);
    Add(std::move(Delay), DelayData.U8(10), DelayData.U8(11), DelayData.F32(2));

    auto Equalizer = std::make_unique<TVNMEqualizer>();
    Equalizer->ReadData(EqualizerData);
    // No mix is stored for this effect; 0.5 sets both gains to 1.0.
    Add(std::move(Equalizer), EqualizerData.U8(20), EqualizerData.U8(21), 0.5f);

    auto Distortion = std::make_unique<TVNMDistortion>();
    Distortion->ReadData(DistortionData);
    Add(std::move(Distortion), DistortionData.U8(5), DistortionData.U8(6), 0.5f);

    auto Filter = std::make_unique<TVNMFilter>();
    // Here the enabled and bus bytes come first, which moves the settings two bytes on from where
    // ReadData expects them.
    Filter->Kind = FilterData.U8(2);
    Filter->Cutoff = FilterData.F32(3);
    Filter->Resonance = FilterData.F32(7);
    Add(std::move(Filter), FilterData.U8(0), FilterData.U8(1), 0.5f);
    return true;
}
