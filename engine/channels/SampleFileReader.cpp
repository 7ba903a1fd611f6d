/*
 * Passes a channel's note, tempo, riff switch and drum-synth parameters to the sample loader as
 * render settings, then copies the render's flags back into the request. Progress text is set by
 * file kind before the load and cleared after it, whether or not the load succeeded.
 */
#include "engine/channels/SampleFileReader.h"

#include "Units/audio/SmpLoader.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/AllTools_Text.h"
#include "platform/win/CodePage.h"

namespace {

// The audio loaders name their own work; the kinds a channel renders are named here.
void ShowChannelKindText(const std::u16string& FileName)
{
    const int32_t Kind = GetSampleFileKind(FileName);
    if (Kind == SFT_XI) {
        ShowLoadingText("Loading", FileName);
    } else if (Kind > SFT_XI) {
        ThreadProgressText = "Rendering: " + UnicodeToAnsi(ExtractFileNameNoExt(FileName));
        ReportThreadProgress(nullptr, 0, 0);
    }
}

} // namespace

int32_t ReadChannelSampleFile(TWAVSample& Sample, const std::u16string& FileName, TChannelRenderRequest& Render)
{
    TSampleRenderSettings Settings;
    Settings.Preset.Note = Render.Note;
    Settings.Preset.Tempo = Render.Tempo;
    Settings.Preset.Riff = Render.UseRiff ? 1 : 0;
    Settings.DSParams = Render.DSParams;
    ShowChannelKindText(FileName);
    const int32_t Result = LoadSampleFile(Sample, FileName, &Settings);
    ThreadProgressText.clear();
    Render.RenderedFlags = Settings.Preset.Flags;
    return Result;
}

int32_t GetSampleFileKind(const std::u16string& FileName)
{
    const int32_t Type = GetChannelSampleFileType(FileName);
    // SFT_XI to SFT_Speech pass through as they are, no type becomes -1, and any other type counts
    // as plain audio, 0.
    return Type >= SFT_XI && Type <= SFT_Speech ? Type : Type == SFT_None ? -1 : 0;
}
