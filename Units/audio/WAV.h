#pragma once
// The engine's audio sample: one or two interleaved channels of 16-bit or float frames, held in
// memory or read in place from a mapped WAV file, with its rate, loop, regions, tempo, sampler
// data and display peak cache. Defined in WAV.cpp unless a group names its own file; the
// types it is built from are in WAVTypes.h.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Units/audio/WAVLockData.h"
#include "Units/audio/WAVTypes.h"

class TStream;
class TFileMapping;
class TWAVStreaming;
class TAudioRenderer;
struct TVolTable;

using TCopyFromFlags = uint32_t;
enum : TCopyFromFlags {
    CF_CopyFileNames = 1u << 0, CF_CopyStrings = 1u << 1, CF_CopySampleRate = 1u << 2,
    CF_CopyLoop = 1u << 3, CF_CopyRegions = 1u << 4, CF_CopyTempo = 1u << 5,
    CF_CopySampler = 1u << 6, CF_CopyLoaderFlags = 1u << 7, CF_CopyMisc = 1u << 8,
    CF_CopyAudio = 1u << 9, CF_SwapAudio = 1u << 10, CF_CopyChanSettings = 1u << 11,
};

struct TWAVMipMap {
    std::vector<int16_t> Min, Max; // one per block
    int32_t BlockSize = 0;
    TWAVChanSel ChanSel = -1;
    int32_t Length = 0;       // blocks
    int32_t SourceLength = 0; // the sample length the blocks were built for
};
using TWAVMipMaps = std::vector<TWAVMipMap>;

// Which channel counts and formats the loaders produce (a bit per count, a bit per format).
extern uint32_t AcceptedNumChans;
extern uint32_t AcceptedFormats;

// Converts Count frames between channel counts and formats (16-bit and float). Dest is
// allocated (malloc) when null. The source is only read. False when an allocation fails.
bool ConvertFrames(const void* Source, void*& Dest, int32_t Count, int32_t SourceChans,
                   int32_t DestChans, TWAVFormat SourceFormat, TWAVFormat DestFormat,
                   bool AvoidClipping);

class TWAVSample {
public:
    TWAVSample();
    TWAVSample(TWAVNumChans NewNumChans, TWAVFormat NewFormat, int32_t SetLength, bool Empty);
    TWAVSample(const TWAVSample& WAVSample, bool CopyAudio);
    virtual ~TWAVSample();
    TWAVSample(const TWAVSample&) = delete;
    TWAVSample& operator=(const TWAVSample&) = delete;

    // Data layout; FFrameShift is log2 of the bytes per frame.
    TWAVNumChans FNumChans = 2;
    TWAVFormat FFormat = WF_16I;
    int32_t FFrameShift = 2;
    double FSmpRate = 44100;
    double FOrigSmpRate = 44100;
    uint8_t* WAVP = nullptr; // null when empty or disk-kept
    int32_t Length = 0;
    int32_t SolidLength = 0;
    int32_t OrigLength = 0;
    std::u16string SampleFileName, OrigSampleFileName;
    TWAVCaps Capabilities = 0;
    bool Resample = false;
    // A disk-kept sample shares the mapping of its file; the frames start hMappingOfs bytes in.
    std::shared_ptr<TFileMapping> hMapping;
    uint64_t hMappingOfs = 0;
    TWAVLockData DisplayLockData;
    TWAVStreaming* WAVStreaming = nullptr;
    bool KeepOnDisk = false;
    bool LoadRegions = true;
    bool LoadACIDMarkers = false;
    std::u16string Title, Comments;
    TWAVRegions Regions;
    TWAVRegion LoopRegion;
    TWAVLoopType LoopType = LT_Normal;
    bool Looped = true;
    bool LockRegions = true;
    bool EditMask[2] = {true, true};
    double FineTune = 0;
    int32_t MiddleNote = 60;
    int32_t LowNote = 0, HighNote = 127;
    int32_t LowVel = 0, HighVel = 127;
    double Tempo = 0; // beats per minute; 0 unknown; negative: a pending beat count
    bool IsTempoGuessed = false;
    bool IsTempoSynced = false;
    TWAVMipMaps MipMaps;
    float ScaleMul = 1.0f;

