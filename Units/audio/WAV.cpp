/*
 * Owns a sample's block of frames and converts, copies, measures and addresses what is in it. The
 * frames are either a malloc block in WAVP or a file mapping in hMapping; mapped frames are read
 * through a TWAVLockData, and Resize and ConvertToFormat call MoveToRAM first. SetFormat keeps
 * FFrameShift in step with the channels and the format, and sizes and addresses derive from that
 * shift, so it has to run before a block is allocated. Format changes go through ConvertFrames.
 * FreeWAVP releases a block, while NilWAVP only forgets one that another sample has taken over.
 */
#include "Units/audio/WAV.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/SoundProcs.h"
#include "Units/audio/WAVFrameOps.h"
#include "Units/audio/WAVResample.h"
#include "Units/audio/WAV_Streaming.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"

// Bit n stands for n channels, so 6 (binary 110) accepts mono and stereo.
uint32_t AcceptedNumChans = 6;
// Bit n stands for format value n, so 3 accepts WF_16I and WF_32F.
uint32_t AcceptedFormats = 3;

const TGUID KSDATAFORMAT_SUBTYPE_PCM = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const TGUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

const char* WAVFormatName(TWAVFormat Format) {
    switch (Format) {
    case WF_16I: return "16Bit int";
    case WF_32F: return "32Bit float";
    default: return "64Bit float";
    }
}

const char* WAVNumChansName(TWAVNumChans NumChans) { return NumChans == 1 ? "mono" : "stereo"; }

// Relies on the order of the format values, each twice as wide as the one before: 2, 4, then 8
// bytes.
int32_t WAVBytesPerSample(TWAVFormat Format) { return 2 << Format; }

void InitWAVRegion(TWAVRegion& Region) { Region = TWAVRegion(); }

// Returns a reference, so a region without a note needs the static empty string to refer to.
const std::string& TWAVRegion::Info() const {
    static const std::string None;
    return Note.Get() ? Note.Get()->Info : None;
}

// An empty text on a region without a note creates none; once a note exists, the text is stored
// even when empty.
void TWAVRegion::SetInfo(std::string Text) {
    if (Note.Get() || !Text.empty())
        Note.Make().Info = std::move(Text);
}

double TWAVRegion::Time() const { return Note.Get() ? Note.Get()->Time : -1.0; }

// -1 is what Time reports without a note, so setting it on such a region would store nothing new.
void TWAVRegion::SetTime(double Beats) {
    if (Note.Get() || Beats != -1.0)
        Note.Make().Time = Beats;
}

namespace {

// At least one byte is requested, because malloc(0) may return null and callers take null as a
// failure.
void* AllocFrames(int64_t Count, int32_t Chans, TWAVFormat Format) {
    const size_t Bytes = size_t(Count) * size_t(Chans) * size_t(WAVBytesPerSample(Format));
    return std::malloc(Bytes ? Bytes : 1);
}

} // namespace

