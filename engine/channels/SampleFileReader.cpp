#include "engine/channels/SampleFileReader.h"

#include "Units/audio/SmpLoader.h"

int32_t ReadChannelSampleFile(TWAVSample& Sample, const std::u16string& FileName, TChannelRenderRequest& Render)
{
    TSampleRenderSettings Settings;
    Settings.Preset.Note = Render.Note;
    Settings.Preset.Tempo = Render.Tempo;
    Settings.Preset.Riff = Render.UseRiff ? 1 : 0;
    Settings.DSParams = Render.DSParams;
    const int32_t Result = LoadSampleFile(Sample, FileName, &Settings);
    Render.RenderedFlags = Settings.Preset.Flags;
    return Result;
}

int32_t GetSampleFileKind(const std::u16string& FileName)
{
    const int32_t Type = GetChannelSampleFileType(FileName);
    return Type >= SFT_XI && Type <= SFT_Speech ? Type : Type == SFT_None ? -1 : 0;
}