    // The wave format of the data, in one record shared by every sample (one caller at a time).
    virtual TWaveFormatExtensible* GetWaveFormatEx();
    // Writes the raw frames x1..x2 (clipped); through a lock for disk-kept samples.
    virtual void WriteWAVPFromTo(TStream& Stream, int32_t x1, int32_t x2);
    virtual void Upload();

    void Default(bool DefLoaderFlags);
    void SetFormat(TWAVNumChans NewNumChans, TWAVFormat NewFormat);
    void CopyFrom(TWAVSample& WAVSample, TCopyFromFlags Flags);
    bool IsEmpty() const { return Length <= 0; }
    int64_t GetSize() const { return int64_t(Length) << FFrameShift; }
    int32_t GetBytesPerSample() const { return WAVBytesPerSample(FFormat); }
    int32_t GetBytesPerFrame() const { return 1 << FFrameShift; }
    bool IsInRAM() const { return !hMapping; }
    double GetNyquist() const { return FSmpRate * 0.5; }
    int32_t MaxLength() const { return int32_t(MaxWAVDataSize >> FFrameShift); }

    // Data blocks.
    bool AllocWAVP(int32_t SetLength, bool Empty);
    bool Resize(int32_t SetLength);
    void SetWAVP(uint8_t* NewWAVP, int32_t SetLength); // the block must come from malloc
    void FreeWAVP(bool ResetLength);
    void NilWAVP();
    void PrepareToModify() { MoveToRAM(); }
    void SilenceFromTo(int32_t x1, int32_t x2);

    // Format.
    void ConvertToFormat(TWAVNumChans NewNumChans, TWAVFormat NewFormat, bool Highest,
                         bool AvoidClipping);
    void ConvertToAcceptedFormat(bool AvoidClipping);
    bool ConvertToFormatFromTo(void*& DestBuffer, int32_t x1, int32_t x2, TWAVNumChans NewNumChans,
                               TWAVFormat NewFormat);
    bool ConvertToFormatFromTo(TWAVLockData& LockData, void*& DestBuffer, int32_t x1, int32_t x2,
                               TWAVNumChans NewNumChans, TWAVFormat NewFormat);

    // Element access (no range checks).
    // The frames as values of the sample's format: 16-bit or 32-bit float.
    int16_t* Frames16I() { return reinterpret_cast<int16_t*>(WAVP); }
    const int16_t* Frames16I() const { return reinterpret_cast<const int16_t*>(WAVP); }
    float* Frames32F() { return reinterpret_cast<float*>(WAVP); }
    const float* Frames32F() const { return reinterpret_cast<const float*>(WAVP); }
    // Address of a frame (the typed views PWAV16IM, PWAV32FM read it).
    void* GetFrameAt(int32_t Position) const {
        return WAVP + (size_t(uint32_t(Position)) << FFrameShift);
    }
    void* GetFrameAt(TWAVLockData& LockData, int32_t Position);
    float GetSampleAt(int32_t Position, TWAVChanNum Channel) const;
    float GetSampleAt(TWAVLockData& LockData, int32_t Position, TWAVChanNum Channel);
    void SetSampleAt(int32_t Position, TWAVChanNum Channel, float Value);
    void* GetDataFromTo(int32_t x1, int32_t x2, bool& Allocated) const;
    void InterlaceFromTo(void* const* SourceBuffers, int32_t x1, int32_t x2);
    void DeInterlaceFromTo(void* const* DestBuffers, int32_t x1, int32_t x2) const;

    // Levels.
    float GetPeakAt(int32_t Position) const;
    float GetPeakFromTo(int32_t x1, int32_t x2) const;
    float GetRMSFromTo(int32_t x1, int32_t x2) const;
    bool CheckIfMono() const;

    // Positions.
    void ClipX(int32_t& x) const;
    void ClipX1X2(int32_t& x1, int32_t& x2) const;
    bool CheckX(int32_t x) const { return x >= 0 && x <= Length - 1; }
    int32_t FindZeroCrossing(int32_t SamplePos, int32_t SampleStart, int32_t SampleEnd);
    int32_t FindZeroCrossing(int32_t SamplePos) { return FindZeroCrossing(SamplePos, -1, -1); }