// Works in up to three steps: 16-bit to float, then the channel change, then float to 16-bit. Temp
// holds whichever working block is not Dest and is freed at the end.
bool ConvertFrames(const void* Source, void*& Dest, int32_t Count, int32_t SourceChans,
                   int32_t DestChans, TWAVFormat SourceFormat, TWAVFormat DestFormat,
                   bool AvoidClipping) {
    if (Count < 1)
        return true;
    if (!Dest && !(Dest = AllocFrames(Count, DestChans, DestFormat)))
        return false;
    const int64_t SourceValues = int64_t(Count) * SourceChans;
    // Nothing to convert, so the bytes are copied as they are. AvoidClipping has no effect here,
    // nor when the destination is float.
    if (SourceFormat == DestFormat && SourceChans == DestChans) {
        std::memcpy(Dest, Source, size_t(SourceValues) * WAVBytesPerSample(SourceFormat));
        return true;
    }
    // Float working values: straight in the destination when it is float, else a temporary.
    float* Temp = nullptr;
    // Only meaningful for a float source; a 16-bit source replaces it with the converted values
    // below.
    const float* Values = static_cast<const float*>(Source);
    if (SourceFormat == WF_16I) {
        // Dest can take the floats directly only if this is the last step. Otherwise it may be too
        // small: 16-bit mono has 2 bytes per frame, float mono 4.
        float* Out = (DestFormat == WF_32F && SourceChans == DestChans)
                         ? static_cast<float*>(Dest)
                         : (Temp = static_cast<float*>(AllocFrames(Count, SourceChans, WF_32F)));
        if (!Out)
            return false;
        Int16ToFloat(static_cast<const int16_t*>(Source), Out, int32_t(SourceValues), 1.0f / 32768);
        Values = Out;
    }
    if (SourceChans != DestChans) {
        float* Out = DestFormat == WF_32F
                         ? static_cast<float*>(Dest)
                         : static_cast<float*>(AllocFrames(Count, DestChans, WF_32F));
        if (!Out) {
            std::free(Temp);
            return false;
        }
        if (DestChans == 1)
            StereoToMono(Values, Out, Count);
        else
            MonoToStereo(Values, Out, Count);
        // The old Temp may be what Values pointed to, so it is freed only after the channel change
        // has read it. When Out is Dest, Temp stays for the final free.
        if (Out != Dest) {
            std::free(Temp);
            Temp = Out;
        }
        Values = Out;
    }
    if (DestFormat == WF_16I) {
        const int64_t DestValues = int64_t(Count) * DestChans;
        // Temp is still null only for a float source whose channel count does not change.
        if (!Temp) { // never scale the source in place: it may be a read-only file view
            Temp = static_cast<float*>(AllocFrames(Count, DestChans, WF_32F));
            if (!Temp)
                return false;
            std::memcpy(Temp, Values, size_t(DestValues) * sizeof(float));
        }
        // One gain for all values keeps the balance between channels: a peak of 1.25 scales
        // everything by 0.8. Without the flag, only the values beyond full scale are cut.
        if (AvoidClipping) {
            float Peak = 0;
            GetBufferPeak(Temp, int32_t(DestValues), Peak);
            if (Peak > 1.0f)
                CopyGain_32FM(Temp, Temp, int32_t(DestValues), 1.0f / Peak);
        }
        ClipMono(Temp, int32_t(DestValues), 1.0f);
        // Scaling by 32767 keeps 1.0 within 16 bits. Input was divided by 32768, so a 16-bit value
        // of -32768 that passes through float comes out as -32767.
        FloatToInt16(Temp, static_cast<int16_t*>(Dest), int32_t(DestValues), 32767.0f);
    }
    std::free(Temp);
    return true;
}

TWAVSample::TWAVSample() {
    DisplayLockData.Init();
    Default(true);
}

TWAVSample::TWAVSample(TWAVNumChans NewNumChans, TWAVFormat NewFormat, int32_t SetLength, bool Empty) {
    Default(true);
    // The format must be set first, since AllocWAVP takes the byte size and the length cap from
    // FFrameShift.
    SetFormat(NewNumChans, NewFormat);
    AllocWAVP(SetLength, Empty);
}

TWAVSample::TWAVSample(const TWAVSample& WAVSample, bool CopyAudio) {
    Default(true);
    // CopyFrom takes a non-const sample because CF_SwapAudio empties its source; neither flag set
    // used here contains that bit.
    auto& Source = const_cast<TWAVSample&>(WAVSample);
    if (CopyAudio) {
        // Bits 0 to 9: everything up to and including CF_CopyAudio, but not CF_SwapAudio.
        CopyFrom(Source, (1u << 10) - 1);
    } else {
        // Bits 0 to 8 leave out the audio, and CopyFrom sets the format only along with audio, so
        // it is set here. The lengths stay 0.
        SetFormat(WAVSample.FNumChans, WAVSample.FFormat);
        CopyFrom(Source, (1u << 9) - 1);
    }
}

TWAVSample::~TWAVSample() { FreeWAVP(false); }

// The next call, on any sample, overwrites the record, so a caller that needs it longer must copy
// it.
TWaveFormatExtensible* TWAVSample::GetWaveFormatEx() {
    static TWaveFormatExtensible Shared;
    Shared = TWaveFormatExtensible();
    TWaveFormatEx& F = Shared.WaveFormatEx;
    F.wFormatTag = FFormat == WF_16I ? WAVE_FORMAT_PCM : WAVE_FORMAT_IEEE_FLOAT;
    F.nChannels = FNumChans;
    F.nSamplesPerSec = uint32_t(Round(FSmpRate));
    F.wBitsPerSample = uint16_t(GetBytesPerSample() * 8);
    // 16-bit stereo gives 4 bytes per frame, which at 44100 Hz makes 176400 bytes per second.
    F.nBlockAlign = uint16_t(FNumChans * GetBytesPerSample());
    F.nAvgBytesPerSec = F.nSamplesPerSec * F.nBlockAlign;
    F.cbSize = 0;
    return &Shared;
}

