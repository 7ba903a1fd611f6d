/*
 * Chooses a loader by the file name's extension and runs it. LoadSampleFile looks the type up in
 * FileKinds, shows a progress text where the type has one, calls the loader and finally looks for
 * a slice grid beside the file. Some kinds are recognised only for callers that pass render
 * settings, and the loaders that use those settings depend on that.
 */
#include "Units/audio/SmpLoader.h"

#include "Units/audio/MP3Files.h"
#include "Units/audio/OggFiles.h"
#include "Units/audio/SliceGrid.h"
#include "Units/audio/SmpLoader_AIFF.h"
#include "Units/audio/SmpLoader_REX.h"
#include "Units/audio/SmpLoader_XI.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/WavPackFiles.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/AllTools_Text.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

// ChannelOnly kinds are reported as SFT_None unless the caller asks for channel kinds.
struct TFileKind {
    const char16_t* Extension;
    int32_t Type;
    bool ChannelOnly;
};

const TFileKind FileKinds[] = {
    {u".WAV", SFT_WAV, false},      {u".XI", SFT_XI, true},       {u".SYN", SFT_SynthPreset, true},
    {u".DS", SFT_VaziZozur, true},  {u".SPEECH", SFT_Speech, true}, {u".RX2", SFT_REX, false},
    {u".REX", SFT_REX, false},      {u".RCY", SFT_REX, false},    {u".MP3", SFT_MP3, false},
    {u".AIF", SFT_AIFF, false},     {u".AIFF", SFT_AIFF, false},  {u".SND", SFT_AIFF, false},
    {u".OGG", SFT_Ogg, false},      {u".WV", SFT_WavPack, false}, {u".FLAC", SFT_FLAC, false},
};

int32_t FileType(const std::u16string& FileName, bool WithChannelKinds) {
    // Upper-cased because the table holds capitals: "Loop.wav" matches ".WAV". The content of the
    // file is not looked at.
    const std::u16string Ext = UpperCase(ExtractFileExt(FileName));
    for (const TFileKind& K : FileKinds)
        if (Ext == K.Extension)
            return !K.ChannelOnly || WithChannelKinds ? K.Type : SFT_None;
    return SFT_None;
}

const char* LoadingVerb(int32_t Type) {
    switch (Type) {
    case SFT_WAV: case SFT_AIFF: case SFT_WavPack: return "Loading";
    case SFT_REX: return "Importing";
    case SFT_MP3: case SFT_Ogg: case SFT_FLAC: return "Decoding";
    // Null means that no loading text is shown for this type.
    default: return nullptr;
    }
}

int32_t RunLoader(int32_t Type, TWAVSample& Sample, const std::u16string& FileName, TSampleRenderSettings* Render) {
    switch (Type) {
    case SFT_WAV: {
        const int32_t Result = LoadWAVFile(Sample, FileName);
        // The name is set even when the load fails.
        Sample.SampleFileName = FileName;
        return Result;
    }
    case SFT_XI: return LoadXIFile(UnicodeToAnsi(FileName), Sample);
    // Render is used unchecked here and for SFT_VaziZozur: both kinds are ChannelOnly, and
    // LoadSampleFile admits those only when it has settings. Clearing that flag in the table would
    // let a null pointer through.
    case SFT_SynthPreset: return LoadSynthPresetSample(UnicodeToAnsi(FileName), Sample, Render->Preset);
    case SFT_VaziZozur: return LoadVaziZozurSample(UnicodeToAnsi(FileName), Sample, Render->DSParams);
    // Speech files are recognised but not loaded; the caller gets this code and the sample is left
    // alone.
    case SFT_Speech: return SpeechLibraryMissing;
    case SFT_REX: return LoadREXFile(FileName, Sample);
    case SFT_MP3: return LoadMP3File(FileName, Sample);
    case SFT_AIFF: return LoadAIFFFile(FileName, Sample);
    case SFT_Ogg: case SFT_FLAC: return LoadOggFile(FileName, Sample);
    case SFT_WavPack: return LoadWavPackFile(Sample, FileName);
    default: return SFT_None;
    }
}

} // namespace

int32_t GetSampleFileType(const std::u16string& FileName) { return FileType(FileName, false); }

int32_t GetChannelSampleFileType(const std::u16string& FileName) { return FileType(FileName, true); }

void ShowLoadingText(const std::string& Verb, const std::u16string& FileName) {
    // The text must be set before the report that follows, which carries no text of its own.
    ThreadProgressText = Verb + ": " + UnicodeToAnsi(ExtractFileNameLower(FileName));
    ReportThreadProgress(nullptr, 0, 0);
}

int32_t LoadSampleFile(TWAVSample& Sample, const std::u16string& FileName, TSampleRenderSettings* RenderSettings) {
    // The presence of settings is what admits the channel-only kinds.
    const int32_t Type = FileType(FileName, RenderSettings != nullptr);
    if (Type == SFT_None)
        return -1;
    if (const char* Verb = LoadingVerb(Type))
        ShowLoadingText(Verb, FileName);
    const int32_t Result = RunLoader(Type, Sample, FileName, RenderSettings);
    // Runs whatever the loader returned. The true means that regions already in the sample win
    // over the grid file.
    ApplySliceGridFile(Sample, FileName, true);
    return Result;
}
