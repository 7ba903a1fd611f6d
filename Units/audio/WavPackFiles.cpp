/*
 * Loads and saves samples as WavPack files. Loading unpacks the frames block by block into the
 * sample, then passes the RIFF chunks stored beside them to the WAV parser. Saving goes the other
 * way, storing a WAV image without its frames as the wrapper around the packed audio. Both return
 * 0 for success and 5 when the library is missing; 3 means a file that cannot be read or a sample
 * that cannot be stored, and a failed write also gives 5.
 */
#include "Units/audio/WavPackFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/WAVWriter.h"
#include "Units/audio/WavPackDLL.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace {

constexpr uint32_t WavPackBlockFrames = 65536;

struct TFileCloser {
    void operator()(FILE* F) const { std::fclose(F); }
};
using TFile = std::unique_ptr<FILE, TFileCloser>;

// May leave the sample half filled when it fails or throws; LoadWavPackFile resets it then.
int32_t DecodeInto(TWAVSample& Sample, FILE* File) {
    TWavpackDecoder Decoder(File, nullptr, wvofWrapper | wvof2chMax, 0);
    const int32_t Channels = Decoder.GetReducedChannels();
    const int32_t Bytes = Decoder.GetBytesPerSample();
    const uint32_t Rate = Decoder.GetSampleRate();
    if (Channels < 1 || Channels > 2 || Rate == 0 || Bytes < 1 || Bytes > 4) return 3;
    // Values come justified to the top of their bytes, whatever their valid bits.
    const int32_t ContainerBits = Bytes * 8;
    const bool IsFloat = (Decoder.GetMode() & wvmfFloat) != 0;
    // Integers of 3 or 4 bytes become floats, which hold 24-bit values exactly.
    const TWAVFormat Format = IsFloat || Bytes > 2 ? WF_32F : WF_16I;
    Sample.SetFormat(TWAVNumChans(Channels), Format);
    Sample.SetSmpRate(Rate, IP_None);

    int64_t Wanted = Decoder.GetNumSamples();
    if (Wanted == 0xFFFFFFFF) Wanted = 0; // unknown length: grow as blocks come
    // A cap of 60 seconds at 44100 Hz gives 2646000 frames.
    if (MaxLoadSeconds != 0) Wanted = std::min<int64_t>(Wanted, Round(double(MaxLoadSeconds) * Rate));
    Wanted = std::min<int64_t>(Wanted, Sample.MaxLength());
    if (!Sample.AllocWAVP(int32_t(Wanted), false)) return 3;
    // Tested only after a whole block, so a capped load can run past the cap by less than one
    // block.
    const int64_t Limit = MaxLoadSeconds != 0 ? std::max<int64_t>(Wanted, 1) : Sample.MaxLength();

    // The library clears a block of all the file's channels before it fills the reduced ones;
    // files of more than 8 channels unpack in shorter blocks to keep that buffer small.
    const int32_t FileChannels = std::max(Channels, Decoder.GetNumChannels());
    // Up to 8 channels give 65536 frames; 16 channels give 32768, which keeps the buffer at 524288
    // values.
    const uint32_t Block = WavPackBlockFrames * 8 / uint32_t(std::max(FileChannels, 8));
    std::vector<int32_t> Buffer(size_t(Block) * FileChannels);
    int32_t Done = 0;
    for (;;) {
        uint32_t n = Decoder.UnpackSamples(Buffer.data(), Block);
        n = uint32_t(std::min<int64_t>(n, Sample.MaxLength() - Done));
        // Growing may move the frames, so the destination is looked up only afterwards.
        if (int64_t(Done) + n > Sample.Length && !Sample.Resize(Done + int32_t(n))) return 3;
        const int Values = int(n) * Channels;
        void* Dest = Sample.GetFrameAt(Done);
        // The last argument divides by a power of two. One-byte values use 8 - 16 = -8 and are
        // multiplied by 256, so 127 becomes 32512. Three-byte values use 23, so 4194304 becomes
        // 0.5.
        if (Format == WF_16I)
            ippsConvert_32s16s_Sfs(Buffer.data(), static_cast<Ipp16s*>(Dest), Values, ContainerBits - 16);
        else if (IsFloat)
            ippsCopy_8u(reinterpret_cast<const Ipp8u*>(Buffer.data()), static_cast<Ipp8u*>(Dest), Values * 4);
        else
            ippsConvert_32s32f_Sfs(Buffer.data(), static_cast<Ipp32f*>(Dest), Values, ContainerBits - 1);
        Done += int32_t(n);
        ReportThreadProgress(nullptr, Done, Sample.Length);
        if (n < Block || Done >= Limit) break;
    }
    // A file that ends early or fails its checksums is broken, not merely short. Channels left
    // out of a reduced file count as checksum errors, so only full files are judged by them.
    if (Done < Wanted || (FileChannels == Channels && Decoder.GetNumErrors() > 0)) return 3;

    const uint8_t* Wrapper = nullptr;
    // The seek leaves the audio behind, so this must wait until the frames are unpacked.
    uint32_t WrapperSize = Decoder.GetWrapperData(Wrapper, true);
    if (WrapperSize > 0 && Wrapper) {
        TParseWAV Parse;
        Parse.WAVSample = &Sample;
        Parse.NoAudioData = true;
        Parse.OnChunkFound = WAVChunkFound;
        Parse.ProcessBuffer(Wrapper, WrapperSize);
    }
    // Only after parsing, since Wrapper points into the memory freed here.
    Decoder.FreeWrapperData();
    return 0;
}