void TWAVSample::WriteWAVPFromTo(TStream& Stream, int32_t x1, int32_t x2) {
    if (IsEmpty())
        return;
    ClipX1X2(x1, x2);
    if (IsInRAM()) {
        Stream.WriteBuffer(GetFrameAt(x1), int64_t(x2 - x1 + 1) << FFrameShift);
        return;
    }
    TWAVLockData Lock;
    try {
        // Disk-kept frames are written in pieces of at most 65536 frames, so no lock has to cover
        // the whole span.
        for (int32_t x = x1; x <= x2; x += 65536) {
            const int32_t PieceEnd = std::min(x2, x + 65535);
            void* Data = Lock.LockDataFromTo(*this, x, PieceEnd);
            if (!Data)
                throw EWriteError(std::string("Cannot read the sample file"));
            Stream.WriteBuffer(Data, int64_t(PieceEnd - x + 1) << FFrameShift);
        }
    } catch (...) {
        // The lock is released on the error path too, before the exception goes on to the caller.
        Lock.DeInit();
        throw;
    }
    Lock.DeInit();
}

void TWAVSample::Upload() { CheckRegions(false, false, RM_All); }

// Releases the audio before the format is reset, as the old block was laid out in the old format.
// With DefLoaderFlags false, the three loader flags keep their values, so a reset before loading
// does not lose the caller's choices.
void TWAVSample::Default(bool DefLoaderFlags) {
    FreeWAVP(true);
    SetFormat(2, WF_16I);
    ResetLoopRegion();
    LoopType = LT_Normal;
    Looped = true;
    Regions.clear();
    LockRegions = true;
    EditMask[0] = EditMask[1] = true;
    FineTune = 0;
    MiddleNote = 60;
    LowNote = 0;
    HighNote = 127;
    LowVel = 0;
    HighVel = 127;
    SampleFileName.clear();
    OrigSampleFileName.clear();
    Capabilities = 0;
    Resample = false;
    if (DefLoaderFlags) {
        KeepOnDisk = false;
        LoadRegions = true;
        LoadACIDMarkers = false;
    }
    // IP_None stores the rate without resampling.
    SetSmpRate(44100, IP_None);
    Title.clear();
    Comments.clear();
    Tempo = 0;
    IsTempoGuessed = false;
    IsTempoSynced = false;
    ScaleMul = 1.0f;
    Invalidate(false);
}

// Changes only the description of the data, not the frames: a block already present would be read
// in the new layout. 16-bit stereo has a shift of 2, float stereo 3.
void TWAVSample::SetFormat(TWAVNumChans NewNumChans, TWAVFormat NewFormat) {
    FNumChans = NewNumChans;
    FFormat = NewFormat;
    FFrameShift = FrameShiftOf(NewNumChans, NewFormat);
}