    // Rate: with a method other than IP_None a rate change resamples the frames.
    void SetSmpRate(double Value, TIPMethod IPMethod);

    // Time and tempo.
    double MSToSamples(double t) const { return t * FSmpRate * 0.001; }
    double SamplesToMS(double t) const { return t * 1000 / FSmpRate; }
    double OrigMSToSamples(double t) const { return t * FOrigSmpRate * ScaleMul * 0.001; }
    double SamplesToOrigMS(double t) const { return t * 1000 / (FOrigSmpRate * ScaleMul); }
    double BeatsToSamples(double t, double DefTempo) const;
    double SamplesToBeats(double t, double DefTempo) const;
    void SamplesToBeatsTempo(double t, double& SetNumBeats, double& SetTempo) const;
    double GetNumBeats() const;
    void SetNumBeats(double Value);
    void FinalizeTempo();
    double GetPitchPeriod() const;

    // Texts.
    std::u16string GetTitle() const;
    // 0: title, rate, format, channels and duration; 1: the same without the title.
    std::u16string GetDescription(int32_t TextFormat) const;

    void ComputeSolidLength();

    // Regions and loop (WAVRegions.cpp; index -1 is the loop).
    TWAVRegion* GetRegion(int32_t Num);
    bool RegionExists(int32_t Num) const;
    bool IsSliced() const { return Regions.size() >= 4; }
    int32_t RegionCount() const { return int32_t(Regions.size()); }
    std::string GetRegionName(int32_t Num) const;
    int32_t GetRegionEnd(int32_t Num) const;
    int32_t GetRegionAt(int32_t x1, int32_t x2, TWAVRegionMask Mask, std::string& GetName) const;
    int32_t GetRegionBefore(int32_t x, TWAVRegionMask Mask) const;
    int32_t GetRegionsBaseKey() const;
    int32_t GetRegionKey(int32_t Num) const;
    bool RegionIsDuplicate(int32_t Num) const;
    int32_t AddRegion(const std::string& SetName, int32_t SetStart, int32_t SetEnd);
    void DeleteRegion(int32_t Num);
    void DeleteRegions(TWAVRegionMask Mask) { DeleteRegionsFromTo(0, Length - 1, Mask); }
    void DeleteRegionsFromTo(int32_t x1, int32_t x2, TWAVRegionMask Mask);
    void CheckRegions(bool AdaptCuePoints, bool RemoveDuplicates, TWAVRegionMask Mask);
    // Whether CheckRegions leaves the regions as they are: every one kept and in order.
    bool RegionsPassCheck(bool RemoveDuplicates) const;
    void SortRegions(int32_t& Num);
    void SortRegions() { int32_t Dummy = -1; SortRegions(Dummy); }
    void ScaleRegions(double Mul);
    void SetLoopPoints(int32_t SetStart, int32_t SetEnd);
    void ResetLoopRegion(); // no loop
    int32_t GetFirstDownbeatRegion() const;
    int32_t GetFirstDownbeatPosition() const;
    void SetFirstDownbeatPosition(int32_t Position);

    // Editing that moves audio (WAVEdit.cpp); positions are frames, spans include both ends.
    // Regions follow the audio unless LockRegions. A block that cannot grow (past the length
    // cap or out of memory) is refused: false, and the sample is unchanged.
    bool InsertBlock(int32_t Position, int32_t BlockLength, bool Silence);
    void DeleteFromTo(int32_t x1, int32_t x2, bool Copy);
    void TrimFromTo(int32_t x1, int32_t x2);
    bool InsertSilence(int32_t x1, int32_t x2) { return InsertBlock(x1, x2 - x1 + 1, true); }
    void DeleteSideSilenceFromTo(int32_t& x1, int32_t& x2, float Thres);
    // Mode 0 inserts, 1 replaces, 2 mixes. False when the sample could not grow.
    bool PasteBlockFromTo(TWAVSample& WAVSample, int32_t WAVSampleX1, int32_t& x1, int32_t& x2,
                          int32_t Mode, bool PasteRegions);
    bool PasteFromTo(TWAVSample& WAVSample, int32_t& x1, int32_t& x2, int32_t Mode) {
        x2 = -1;
        return PasteBlockFromTo(WAVSample, 0, x1, x2, Mode, true);
    }
    // Fades quiet stretches (every channel <= Thres) to silence; with SliceUp or SidesOnly
    // their silent parts are cut. Returns x2 less the frames cut.
    int32_t GateNoiseFromTo(int32_t x1, int32_t x2, float Thres, int32_t MinNoiseLength, bool SliceUp,
                            bool SidesOnly);

