// The host's sample handles: each a hidden channel object whose sample a plugin loads, reads
// and frees.
#include "Units/base/FileFolderTools.h"
#include "Units/host/engine/BrivoHostLinks.h"
#include "Units/host/engine/EngineBrivoHost.h"
#include "Units/host/engine/PlugTextBuffer.h"
#include "engine/channels/ChanWAVSample.h"
#include "engine/channels/Channel.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/SampleLinks.h"
#include "engine/mixer/MixResources.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Bits that may be combined, except that LoadSample_QueryName is tested first and makes LoadSample
// ignore the others.
enum : int32_t {
    LoadSample_Dialog = 1,
    LoadSample_NoFileName = 2,
    LoadSample_QueryName = 4,
    LoadSample_KeepRate = 8,
};

// A handle is the address of its channel object, so it is valid until CloseSample deletes that
// object.
TChannel* ChannelOf(intptr_t Handle) { return reinterpret_cast<TChannel*>(Handle); }

void FillDefaultInfo(TSampleInfo& Info)
{
    Info.Data = nullptr;
    Info.Length = Info.SolidLength = 0;
    Info.LoopStart = -1;
    Info.LoopEnd = INT_MAX;
    Info.SmpRateConv = 1.0;
    Info.NumRegions = 0;
    Info.NumBeats = Info.Tempo = 0;
    Info.NumChans = 2;
    Info.Format = 0;
}

// Cuts the text at 255 bytes to leave room for the closing zero, so a text of 300 bytes loses 45.
void CopyRegionText(const std::string& Text, char (&To)[256])
{
    const size_t N = std::min(Text.size(), sizeof(To) - 1);
    std::memcpy(To, Text.data(), N);
    To[N] = 0;
}

} // namespace

// Handle is read and written: zero asks for a new hidden channel, which stays in FSampleHandles
// until CloseSample, while another value loads into the channel it already stands for. False means
// a name query or a cancelled dialog.
bool TEngineBrivoHost::LoadSample(intptr_t& Handle, const char* FileName, TWaveFormatExtensible*, int32_t Flags)
{
    // The contract lets the host rewrite the caller's buffer of 261 characters.
    char* NameBuffer = const_cast<char*>(FileName);
    if (Flags & LoadSample_QueryName) {
        const std::u16string Name = Handle ? ChannelOf(Handle)->WAVSample->SampleFileName : std::u16string();
        CopyToPlugText(Utf16ToUtf8(Name), NameBuffer, FileNameTextCapacity);
        return false;
    }
    TSampleWork& Work = Links->SampleWork();
    std::u16string Name = Utf8ToUtf16(NameBuffer);
    if (!Name.empty()) {
        // A failed search keeps the caller's name, which then still serves as the dialog's
        // starting point or as the name to load.
        if (std::u16string Located = LocateExistingFile(Name); !Located.empty())
            Name = Located;
        CopyToPlugText(Utf16ToUtf8(Name), NameBuffer, FileNameTextCapacity);
    }
    FLoadingSample = true;
    if (Flags & LoadSample_Dialog) {
        // Worked out before the dialog can rewrite Name, so it describes the file passed in; the
        // upper-casing makes .speech match too.
        const bool Speech = UpperCase(ExtractFileExt(Name)) == u".SPEECH";
        if (!Links->OpenAudioFileDialog(Name)) {
            FLoadingSample = false;
            return false;
        }
        if (Speech)
            Name = Work.Links.EditSpeech(Name);
        CopyToPlugText(Utf16ToUtf8(Name), NameBuffer, FileNameTextCapacity);
    }
    // Comes after the dialog, so cancelling leaves a zero Handle at zero and adds no channel to
    // the list.
    if (!Handle) {
        FSampleHandles.push_back(new TChannel(Work.Rack));
        Handle = reinterpret_cast<intptr_t>(FSampleHandles.back());
    }
    TChannel& Channel = *ChannelOf(Handle);
    // Set before LoadChannelSample runs, so that the choice is in place during the load.
    Channel.WAVSample->Resample = !(Flags & LoadSample_KeepRate);
    LoadChannelSample(Work, Channel, Name, 0);
    // From here on a name query answers "-" instead of the path.
    if (Flags & LoadSample_NoFileName)
        Channel.WAVSample->SampleFileName = u"-";
    FLoadingSample = false;
    return true;
}