void TWAVSample::CopyFrom(TWAVSample& WAVSample, TCopyFromFlags Flags) {
    // Copying onto itself would free the very audio it is about to read.
    if (&WAVSample == this)
        return;
    // The lengths and format are taken before the audio, because GetSize below needs them and
    // NilWAVP zeroes them in a swapped source.
    if (Flags & (CF_CopyAudio | CF_SwapAudio)) {
        FreeWAVP(true);
        Length = WAVSample.Length;
        SolidLength = WAVSample.SolidLength;
        OrigLength = WAVSample.OrigLength;
        SetFormat(WAVSample.FNumChans, WAVSample.FFormat);
    }
    if (Flags & CF_CopyAudio) {
        if (WAVSample.IsInRAM()) {
            WAVP = static_cast<uint8_t*>(std::malloc(size_t(GetSize() ? GetSize() : 1)));
            if (WAVP)
                ippsCopy_8u(WAVSample.WAVP, WAVP, int(GetSize()));
            else
                FreeWAVP(true);
        } else {
            // A disk-kept source is not duplicated: both samples hold the same mapping, and this
            // one gets a streaming object of its own.
            WAVP = WAVSample.WAVP;
            hMapping = WAVSample.hMapping;
            hMappingOfs = WAVSample.hMappingOfs;
            Streaming_Connect();
        }
    } else if (Flags & CF_SwapAudio) {
        // The audio moves one way and the source ends up empty. Its streaming object must be
        // deleted first, since NilWAVP clears that pointer without deleting it. If CF_CopyAudio is
        // set as well, the copy is made instead.
        WAVSample.Streaming_Disconnect();
        WAVP = WAVSample.WAVP;
        hMapping = std::move(WAVSample.hMapping);
        hMappingOfs = WAVSample.hMappingOfs;
        WAVSample.NilWAVP();
        Streaming_Connect();
    }
    if (Flags & CF_CopyFileNames) {
        SampleFileName = WAVSample.SampleFileName;
        OrigSampleFileName = WAVSample.OrigSampleFileName;
    }
    if (Flags & CF_CopyStrings) {
        Title = WAVSample.Title;
        Comments = WAVSample.Comments;
    }
    if (Flags & CF_CopySampleRate) {
        // Assigned directly, because SetSmpRate would make both rates equal and lose a differing
        // original rate.
        FSmpRate = WAVSample.FSmpRate;
        FOrigSmpRate = WAVSample.FOrigSmpRate;
    }
    if (Flags & CF_CopyLoop) {
        LoopRegion = WAVSample.LoopRegion;
        LoopType = WAVSample.LoopType;
        Looped = WAVSample.Looped;
        LockRegions = WAVSample.LockRegions;
    }
    if (Flags & CF_CopyRegions) {
        Regions = WAVSample.Regions;
        LockRegions = WAVSample.LockRegions;
    }
    if (Flags & CF_CopyTempo) {
        Tempo = WAVSample.Tempo;
        IsTempoGuessed = WAVSample.IsTempoGuessed;
        IsTempoSynced = WAVSample.IsTempoSynced;
    }
    if (Flags & CF_CopySampler) {
        FineTune = WAVSample.FineTune;
        MiddleNote = WAVSample.MiddleNote;
        LowNote = WAVSample.LowNote;
        HighNote = WAVSample.HighNote;
        LowVel = WAVSample.LowVel;
        HighVel = WAVSample.HighVel;
    }
    if (Flags & CF_CopyMisc) {
        Capabilities = WAVSample.Capabilities;
        Resample = WAVSample.Resample;
        ScaleMul = WAVSample.ScaleMul;
    }
    if (Flags & CF_CopyLoaderFlags) {
        KeepOnDisk = WAVSample.KeepOnDisk;
        LoadRegions = WAVSample.LoadRegions;
        LoadACIDMarkers = WAVSample.LoadACIDMarkers;
    }
    // A subset of what CF_CopyLoop and CF_CopyMisc copy, without the loop points, region lock,
    // capabilities and scale.
    if (Flags & CF_CopyChanSettings) {
        Resample = WAVSample.Resample;
        LoopType = WAVSample.LoopType;
        Looped = WAVSample.Looped;
    }
    Invalidate(false);
}

// True does not promise the length asked for: it is clamped to 0..MaxLength, so Length has to be
// read back. Unless Empty is set, the frames hold undefined values.
bool TWAVSample::AllocWAVP(int32_t SetLength, bool Empty) {
    FreeWAVP(false);
    Length = std::clamp(SetLength, 0, MaxLength());
    WAVP = static_cast<uint8_t*>(std::malloc(size_t(GetSize() ? GetSize() : 1)));
    if (!WAVP) {
        // Resets the lengths too, so the sample is plainly empty after a failure.
        FreeWAVP(true);
        return false;
    }
    if (Empty)
        SilenceFromTo(0, Length - 1);
    return true;
}

// Any added frames are uninitialised and must be filled by the caller. The length is clamped as in
// AllocWAVP.
bool TWAVSample::Resize(int32_t SetLength) {
    // realloc needs a block from malloc, which a mapped sample does not have.
    MoveToRAM();
    SetLength = std::clamp(SetLength, 0, MaxLength());
    const size_t Bytes = size_t(SetLength) << FFrameShift;
    auto* NewWAVP = static_cast<uint8_t*>(std::realloc(WAVP, Bytes ? Bytes : 1));
    // A failed realloc leaves the old block valid, so the sample keeps its audio and length.
    if (!NewWAVP)
        return false;
    WAVP = NewWAVP;
    Length = SetLength;
    return true;
}

