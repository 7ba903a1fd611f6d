#pragma once
// Song files of the mobile edition (".vnm") read into plain records: song settings, the
// effects in bus order, the tracks with their notes, drum steps and synth state, and the
// filter-automation tracks. Two layouts exist: the chunked one and the older sequential
// layout of file version 1.7. Reading is safe on any bytes; turning the records into a
// project is the import's work.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"

struct TVNMKeyboard {
    uint8_t RowCount;
    uint8_t KeyLabelMode;
    float Zoom;
    int64_t CurPos;
    uint16_t TrackAssignment;
};
struct TVNMMetronome {
    float Volume;
    uint8_t Kind;
    uint8_t Precount;
    bool EnabledAtPlay;
    bool EnabledAtRec;
};
struct TVNMPitchbend {
    bool Enabled;
    uint8_t Axis;
    float AccelRange;
    float AccelSensitivity;
    bool Overwrite;
    bool Invert;
    bool AdaptiveCal;
};

// The three settings records above are 16, 8 and 13 bytes in the files.

// Effects. Each type reads its own data from an "EFFX" chunk; fewer bytes than it needs add
// no effect.
class TVNMEffect {
public:
    virtual ~TVNMEffect() = default;
    virtual int32_t EffectType() const = 0;
    virtual size_t MinDataSize() const = 0;
    virtual void ReadData(const TByteView& Data) = 0;

    int32_t BusType = 0;
    int32_t BusIndex = -1;
    uint8_t BusOrder = 0;
    bool Enabled = false;
    float DryGain = 0.0f;
    float WetGain = 1.0f;
};

class TVNMLimiter : public TVNMEffect {
public:
    int32_t EffectType() const override { return 0; }
    size_t MinDataSize() const override { return 8; }
    void ReadData(const TByteView& Data) override;
    float InputGain = 0, OutputGain = 0;
};
class TVNMReverb : public TVNMEffect {
public:
    int32_t EffectType() const override { return 1; }
    size_t MinDataSize() const override { return 14; }
    void ReadData(const TByteView& Data) override;
    uint8_t Kind = 0;
    float Time = 0.5f, Brightness = 0.5f, StereoSpread = 0.5f;
    uint8_t Quality = 1;
};
class TVNMDelay : public TVNMEffect {
public:
    int32_t EffectType() const override { return 2; }
    size_t MinDataSize() const override { return 6; }
    void ReadData(const TByteView& Data) override;
    uint8_t Beat = 2, Timing = 1;
    float Feedback = 0.1f;
};
class TVNMEqualizer : public TVNMEffect {
public:
    int32_t EffectType() const override { return 3; }
    size_t MinDataSize() const override { return 20; }
    void ReadData(const TByteView& Data) override;
    float Freq1 = 20, Freq2 = 200, Gain1 = 1, Gain2 = 1, Gain3 = 1;
};
class TVNMDistortion : public TVNMEffect {
public:
    int32_t EffectType() const override { return 4; }
    size_t MinDataSize() const override { return 5; }
    void ReadData(const TByteView& Data) override;
    uint8_t Kind = 1;
    float Gain = 1;
};
class TVNMFilter : public TVNMEffect {
public:
    int32_t EffectType() const override { return 5; }
    size_t MinDataSize() const override { return 15; }
    void ReadData(const TByteView& Data) override;
    uint8_t Kind = 7;
    float Cutoff = 0.5f, Resonance = 0.4f;
};
class TVNMCompressor : public TVNMEffect {
public:
    int32_t EffectType() const override { return 6; }
    size_t MinDataSize() const override { return 20; }
    void ReadData(const TByteView& Data) override;
    float Threshold = 1, Ratio = 1, Attack = 1, Release = 10, OutputGain = 1;
};
class TVNMBitcrusher : public TVNMEffect {
public:
    int32_t EffectType() const override { return 7; }
    size_t MinDataSize() const override { return 5; }
    void ReadData(const TByteView& Data) override;
    float Frequency = 1;
    uint8_t Bits = 16;
};
class TVNMStereoWidener : public TVNMEffect {
public:
    int32_t EffectType() const override { return 8; }
    size_t MinDataSize() const override { return 4; }
    void ReadData(const TByteView& Data) override;
    float Width = 1;
};
class TVNMPhaser : public TVNMEffect {
public:
    int32_t EffectType() const override { return 9; }
    size_t MinDataSize() const override { return 20; }
    void ReadData(const TByteView& Data) override;
    float Rate = 2000, Depth = 0.5f, Feedback = 0.1f, FreqLow = 1000, FreqHigh = 15000;
};

// A new effect of type 0..9 with its defaults; nothing for another type.
std::unique_ptr<TVNMEffect> CreateVNMEffect(int32_t EffectType);

struct TVNMobileRGBColor {
    float red = 0, green = 0, blue = 0;
};
struct TVNMobileTrackSendBus {
    int32_t BusType = 0;
    int32_t BusIndex = 0;
    bool Enabled = false;
    float Level = 0;
};
enum class TVNMobileTrackEffectRouting { routeToMaster, routeToSendsOnly, routeToInserts };

struct TVNMobilePitchEvent {
    uint16_t pos; // file ticks from the note's start
    uint16_t pitch; // 8192: no bend
};
struct TVNMobileTrackNote {
    uint32_t Pos = 0; // file ticks
    uint16_t Length = 0;
    uint8_t Key = 0;
    uint8_t Velocity = 0;
    uint16_t NumPitchEvents = 0;
    std::vector<TVNMobilePitchEvent> PitchEvents;
};
// One per drum key, laid out as stored in the files (20 bytes).
struct TVNMobileStepChannel {
    float Volume = 0; // factor
    float Pan = 0; // -1 .. +1
    uint32_t Value3 = 0, Value4 = 0; // kept as read
    uint8_t Key = 0;
    uint8_t Extra = 0; // kept as read
};

