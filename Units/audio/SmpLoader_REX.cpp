/*
 * Turns a loop opened by the REX library into one sample, in two passes over its slices. The first
 * pass asks for each slice's length and lays out a region per slice; the second renders each slice
 * into a reused buffer and copies it to its region's start. Between them the summed lengths size
 * the sample's memory. The regions carry the state from one pass to the other, so they are built
 * even when the sample is not to keep them.
 */
#include "Units/audio/SmpLoader_REX.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

#include "SDKs/rex/Rex.h"
#include "Units/audio/ReadSampleTempo.h"
#include "Units/audio/SoundProcs.h"
#include "Units/audio/WAV.h"
#include "platform/win/CodePage.h"

namespace {

bool ReadWholeFile(const std::u16string& FileName, std::vector<char>& Bytes) {
    std::ifstream F(Utf16ToUtf8(FileName), std::ios::binary);
    if (!F)
        return false;
    F.seekg(0, std::ios::end);
    // tellg gives -1 after a failed open or seek, which the size check turns into a failure.
    const std::streamoff Size = F.tellg();
    // The library takes the size as a 32-bit count.
    if (Size < 0 || Size > INT32_MAX)
        return false;
    Bytes.resize(size_t(Size));
    F.seekg(0);
    // A read that comes up short sets failbit, so a partly read file is refused.
    return bool(F.read(Bytes.data(), Size));
}

// A text that fills all 256 bytes has no terminating zero, hence the bounded length.
std::u16string Text(const char (&Field)[256]) { return AnsiToUnicode(std::string(Field, strnlen(Field, 256))); }

std::u16string CreatorComments(const TREXCreatorInfo& C) {
    return u"Created by: " + Text(C.Name) + u"\r\nCopyright: " + Text(C.Copyright) + u"\r\nURL: " + Text(C.URL) +
           u"\r\nEmail: " + Text(C.Email) + u"\r\n\r\n" + Text(C.FreeText);
}

// Renders every slice of an open loop into the sample; false when the loop cannot be built.
bool BuildFromSlices(TREXHandle Handle, const TREXInfo& Info, TWAVSample& Sample) {
    int64_t Running = 0;
    int32_t Longest = 0;
    // Lengths of 1000, none (the query failed) and 500 give starts 0, 1000, 1000 and a total of
    // 1500.
    for (int32_t i = 0; i < Info.SliceCount; ++i) {
        TWAVRegion R;
        InitWAVRegion(R);
        R.SampleStart = int32_t(std::min<int64_t>(Running, MaxInt));
        R.SetInfo("REX slice #" + std::to_string(i + 1));
        R.ID = 0;
        TREXSliceInfo Slice;
        if (CallREXGetSliceInfo(Handle, i, Slice) == REX_OK && Slice.SampleLength > 0) {
            // ID keeps the slice's length for the second pass; 0 makes that pass skip the slice.
            R.ID = Slice.SampleLength;
            Running += Slice.SampleLength;
            R.SetTime(double(Slice.PPQPos) / REXTicksPerBeat);
            Longest = std::max(Longest, Slice.SampleLength);
        }
        // Added even for a slice without information, so that region i stays slice i.
        Sample.Regions.push_back(std::move(R));
    }
    const bool Stereo = Info.Channels >= 2;
    Sample.SetFormat(Stereo ? 2 : 1, WF_32F);
    if (Running > Sample.MaxLength() || !Sample.AllocWAVP(int32_t(Running), true))
        return false;
    TSplitStereoBuffer Buffer;
    try {
        // Sized for the longest slice, as each render overwrites the one before.
        AllocSplitBuffer(Buffer, Longest);
    } catch (const std::bad_alloc&) {
        return false;
    }
    float* Buffers[2] = {Buffer.Left, Stereo ? Buffer.Right : nullptr};
    for (int32_t i = 0; i < Info.SliceCount; ++i) {
        const TWAVRegion& R = Sample.Regions[size_t(i)];
        if (R.ID <= 0 || CallREXRenderSlice(Handle, i, R.ID, Buffers) != REX_OK)
            continue;
        auto* Dest = static_cast<float*>(Sample.GetFrameAt(R.SampleStart));
        if (Stereo)
            JoinStereo(Dest, Buffer, R.ID);
        else
            std::memcpy(Dest, Buffer.Left, size_t(R.ID) * sizeof(float));
    }
    FreeSplitBuffer(Buffer);
    return true;
}

int32_t LoadOpenLoop(TREXHandle Handle, const std::u16string& FileName, TWAVSample& Sample) {
    TREXInfo Info;
    if (CallREXGetInfo(Handle, Info) != REX_OK)
        return REX_LoadError;
    // A loop without a rate cannot be played at any speed.
    if (Info.SampleRate <= 0 || Info.SliceCount < 0)
        return REX_LoadError;
    TREXCreatorInfo Creator;
    if (CallREXGetCreatorInfo(Handle, Creator) == REX_OK)
        Sample.Comments = CreatorComments(Creator);
    if (!BuildFromSlices(Handle, Info, Sample))
        return REX_LoadError;
    Sample.SetSmpRate(Info.SampleRate, IP_None);
    Sample.SetNumBeats(double(Info.PPQLength) / REXTicksPerBeat);
    Sample.IsTempoSynced = ReadSampleTempo;
    Sample.Capabilities |= WC_Regions;
    // Only now can the regions go: the rendering above read its starts and lengths from them.
    if (!Sample.LoadRegions)
        Sample.Regions.clear();
    Sample.ConvertToAcceptedFormat(false);
    Sample.SampleFileName = FileName;
    return 0;
}

} // namespace

int32_t LoadREXFile(const std::u16string& FileName, TWAVSample& Sample) {
    Sample.Default(false);
    if (InitREXLibrary() != REX_OK)
        return REX_LoadError;
    std::vector<char> Bytes;
    if (!ReadWholeFile(FileName, Bytes))
        return REX_LoadError;
    TREXHandle Handle = 0;
    if (CallREXCreate(Handle, Bytes.data(), int32_t(Bytes.size())) != REX_OK)
        return REX_LoadError;
    // The handle is deleted whatever the result, and Bytes outlives it.
    const int32_t Result = LoadOpenLoop(Handle, FileName, Sample);
    CallREXDelete(Handle);
    return Result;
}