// Takes over the block, which FreeWAVP will later free. It must already be in the current format,
// and SetLength is not checked against the cap.
void TWAVSample::SetWAVP(uint8_t* NewWAVP, int32_t SetLength) {
    FreeWAVP(false);
    WAVP = NewWAVP;
    Length = SetLength;
}

// With ResetLength false the old Length remains while WAVP is null, so the caller must install a
// new block or length before anything reads frames.
void TWAVSample::FreeWAVP(bool ResetLength) {
    FreeDiskMapping();
    std::free(WAVP);
    WAVP = nullptr;
    if (ResetLength)
        ResetLengths();
    Invalidate(false);
}

// Frees nothing: it is for a sample whose block now belongs to another one.
void TWAVSample::NilWAVP() {
    WAVStreaming = nullptr;
    hMapping.reset();
    WAVP = nullptr;
    ResetLengths();
}

void TWAVSample::SilenceFromTo(int32_t x1, int32_t x2) {
    // Zero bytes mean silence in 16-bit and in float alike. An empty span such as 0..-1, which
    // AllocWAVP passes for length 0, is skipped.
    if (x2 >= x1)
        std::memset(GetFrameAt(x1), 0, size_t(int64_t(x2 - x1 + 1) << FFrameShift));
}

void TWAVSample::ConvertToFormat(TWAVNumChans NewNumChans, TWAVFormat NewFormat, bool Highest,
                                 bool AvoidClipping) {
    // Highest only ever widens: asking for 16-bit stereo on a float mono sample gives float
    // stereo.
    if (Highest) {
        NewFormat = std::max(NewFormat, FFormat);
        NewNumChans = std::max(NewNumChans, FNumChans);
    }
    if (NewFormat == FFormat && NewNumChans == FNumChans)
        return;
    MoveToRAM();
    // A wider format may not hold every frame under the block cap.
    const int32_t NewLength =
        std::min(Length, int32_t(MaxWAVDataSize >> FrameShiftOf(NewNumChans, NewFormat)));
    void* NewBlock = nullptr;
    if (NewLength > 0 && !ConvertFrames(WAVP, NewBlock, NewLength, FNumChans, NewNumChans, FFormat,
                                        NewFormat, AvoidClipping)) {
        // After a failed conversion the sample is empty but already has the new format.
        FreeWAVP(true);
        SetFormat(NewNumChans, NewFormat);
        return;
    }
    // The old block was the source of the conversion, so it can go only now, and the format
    // changes only once no old frames are left.
    FreeWAVP(false);
    SetFormat(NewNumChans, NewFormat);
    WAVP = static_cast<uint8_t*>(NewBlock);
    Length = NewLength;
    Invalidate(false);
}

void TWAVSample::ConvertToAcceptedFormat(bool AvoidClipping) {
    TWAVNumChans NewNumChans = FNumChans;
    // A count that is not accepted becomes stereo if stereo is accepted, otherwise mono.
    if (!(AcceptedNumChans & (1u << NewNumChans)))
        NewNumChans = (AcceptedNumChans & 4) ? 2 : 1;
    TWAVFormat NewFormat = FFormat;
    if (!(AcceptedFormats & (1u << NewFormat)))
        NewFormat = (AcceptedFormats & (1u << WF_32F)) ? WF_32F : WF_16I;
    ConvertToFormat(NewNumChans, NewFormat, false, AvoidClipping);
}

// An empty sample succeeds without touching DestBuffer, so a null buffer stays null. x1 and x2 are
// clipped on copies, so the caller must allow for fewer frames than asked. It reads WAVP directly
// and needs the sample in memory.
bool TWAVSample::ConvertToFormatFromTo(void*& DestBuffer, int32_t x1, int32_t x2,
                                       TWAVNumChans NewNumChans, TWAVFormat NewFormat) {
    if (IsEmpty())
        return true;
    ClipX1X2(x1, x2);
    return ConvertFrames(GetFrameAt(x1), DestBuffer, x2 - x1 + 1, FNumChans, NewNumChans, FFormat,
                         NewFormat, false);
}

// The variant that also serves disk-kept samples; it fails as well when the lock yields no data.
bool TWAVSample::ConvertToFormatFromTo(TWAVLockData& LockData, void*& DestBuffer, int32_t x1,
                                       int32_t x2, TWAVNumChans NewNumChans, TWAVFormat NewFormat) {
    if (IsEmpty())
        return true;
    ClipX1X2(x1, x2);
    const void* Source = LockData.LockDataFromTo(*this, x1, x2);
    return Source && ConvertFrames(Source, DestBuffer, x2 - x1 + 1, FNumChans, NewNumChans, FFormat,
                                   NewFormat, false);
}