class TVNMobileTrack {
public:
    TVNMobileTrack(uint8_t TrackNumber, uint8_t TrackType) : FTrackNumber(TrackNumber), FTrackType(TrackType) {}

    int32_t FInstrumentID = 0;
    const uint8_t FTrackNumber;
    const uint8_t FTrackType; // 1 carries drum steps; 2 plays its own sound file, every note on key 60
    bool FMute = false;
    bool FSolo = false;
    TVNMobileRGBColor FColor;
    std::vector<TVNMobileTrackSendBus> FSendBusses;
    TVNMobileTrackEffectRouting FEffectRouting = TVNMobileTrackEffectRouting::routeToInserts;
    float FVolume = 0;
    float FPan = 0;
    float FAttackDuration = 0;
    float FAttackOffset = 0;
    float FReleaseDuration = 0;
    std::vector<TVNMobileTrackNote> FNotes;
    std::vector<TVNMobileStepChannel> FStepChannels;
    uint16_t FStepGridResolution = 0;
    bool FIsBeatTrack = false;
    std::u16string FSoundFilename;
    std::vector<uint8_t> FSynthData; // the track's instrument plugin state
};

struct TVNMobileFilterEvent {
    uint32_t Position = 0; // file ticks
    float frequency = 0;
    float resonance = 0;
};
class TVNMobileAutomationTrack {
public:
    int32_t FKind = 0;
    bool FMute = false;
    std::vector<TVNMobileFilterEvent> FEvents;
    int32_t FLinkedTrack = -1;
};

class TVNMobileFileReader {
public:
    // Loads the file whole and reads it; a missing or unreadable file leaves the reader empty
    // and invalid.
    bool LoadFromFile(const std::u16string& FileName);
    // Reads the rest of the stream.
    bool LoadFromStream(TStream& Stream);
    bool LoadFromBuffer(const uint8_t* Data, size_t Size);

    bool Valid() const { return FValid; }
    uint16_t LoadedVersion() const { return FLoadedVersion; }
    int32_t EffectCount() const { return int32_t(FEffects.size()); }
    const TVNMEffect* Effects(int32_t Index) const;
    int32_t TrackCount() const { return int32_t(FTracks.size()); }
    const TVNMobileTrack* Tracks(int32_t Index) const; // nothing outside the range
    int32_t AutomationTrackCount() const { return int32_t(FAutomationTracks.size()); }
    const TVNMobileAutomationTrack* AutomationTracks(int32_t Index) const;
    const TVNMKeyboard& Keyboard() const { return FKeyboard; }
    const TVNMMetronome& Metronome() const { return FMetronome; }
    const TVNMPitchbend& PitchBend() const { return FPitchbend; }
    float MasterGain() const { return FMastergain; }
    float KeyboardZoom1() const { return FKeyboardZoom1; }
    bool AccelButton() const { return FAccelButton; }
    float ResolutionFactor() const { return FResolutionFactor; } // file ticks to ticks at 48 PPQ
    uint16_t Tempo() const { return FTempo; }
    uint16_t SignatureNumerator() const { return FSignatureNumerator; }
    uint16_t SignatureDenominator() const { return FSignatureDenominator; }
    int32_t TicksPerBar() const { return FTicksPerBar; }
    uint32_t SongLength() const { return FSongLength; }
    float MarkerLeft() const { return FMarkerLeft; }
    float MarkerRight() const { return FMarkerRight; }
    bool Looping() const { return FLooping; }
    int32_t SelectedTrackIndex() const { return FSelectedTrackIndex; }

private:
    class TSequentialReader;
    bool ReadChunked(const TByteView& File);
    bool ReadHead(const TByteView& Head);
    void ReadEffectChunk(const TByteView& Chunk);
    void AddEffect(std::unique_ptr<TVNMEffect> Effect);
    void BuildTrack(const TByteView& Info, const TByteView& Notes, const TByteView& Steps, const TByteView& Synth);
    void ReadAutomationChunk(const TByteView& Chunk);
    bool ReadVersion17(const TByteView& File);
    bool ReadTrack17(TSequentialReader& R);
    bool ReadFixedEffects17(TSequentialReader& R);
    // Ticks per bar, song length and markers from the file's values.
    void SetSongTiming(uint8_t Numerator, uint32_t FileLength, uint32_t Left, uint32_t Right);
    void Clear();

    bool FValid = false;
    uint16_t FLoadedVersion = 0;
    std::vector<std::unique_ptr<TVNMEffect>> FEffects;
    TVNMKeyboard FKeyboard{};
    TVNMMetronome FMetronome{};
    float FMastergain = 0;
    float FKeyboardZoom1 = 0;
    TVNMPitchbend FPitchbend{};
    bool FAccelButton = false;
    std::vector<std::unique_ptr<TVNMobileTrack>> FTracks;
    std::vector<std::unique_ptr<TVNMobileAutomationTrack>> FAutomationTracks;
    float FResolutionFactor = 0;
    uint16_t FTempo = 0;
    uint16_t FSignatureNumerator = 0;
    uint16_t FSignatureDenominator = 0;
    int32_t FTicksPerBar = 0;
    uint32_t FSongLength = 0;
    float FMarkerLeft = 0;
    float FMarkerRight = 0;
    bool FLooping = false;
    int32_t FSelectedTrackIndex = 0;
};