    // Editing of values in place (WAVSignalOps.cpp, LossyNormalizeFromTo in WAVLossyNormalize.cpp).
    void AmpFromTo(int32_t x1, int32_t x2, float Vol);
    void AmpFromTo(int32_t x1, int32_t x2, const float* AmpBuffer);
    // Any table but a plain gain makes the sample stereo.
    void BalanceFromTo(int32_t x1, int32_t x2, const TVolTable& VolTable);
    float NormalizeFromTo(int32_t x1, int32_t x2, float Vol, bool OnlyIfAbove, bool RMS);
    void CenterFromTo(int32_t x1, int32_t x2);
    // Lowers the span's peak by turning the phase of every frequency by the one angle that
    // gives the smallest peak. Returns that peak; with DoNorm the span is then normalised and
    // the result is the gain won.
    float LossyNormalizeFromTo(int32_t x1, int32_t x2, float Vol, bool DoNorm);
    void ReverseFromTo(int32_t x1, int32_t x2);
    void ReversePolarityFromTo(int32_t x1, int32_t x2);
    void SwapChannelsFromTo(int32_t x1, int32_t x2);
    void ChannelToMonoFromTo(int32_t x1, int32_t x2, TWAVChanNum ChanNum);
    void FadeFromTo(int32_t x1, int32_t x2, float Vol1, float Vol2, int32_t SetType, float SetSmoothness) {
        CrossfadeFromTo(nullptr, 0, x1, x2, Vol1, Vol2, SetType, SetSmoothness);
    }
    void CrossfadeFromTo(TWAVSample* WAVSample, int32_t SourceX1, int32_t x1, int32_t x2, float Vol1,
                         float Vol2, int32_t SetType, float SetSmoothness);
    // SetType 0 declicks the span's start, 1 its end.
    void DeclickFromTo(int32_t x1, int32_t x2, int32_t SetType, double Strength);
    // Mode 0 uniform in -Vol..Vol, else Gaussian with deviation Vol; every channel gets the same
    // noise. Seed MaxInt re-seeds the shared generator from the clock and starts from it.
    void NoiseFromTo(int32_t x1, int32_t x2, int32_t Mode, float Vol, int32_t Seed);

    // The audio clipboard (WAVClipboard.cpp): a span of this sample, and loading what is there.
    void CopyFromTo(int32_t x1, int32_t x2);
    int32_t LoadFromClipboard();
    static bool IsInClipboard();

    // Disk keeping and display peaks (WAVMipMaps.cpp).
    void MoveToRAM();
    void FreeDiskMapping();
    void Invalidate(bool Appended);
    void FreeMipMap();
    TWAVMipMap& GetMipMap(int32_t SetBlockSize, TWAVChanSel SetChanSel);
    void GetDisplayPeak(int32_t Position, int32_t BlockLength, TWAVChanSel ChanSel, T16IDPeak& Peak);
    void GetDisplayPeak_MipMap(int32_t Position, int32_t BlockLength, TWAVChanSel ChanSel,
                               T16IDPeak& Peak, const TWAVMipMap* MipMap, bool MipMapOnly);

    // Read-ahead of a disk-kept sample by the streaming thread.
    void Streaming_Connect();
    void Streaming_Disconnect();

private:
    void ResetLengths() { Length = SolidLength = OrigLength = 0; }
    bool RegionInMask(int32_t Num, TWAVRegionMask Mask) const;
    // CheckRegions' removal of regions out of the sample and of duplicates, then its sort.
    void RemoveRegionsAndSort(bool RemoveDuplicates);
};