void* TWAVSample::GetFrameAt(TWAVLockData& LockData, int32_t Position) {
    return LockData.LockDataFromTo(*this, Position, Position);
}

float TWAVSample::GetSampleAt(int32_t Position, TWAVChanNum Channel) const {
    // Channels are interleaved: channel 1 of frame 10 in a stereo sample is value 21.
    const size_t Index = size_t(uint32_t(Position)) * FNumChans + Channel;
    if (FFormat == WF_16I)
        return Frames16I()[Index] * (1.0f / 32768);
    return Frames32F()[Index];
}

float TWAVSample::GetSampleAt(TWAVLockData& LockData, int32_t Position, TWAVChanNum Channel) {
    const void* Frame = LockData.LockDataFromTo(*this, Position, Position);
    // Unreadable data counts as silence, so a caller cannot tell it from a real 0.
    if (!Frame)
        return 0;
    // The pointer is already at the frame, so only the channel is indexed.
    if (FFormat == WF_16I)
        return static_cast<const int16_t*>(Frame)[Channel] * (1.0f / 32768);
    return static_cast<const float*>(Frame)[Channel];
}

void TWAVSample::SetSampleAt(int32_t Position, TWAVChanNum Channel, float Value) {
    const size_t Index = size_t(uint32_t(Position)) * FNumChans + Channel;
    if (FFormat == WF_16I)
        Frames16I()[Index] =
            int16_t(std::clamp<int64_t>(Round(double(Value) * 32768), -32768, 32767));
    else
        Frames32F()[Index] = Value;
}

// A span inside the sample is returned in place; otherwise the caller gets a zero-filled copy and
// must free it when Allocated is set. With Length 100, the span -2..3 gives 6 frames: two silent
// ones, then frames 0 to 3.
void* TWAVSample::GetDataFromTo(int32_t x1, int32_t x2, bool& Allocated) const {
    if (x1 >= 0 && x2 <= Length - 1 && x1 <= x2) {
        Allocated = false;
        return GetFrameAt(x1);
    }
    Allocated = true;
    const int64_t Count = std::max<int64_t>(int64_t(x2) - x1 + 1, 0);
    auto* Block = static_cast<uint8_t*>(std::calloc(size_t(Count ? Count : 1), size_t(1) << FFrameShift));
    if (!Block)
        return nullptr;
    const int64_t From = std::max<int64_t>(x1, 0), To = std::min<int64_t>(x2, Length - 1);
    if (From <= To)
        std::memcpy(Block + ((From - x1) << FFrameShift), WAVP + (From << FFrameShift),
                    size_t((To - From + 1) << FFrameShift));
    return Block;
}

void TWAVSample::InterlaceFromTo(void* const* SourceBuffers, int32_t x1, int32_t x2) {
    if (IsEmpty())
        return;
    // Only the positions are clipped, not the source pointers: with x1 = -5 the first source value
    // lands in frame 0, not the sixth.
    ClipX1X2(x1, x2);
    const int32_t Count = x2 - x1 + 1;
    if (FFormat == WF_16I)
        InterleaveInt16(reinterpret_cast<const int16_t* const*>(SourceBuffers), FNumChans,
                        reinterpret_cast<int16_t*>(GetFrameAt(x1)), Count);
    else
        InterleaveFloat(reinterpret_cast<const float* const*>(SourceBuffers), FNumChans,
                        reinterpret_cast<float*>(GetFrameAt(x1)), Count);
    Invalidate(false);
}

// Unlike InterlaceFromTo it does not clip, so the destinations get Count values each, zeros where
// the span leaves the sample. If the block cannot be allocated they stay untouched.
void TWAVSample::DeInterlaceFromTo(void* const* DestBuffers, int32_t x1, int32_t x2) const {
    const int32_t Count = x2 - x1 + 1;
    if (Count < 1)
        return;
    bool Allocated = false;
    void* Data = GetDataFromTo(x1, x2, Allocated);
    if (!Data)
        return;
    if (FFormat == WF_16I)
        DeinterleaveInt16(static_cast<const int16_t*>(Data), FNumChans,
                          reinterpret_cast<int16_t* const*>(DestBuffers), Count);
    else
        DeinterleaveFloat(static_cast<const float*>(Data), FNumChans,
                          reinterpret_cast<float* const*>(DestBuffers), Count);
    if (Allocated)
        std::free(Data);
}

