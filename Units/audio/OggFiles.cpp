/*
 * Moves samples between TWAVSample and a codec library loaded at run time. Loading decodes the
 * whole file into the library's planar buffers, interleaves them into one float block and hands
 * that to the sample. Saving fills a parameter record, then runs init, encode in chunks and finish
 * on a temporary file. All paths share the single Oggio table, so LoadOggioLibrary must have
 * succeeded before the OggSave functions are called, as they use its pointers unchecked.
 */
#include "Units/audio/OggFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/WAVWriter.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/QVLibrary.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "platform/dsp_ipp/ipps.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"
#include "platform/win/LargePages.h"

namespace {

// A non-null Handle means the library is loaded and the required entries are bound;
// LoadOggioLibrary relies on this to return early.
struct TOggioEntries {
    void* Handle = nullptr;
    decltype(&OggioLoadFileW) LoadFileW = nullptr;
    decltype(&OggioLoadFile) LoadFile = nullptr;
    decltype(&OggioFreeInfo) FreeInfo = nullptr;
    decltype(&OggioSaveInitW) SaveInitW = nullptr;
    decltype(&OggioSaveInit) SaveInit = nullptr;
    decltype(&OggioSaveEncode) SaveEncode = nullptr;
    decltype(&OggioSaveFinish) SaveFinish = nullptr;
} Oggio;

void ForwardProgress(void*, int64_t Position, int64_t Total) {
    ReportThreadProgress(nullptr, Position, Total);
}

// Called on both sides of each library call, so neither the codec nor the program goes on with
// floating-point control state the other left behind.
void ResetFloatingPoint() {
    ResetFPU();
    ResetMXCSR();
}

// True when the stream opened, took every frame and finished.
bool EncodeOggSample(TWAVSample& Sample, const std::u16string& FileName, const TOggioSaveParams& P) {
    TOggioHandle Handle = nullptr;
    if (!OggSaveInit(FileName, P, Handle)) return false;
    // Counted in frames: a stereo buffer takes 16384 x 2 x 4 = 131072 bytes, and 40000 frames go
    // out as 16384, 16384 and 7232.
    constexpr int32_t Chunk = 16384;
    void* Buffer = std::malloc(size_t(Chunk) * sizeof(float) * Sample.FNumChans);
    TWAVLockData Lock;
    Lock.Init();
    int32_t Position = 0;
    while (Buffer && Position < Sample.Length) {
        int32_t n = std::min(Chunk, Sample.Length - Position);
        // The last position is inclusive, hence the - 1.
        if (!Sample.ConvertToFormatFromTo(Lock, Buffer, Position, Position + n - 1, Sample.FNumChans, WF_32F) ||
            !OggSaveEncode(Handle, static_cast<float*>(Buffer), n))
            break;
        Position += n;
        ReportThreadProgress(nullptr, Position, Sample.Length);
    }
    Lock.DeInit();
    // Once init has succeeded, finish runs on every path, including a failed allocation or a
    // broken-off loop, because it ends the handle's stream. An empty sample skips the loop and can
    // still succeed.
    const bool Finished = OggSaveFinish(Handle);
    std::free(Buffer);
    // An unfinished stream is as much a failure as a missing frame.
    return Buffer && Position == Sample.Length && Finished;
}

int32_t SaveSampleToOggio(TWAVSample& Sample, const std::u16string& FileName, float Quality,
                          int32_t DefaultContainer, int32_t BitDepth) {
    if (FileName.empty() || Sample.FNumChans > 2 || Sample.FNumChans < 1) return 5;
    if (!LoadOggioLibrary()) return 5;
    std::u16string Ext = LowerCase(ExtractFileExt(FileName));
    TOggioSaveParams P{};
    P.SampleRate = Round(Sample.FSmpRate);
    P.NumChannels = Sample.FNumChans;
    P.Quality = Quality;
    // P holds bare pointers into these strings, so they must live until the encoding below has
    // returned.
    std::string Title = UnicodeToAnsi(Sample.GetTitle()), Comment = UnicodeToAnsi(Sample.Comments);
    P.Software = WAVSoftwareText().c_str();
    P.Title = Title.c_str();
    P.Comment = Comment.c_str();
    P.Flags = 1;
    // The extension outranks DefaultContainer: a name ending in .ogg gets container 0 even through
    // SaveSampleAsFLAC. Lower-casing above makes .FLAC match too.
    P.Container = Ext == u".flac" ? 1 : Ext == u".ogg" ? 0 : DefaultContainer;
    P.FLACBits = BitDepth == 16 || BitDepth == 24 ? BitDepth : 0;
    // The library writes to a file it opens by name: it gets the temporary through its
    // descriptor, so an old file stays until the new one is complete.
    const bool Saved = SaveFileThroughTemp(Utf16ToUtf8(FileName), [&](int Fd) {
        return EncodeOggSample(Sample, Utf8ToUtf16("/proc/self/fd/" + std::to_string(Fd)), P);
    });
    return Saved ? 0 : 5;
}

} // namespace