// The order of calls matters: configuration, Init, header, frames, flush, trailer, flush.
bool WriteWavPack(TWAVSample& Sample, FILE* File, int32_t Quality) {
    TWavpackEncoder Encoder(File, nullptr);
    const int32_t Bytes = Sample.FFormat == WF_16I ? 2 : 4;
    TWavpackConfig& C = Encoder.FConfig;
    C.bytes_per_sample = Bytes;
    C.bits_per_sample = Bytes * 8;
    // A non-zero value marks the frames as floats; 127 is the exponent of 1.0 in a 32-bit float.
    if (Sample.FFormat != WF_16I) C.float_norm_exp = 127;
    // WAVE speaker masks: 4 is front centre, 3 is front left plus front right.
    C.channel_mask = Sample.FNumChans == 1 ? 4 : 3;
    C.num_channels = Sample.FNumChans;
    C.sample_rate = Round(Sample.FSmpRate);
    // Zero packs without loss. A negative Quality is hybrid with its size in bits per sample, so
    // -4 means 4 bits; a positive one is hybrid in kilobits per second.
    C.bitrate = float(std::abs(Quality));
    C.flags = wvcfVeryHighFlag;
    if (Quality < 0) C.flags |= wvcfHybridFlag;
    if (Quality > 0) C.flags |= wvcfHybridFlag | wvcfBitrateKbps;
    if (!Encoder.Init(uint32_t(Sample.Length))) return false;

    // The sample's own WAV image is the wrapper: its header before the frames, its chunks after.
    TMemoryStream Image;
    WriteWAVToStream(Sample, Image, 0, Sample.Length - 1, WW_DataSpace);
    const auto* ImageBytes = static_cast<const uint8_t*>(Image.Memory());
    // The image starts at position 0 of an empty stream, so the data position is also the header's
    // length. Read it before another image is written, as it is a shared variable.
    const uint32_t HeaderSize = uint32_t(WAVDataPosition), ImageSize = uint32_t(Image.GetSize());
    if (!Encoder.SetWrapperData(ImageBytes, HeaderSize)) return false;

    std::vector<int32_t> Buffer(size_t(WavPackBlockFrames) * Sample.FNumChans);
    TWAVLockData Lock;
    Lock.Init();
    bool Ok = true;
    for (int32_t Position = 0; Ok && Position < Sample.Length; Position += int32_t(WavPackBlockFrames)) {
        // 100000 frames go as 65536 and then 34464. The end passed to the lock is inclusive.
        const int32_t n = std::min<int32_t>(WavPackBlockFrames, Sample.Length - Position);
        const void* Source = Lock.LockDataFromTo(Sample, Position, Position + n - 1);
        const int Values = n * Sample.FNumChans;
        if (!Source) Ok = false;
        else if (Sample.FFormat == WF_16I)
            ippsConvert_16s32s(static_cast<const Ipp16s*>(Source), Buffer.data(), Values);
        else
            ippsCopy_8u(static_cast<const Ipp8u*>(Source), reinterpret_cast<Ipp8u*>(Buffer.data()), Values * 4);
        Ok = Ok && Encoder.PackSamples(Buffer.data(), uint32_t(n));
        ReportThreadProgress(nullptr, Position + n, Sample.Length);
    }
    Lock.DeInit();
    // Pushes out the last partial block, so the trailer lands after all the frames. The trailer
    // then needs a flush of its own.
    Ok = Ok && Encoder.FlushSamples();
    if (Ok && ImageSize > HeaderSize)
        Ok = Encoder.SetWrapperData(ImageBytes + HeaderSize, ImageSize - HeaderSize) && Encoder.FlushSamples();
    return Ok && !Encoder.WriteFailed();
}

} // namespace

int32_t LoadWavPackFile(TWAVSample& Sample, const std::u16string& FileName) {
    Sample.Default(false);
    if (!LoadWavpackLibrary()) return 5;
    TFile File(std::fopen(Utf16ToUtf8(FileName).c_str(), "rb"));
    if (!File) return 3;
    int32_t Result;
    // The decoder lives inside DecodeInto, so its context is closed before the file it reads from.
    try {
        Result = DecodeInto(Sample, File.get());
    } catch (const std::exception&) {
        Result = 3;
    }
    if (Result != 0) {
        Sample.Default(false);
        return Result;
    }
    Sample.SampleFileName = FileName;
    return 0;
}

int32_t SaveSampleAsWavPack(TWAVSample& Sample, const std::u16string& FileName, int32_t Quality) {
    // The library keeps no 64-bit float frames.
    if (Sample.FFormat == WF_64F || Sample.FNumChans < 1 || Sample.FNumChans > 2) return 3;
    if (!LoadWavpackLibrary()) return 5;
    const bool Ok = SaveFileThroughTemp(Utf16ToUtf8(FileName), [&](int Fd) {
        // A stream of its own on the same file: the helper still closes and syncs Fd.
        const int Copy = dup(Fd);
        TFile File(Copy < 0 ? nullptr : fdopen(Copy, "wb"));
        if (!File) {
            // When fdopen fails nothing owns the copy, so it is closed by hand.
            if (Copy >= 0) close(Copy);
            return false;
        }
        bool Written;
        try {
            Written = WriteWavPack(Sample, File.get(), Quality);
        } catch (const std::exception&) {
            Written = false;
        }
        // Closing comes first so that it happens even after a failed write. It also writes out
        // buffered bytes, so its failure means an incomplete file. The release keeps TFile from
        // closing the stream twice.
        return std::fclose(File.release()) == 0 && Written;
    });
    return Ok ? 0 : 5;
}