float TWAVSample::GetPeakAt(int32_t Position) const {
    float Peak = 0;
    for (int c = 0; c < FNumChans; ++c)
        Peak = std::max(Peak, std::fabs(GetSampleAt(Position, c)));
    return Peak;
}

float TWAVSample::GetPeakFromTo(int32_t x1, int32_t x2) const {
    if (IsEmpty())
        return 0;
    ClipX1X2(x1, x2);
    const int64_t Values = int64_t(x2 - x1 + 1) * FNumChans;
    if (FFormat == WF_16I) {
        int16_t Min, Max;
        MinMaxInt16(reinterpret_cast<const int16_t*>(GetFrameAt(x1)), Values, Min, Max);
        // Widened to 32 bits first, because the magnitude of -32768 does not fit in 16; it gives
        // exactly 1.0.
        return std::max(std::abs(int32_t(Min)), std::abs(int32_t(Max))) * (1.0f / 32768);
    }
    float Min, Max;
    MinMaxFloat(reinterpret_cast<const float*>(GetFrameAt(x1)), Values, Min, Max);
    return std::max(std::fabs(Min), std::fabs(Max));
}

// One level over all channels together: a stereo span with 1.0 on the left and silence on the
// right gives the root of 0.5, about 0.707.
float TWAVSample::GetRMSFromTo(int32_t x1, int32_t x2) const {
    if (IsEmpty())
        return 0;
    ClipX1X2(x1, x2);
    double Sum = 0;
    for (int32_t x = x1; x <= x2; ++x)
        for (int c = 0; c < FNumChans; ++c) {
            const double v = GetSampleAt(x, c);
            Sum += v * v;
        }
    return float(std::sqrt(Sum / (double(x2 - x1 + 1) * FNumChans)));
}

// Compares exactly, so the smallest difference in one frame makes it stereo. An empty sample
// counts as mono.
bool TWAVSample::CheckIfMono() const {
    if (FNumChans == 1)
        return true;
    for (int32_t x = 0; x < Length; ++x)
        if (GetSampleAt(x, 0) != GetSampleAt(x, 1))
            return false;
    return true;
}

// The maximum is taken last, so an empty sample gives 0 rather than -1.
void TWAVSample::ClipX(int32_t& x) const { x = std::max(0, std::min(x, Length - 1)); }

// The result spans at least one frame: a reversed span shrinks to x1, and 150..120 in 100 frames
// becomes 99..99. Even an empty sample yields 0..0, which is why callers test IsEmpty first.
void TWAVSample::ClipX1X2(int32_t& x1, int32_t& x2) const {
    ClipX(x1);
    x2 = std::min(std::max(x1, x2), std::max(Length - 1, 0));
}

int32_t TWAVSample::FindZeroCrossing(int32_t SamplePos, int32_t SampleStart, int32_t SampleEnd) {
    if (IsEmpty())
        return SamplePos;
    ClipX(SamplePos);
    if (SampleStart < 0) {
        // Without a given range, the search covers 50 ms on each side, 2205 frames at 44100 Hz.
        const int32_t Half = int32_t(Round(FSmpRate * 0.05));
        SampleStart = SamplePos - Half;
        SampleEnd = SamplePos + Half;
    }
    ClipX(SampleStart);
    ClipX(SampleEnd);
    // The range is widened to include SamplePos, so the offsets passed to the search run from at
    // most 0 to at least 0. If the lock fails, the clipped position is returned.
    SampleStart = std::min(SampleStart, SamplePos);
    SampleEnd = std::max(SampleEnd, SamplePos);
    TWAVLockData Lock;
    int32_t Result = SamplePos;
    if (Lock.LockDataFromTo(*this, SampleStart, SampleEnd)) {
        const uint8_t* AtPos = Lock.WAVP + (size_t(SamplePos) << FFrameShift);
        Result = SamplePos + FindZeroCross(AtPos, FNumChans, FFormat == WF_32F,
                                           SampleStart - SamplePos, SampleEnd - SamplePos);
    }
    Lock.DeInit();
    return Result;
}