// The locator answers its last candidate when the search finds nothing.
std::u16string TEngineBrivoHost::LocateExistingFile(const std::u16string& Name)
{
    std::u16string Located = LocateDataFile(Name);
    return !Located.empty() && SafeFileExists(Located) ? Located : std::u16string();
}

// Asks GetSampleInfo for two channels in format 0. Size must be set first, since an unknown size
// brings back the defaults; a zero handle or an empty sample gives nullptr.
void* TEngineBrivoHost::GetSampleData(intptr_t Handle, int32_t& Length)
{
    TSampleInfo Info{};
    Info.Size = sizeof(TSampleInfo);
    Info.NumChans = 2;
    Info.Format = 0;
    GetSampleInfo(Handle, &Info);
    Length = Info.Length;
    return Info.Data;
}

// Only handles made here are freed: another value, or one closed before, changes nothing.
void TEngineBrivoHost::CloseSample(intptr_t Handle)
{
    const auto It = std::find(FSampleHandles.begin(), FSampleHandles.end(), ChannelOf(Handle));
    if (It == FSampleHandles.end())
        return;
    TChannel* Channel = *It;
    // Taken off the list before the delete, so the list does not hold a dead pointer while the
    // channel is destroyed.
    FSampleHandles.erase(It);
    delete Channel;
}

void TEngineBrivoHost::GetSampleInfo(intptr_t Handle, PSampleInfo Info)
{
    if (!Handle || (Info->Size != OldSampleInfoSize && Info->Size != int32_t(sizeof(TSampleInfo)))) {
        FillDefaultInfo(*Info);
        return;
    }
    TWAVSample& W = *ChannelOf(Handle)->WAVSample;
    W.MoveToRAM();
    if (Info->Size == OldSampleInfoSize) {
        Info->NumChans = 2;
        Info->Format = 0;
    } else {
        // In the current record NumChans and Format are requests as well as answers: a negative
        // value keeps what the sample already has.
        if (Info->NumChans < 0)
            Info->NumChans = W.FNumChans;
        if (Info->Format < 0)
            Info->Format = W.FFormat;
    }
    // Works on the handle's own sample, not on a copy, so Data and Length have to be read
    // afterwards. The clamp turns a request for 0 channels into 1 and for 6 into 2.
    W.ConvertToFormat(TWAVNumChans(std::clamp(Info->NumChans, 1, 2)), TWAVFormat(std::clamp(Info->Format, 0, 2)),
                      false, false);
    Info->Data = W.Length > 0 ? W.GetFrameAt(0) : nullptr;
    Info->Length = W.Length;
    Info->SolidLength = W.SolidLength;
    Info->LoopStart = W.LoopRegion.SampleStart;
    Info->LoopEnd = W.LoopRegion.SampleEnd;
    // The sample's rate relative to the mixer's: 22050 Hz in a 44100 Hz mix gives 0.5.
    Info->SmpRateConv = W.FSmpRate * (1.0 / Links->Mix().MixSampleRate);
    Info->NumRegions = W.RegionCount();
    double Beats = 0, Tempo = 0;
    W.SamplesToBeatsTempo(W.Length, Beats, Tempo);
    Info->NumBeats = float(Beats);
    Info->Tempo = float(Tempo);
}

// A region number outside the list would read outside it: the record comes back zeroed.
void TEngineBrivoHost::GetSampleRegion(intptr_t Handle, int32_t RegionNum, PSampleRegion Region)
{
    TWAVSample& W = *ChannelOf(Handle)->WAVSample;
    *Region = TSampleRegion{};
    if (RegionNum < 0 || RegionNum >= W.RegionCount())
        return;
    const TWAVRegion& R = W.Regions[size_t(RegionNum)];
    Region->SampleStart = R.SampleStart;
    Region->SampleEnd = R.SampleEnd;
    CopyRegionText(R.Name, Region->Name);
    CopyRegionText(R.Info(), Region->Info);
    Region->Time = float(R.Time());
    Region->KeyNum = R.KeyNum;
}
