/*
 * Loads files into one hidden channel and remembers in CacheOwner which channel the decoded sample
 * was made for. A request from the same owner for the same path reuses it; any other resets the
 * channel, applies the decoding settings, loads the file and then records path and owner. Plain
 * previews use the preview channel as their own owner and may also show a waveform. The text hint
 * reads its file separately and touches no channel.
 */
#include "engine/channels/PreviewCache.h"

#include <fstream>
#include <iterator>

#include "Units/base/AllTools_Text.h"
#include "engine/channels/Channel.h"
#include "engine/channels/ChannelPreview.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/SampleLinks.h"
#include "engine/files/Rtf.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t HintLines = 6;

// The sample settings of Channel that shape decoding.
void TakeDecodingSettings(TWAVSample& Preview, const TWAVSample& From)
{
    Preview.Resample = From.Resample;
    Preview.LoopType = From.LoopType;
    Preview.Looped = From.Looped;
    Preview.KeepOnDisk = From.KeepOnDisk;
    Preview.LoadRegions = From.LoadRegions;
    Preview.LoadACIDMarkers = From.LoadACIDMarkers;
    TakeKeySettings(Preview, From);
}

void OwnPreviewSettings(TWAVSample& Preview, bool KeepOnDisk)
{
    // Only the disk setting varies for own previews; the rest is fixed, so nothing remains from a
    // channel decoded here earlier.
    Preview.KeepOnDisk = KeepOnDisk;
    Preview.LoadRegions = true;
    Preview.LoadACIDMarkers = false;
    Preview.LoopType = LT_Normal;
    Preview.Looped = false;
    Preview.Resample = false;
}

// A sample in RAM is drawn at any length, one on disk only below the limit: 352799 frames are
// drawn, 352800 are not.
bool DrawsWaveform(const TWAVSample& S) { return S.IsInRAM() || S.Length < PreviewWaveformFrames; }

} // namespace

void ResetPreviewChannel(TSampleWork& Work)
{
    TChannel& Preview = *Work.PreviewChannel;
    Preview.SetDefaults();
    // Follows SetDefaults, which would otherwise undo it.
    Preview.CutNum = Preview.CutByNum = PreviewCutGroups;
    Preview.Pitchable = false;
}

void LoadSampleIntoPreviewChannel(TSampleWork& Work, TChannel& Channel, const std::u16string& FileName)
{
    TChannel& Preview = *Work.PreviewChannel;
    const bool Own = &Channel == &Preview;
    // The stored name is in packed form, so the requested one must be packed before the two are
    // compared.
    const std::u16string Packed = PackFilePath(FileName);
    auto ApplySettings = [&] {
        if (Own)
            OwnPreviewSettings(*Preview.WAVSample, Work.Links.FastSamplePreview());
        else
            TakeDecodingSettings(*Preview.WAVSample, *Channel.WAVSample);
    };
    // The path alone is not enough: another channel may want the same file decoded with different
    // settings.
    if (&Channel == Work.CacheOwner && Preview.WAVSample->OrigSampleFileName == Packed) {
        ApplySettings();
    } else {
        ResetPreviewChannel(Work);
        TEnvelope& VolEnv = Preview.WAVSample->Envelopes.VolEnv();
        VolEnv = Work.DefaultVolumeEnvelope;
        RegisterTempoSyncedEnvelope(VolEnv);
        // Has to come after the reset and before the load, because these settings shape the
        // decoding.
        ApplySettings();
        TLSFlags Flags = LS_Preview;
        if (!Own) {
            Preview.SSNote = Channel.SSNote;
            Preview.SSTempo = Channel.SSTempo;
            Preview.SSUseRiff = Channel.SSUseRiff;
            Preview.DSParams = Channel.DSParams;
            Flags = 0;
        }
        LoadChannelSample(Work, Preview, FileName, Flags);
        Preview.WAVSample->OrigSampleFileName = Packed;
        // Taken a second time, so that the channel's key settings win over what the load left
        // behind.
        if (!Own)
            TakeKeySettings(*Preview.WAVSample, *Channel.WAVSample);
        Preview.CutNum = Preview.CutByNum = PreviewCutGroups;
        Preview.Pitchable = false;
        Preview.UpdateLevels();
        if (Own && DrawsWaveform(*Preview.WAVSample))
            Work.Links.ShowPreviewWaveform(*Preview.WAVSample);
        Work.CacheOwner = &Channel;
    }
    // Also reached when the cached sample is reused, where the waveform is not sent again.
    if (Own && DrawsWaveform(*Preview.WAVSample))
        Work.Links.ShowPreviewPanel();
}

void PreviewFile(TSampleWork& Work, const std::u16string& FileName)
{
    // Passing the preview channel as the source selects the own-preview settings.
    LoadSampleIntoPreviewChannel(Work, *Work.PreviewChannel, FileName);
    Preview_Synced(Work.Engine, *Work.PreviewChannel, -1);
}

void PreviewTextFileHint(TSampleWork& Work, const std::u16string& FileName)
{
    std::ifstream F;
    if (!OpenTextFile(F, FileName))
        return;
    const std::string Bytes((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
    // Rich text is recognised by its first bytes, not by the file's extension; all else is read as
    // UTF-8.
    const std::u16string Text = Bytes.starts_with("{\\rtf") ? RtfToPlainText(Bytes) : Utf8ToUtf16(Bytes);
    std::u16string Hint;
    int32_t Lines = 0;
    size_t Start = 0;
    while (Start < Text.size() && Lines < HintLines) {
        size_t End = Text.find_first_of(u"\r\n", Start);
        if (End == std::u16string::npos)
            End = Text.size();
        // A CR LF pair leaves an empty piece between its two characters; skipping it keeps it from
        // using up one of the lines.
        if (End > Start) {
            Hint += (Lines ? u"\r" : u"") + Text.substr(Start, End - Start);
            ++Lines;
        }
        Start = End + 1;
    }
    Work.Links.ShowHint(u"^`" + Hint + u"^");
}