void TWAVSample::SetSmpRate(double Value, TIPMethod IPMethod) {
    // Runs before the new rate is stored, since the factor needs the old one: 44100 to 48000
    // stretches by about 1.088. With IP_None the same frames simply play at another speed.
    if (Value != FSmpRate && IPMethod != IP_None)
        ScaleAll(*this, Value / FSmpRate, IPMethod, nullptr);
    FSmpRate = Value;
    FOrigSmpRate = Value;
}

double TWAVSample::BeatsToSamples(double t, double DefTempo) const {
    // A tempo of 0 or a pending negative one falls back to DefTempo. At 120 and 44100 Hz one beat
    // is 22050 frames.
    return t * FSmpRate * 60 / (Tempo > 0 ? Tempo : DefTempo);
}

double TWAVSample::SamplesToBeats(double t, double DefTempo) const {
    return t * (Tempo > 0 ? Tempo : DefTempo) / (FSmpRate * 60);
}

// Solves for whichever value is missing: a nonzero SetTempo yields the beats, otherwise the beats
// yield the tempo. 4 beats in 88200 frames at 44100 Hz give 120.
void TWAVSample::SamplesToBeatsTempo(double t, double& SetNumBeats, double& SetTempo) const {
    if (SetTempo != 0)
        SetNumBeats = t * SetTempo / (FSmpRate * 60);
    else if (t > 0)
        SetTempo = FSmpRate * SetNumBeats * 60 / t;
    else
        SetTempo = 0;
}

double TWAVSample::GetNumBeats() const {
    double NumBeats = 0, SetTempo = Tempo;
    if (SetTempo == 0)
        return 0;
    SamplesToBeatsTempo(Length, NumBeats, SetTempo);
    return NumBeats;
}

void TWAVSample::SetNumBeats(double Value) {
    if (Length <= 0)
        Tempo = -Value;
    else
        Tempo = FSmpRate * Value * 60 / Length;
}

// To be called once the length is known: a parked -8 with 176400 frames at 44100 Hz becomes 120.
// If there are still no frames, SetNumBeats parks the count again and the next test clears it and
// the sync flag.
void TWAVSample::FinalizeTempo() {
    if (Tempo < 0)
        SetNumBeats(-Tempo);
    if (Tempo <= 0) {
        Tempo = 0;
        IsTempoSynced = false;
    }
}

double TWAVSample::GetPitchPeriod() const {
    // FineTune is in hundredths of a note. A resulting pitch of 440 Hz has a period of 2.27 ms,
    // about 100.2 frames at 44100 Hz.
    return MSToSamples(1000 / NoteToFreq(MiddleNote + FineTune / 100));
}

std::u16string TWAVSample::GetTitle() const {
    return Title.empty() ? ExtractFileNameNoExt(SampleFileName) : Title;
}

std::u16string TWAVSample::GetDescription(int32_t TextFormat) const {
    std::u16string Text;
    if (TextFormat == 0) {
        Text = GetTitle();
        if (!Text.empty())
            Text += u' ';
    }
    // Produces text such as "44100Hz, 16Bit int stereo, " followed by the duration.
    Text += Utf8ToUtf16(std::to_string(Round(FSmpRate)) + "Hz, " + WAVFormatName(FFormat) + " " +
                        WAVNumChansName(FNumChans) + ", ");
    return Text + SecondsToTimeStr(SamplesToMS(Length) / 1000);
}

// Finds the length without the exactly silent frames at the end. A disk-kept sample keeps its full
// length, which avoids reading the file.
void TWAVSample::ComputeSolidLength() {
    SolidLength = Length;
    if (!IsInRAM())
        return;
    // At least one frame is kept, and with a loop nothing before its end is cut: 1000 frames with
    // the last 200 silent give 800, but 900 if the loop ends at 900.
    int32_t Floor = 1;
    if (LoopRegion.SampleStart >= 0)
        Floor = std::max(LoopRegion.SampleEnd, 1);
    while (SolidLength > Floor && GetPeakAt(SolidLength - 1) == 0)
        --SolidLength;
}

// Does nothing for a sample in memory or one already connected, so repeated calls keep a single
// streaming object.
void TWAVSample::Streaming_Connect() {
    if (!IsInRAM() && !WAVStreaming)
        WAVStreaming = new TWAVStreaming(*this);
}

// Works without a connection too, and clearing the pointer lets Streaming_Connect create a new
// object later.
void TWAVSample::Streaming_Disconnect() {
    delete WAVStreaming;
    WAVStreaming = nullptr;
}