bool LoadOggioLibrary() {
    if (Oggio.Handle) return true;
    Oggio.Handle = LoadSharedDLL(u"oggio_x64.dll", true);
    if (!Oggio.Handle) return false;
    BindEntry(Oggio.Handle, "OggioLoadFileW", Oggio.LoadFileW);
    BindEntry(Oggio.Handle, "OggioLoadFile", Oggio.LoadFile);
    BindEntry(Oggio.Handle, "OggioFreeInfo", Oggio.FreeInfo);
    BindEntry(Oggio.Handle, "OggioSaveInitW", Oggio.SaveInitW);
    BindEntry(Oggio.Handle, "OggioSaveInit", Oggio.SaveInit);
    BindEntry(Oggio.Handle, "OggioSaveEncode", Oggio.SaveEncode);
    BindEntry(Oggio.Handle, "OggioSaveFinish", Oggio.SaveFinish);
    // The two narrow-name entries, LoadFile and SaveInit, may be absent. If a required one is
    // missing, the table is cleared; a handle left set would make the next call report success
    // with null pointers.
    if (Oggio.LoadFileW && Oggio.FreeInfo && Oggio.SaveInitW && Oggio.SaveEncode && Oggio.SaveFinish)
        return true;
    UnloadOggioLibrary();
    return false;
}

void UnloadOggioLibrary() {
    FreeSharedDLL(Oggio.Handle);
    Oggio = TOggioEntries();
}

// A missing library returns before the sample is touched; later failures leave it reset by
// Default.
int32_t LoadOggFile(const std::u16string& FileName, TWAVSample& Sample) {
    if (!LoadOggioLibrary()) return 1;
    Sample.Default(false);
    TOggioLoadInfo Info{};
    Info.MaxLoadSeconds = MaxLoadSeconds;
    ResetFloatingPoint();
    int32_t Result;
    // An exception from the library must not escape to the caller, so it becomes result 4.
    try {
        Result = Oggio.LoadFileW(FileName.c_str(), &Info, ForwardProgress, nullptr);
    } catch (...) {
        Result = 4;
    }
    ResetFloatingPoint();
    if (Result != 0) return Result;

    // After a successful load, each exit has to run this to give the library's buffers back.
    auto Free = [&] {
        ResetFloatingPoint();
        Oggio.FreeInfo(&Info);
        ResetFloatingPoint();
    };
    if (Info.NumChannels != 1 && Info.NumChannels != 2) {
        Free();
        return 3;
    }
    int32_t Frames = std::max(Info.NumFrames, 0);
    // At least one float is requested, so a null result means lack of memory and not an empty
    // file.
    float* Data = static_cast<float*>(std::malloc(std::max<size_t>(size_t(Frames) * Info.NumChannels, 1) * sizeof(float)));
    if (!Data || !Info.Channels || Info.SampleRate <= 0) {
        std::free(Data);
        Free();
        return 4;
    }
    AskForLargePages(Data, size_t(Frames) * Info.NumChannels * sizeof(float));
    // The library delivers one array per channel. For stereo, pairing them as real and imaginary
    // parts produces the left, right, left, right order of the sample.
    if (Info.NumChannels == 1)
        std::memcpy(Data, Info.Channels[0], size_t(Frames) * sizeof(float));
    else
        ippsRealToCplx_32f(Info.Channels[0], Info.Channels[1], reinterpret_cast<Ipp32fc*>(Data), Frames);
    Sample.SetFormat(TWAVNumChans(Info.NumChannels), WF_32F);
    Sample.SetSmpRate(Info.SampleRate, IP_None);
    // Data is not freed here after this call; the error path above is the only place that does so.
    Sample.SetWAVP(reinterpret_cast<uint8_t*>(Data), Frames);
    // The texts belong to Info and must be converted before Free.
    if (Info.Title) Sample.Title = AnsiToUnicode(Info.Title);
    if (Info.Comment) Sample.Comments = AnsiToUnicode(Info.Comment);
    Sample.SampleFileName = FileName;
    Free();
    return 0;
}

int32_t SaveSampleAsOggOrFLAC(TWAVSample& Sample, const std::u16string& FileName, float Quality) {
    return SaveSampleToOggio(Sample, FileName, Quality, 0, 0);
}

int32_t SaveSampleAsFLAC(TWAVSample& Sample, const std::u16string& FileName, int32_t BitDepth,
                         float Quality) {
    return SaveSampleToOggio(Sample, FileName, Quality, 1, BitDepth);
}

// Works on a copy because Params is const, and sets flag bit 0 whatever the caller passed.
bool OggSaveInit(const std::u16string& FileName, const TOggioSaveParams& Params, TOggioHandle& Handle) {
    TOggioSaveParams Copy = Params;
    Copy.Flags |= 1;
    ResetFloatingPoint();
    bool Ok = Oggio.SaveInitW(FileName.c_str(), &Copy, &Handle) == 0;
    ResetFloatingPoint();
    return Ok;
}

// Count is in frames, not floats: 16384 stereo frames mean 32768 values.
bool OggSaveEncode(TOggioHandle Handle, const float* Frames, int32_t Count) {
    ResetFloatingPoint();
    bool Ok = Oggio.SaveEncode(Handle, Frames, Count) == 0;
    ResetFloatingPoint();
    return Ok;
}

// The result matters as much as those of the encode calls, since a stream that fails to finish
// makes the save fail.
bool OggSaveFinish(TOggioHandle Handle) {
    ResetFloatingPoint();
    bool Ok = Oggio.SaveFinish(Handle) == 0;
    ResetFloatingPoint();
    return Ok;
}
