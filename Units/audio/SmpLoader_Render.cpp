/*
 * Binds two rendering libraries on demand and turns their 16-bit output into stereo samples at
 * 44100 Hz. Each loader first makes sure its library is bound, returning -1 with the sample
 * untouched if it is not, then renders, allocates the sample and fills it. The bound entry points
 * stay in two globals that later loads reuse. Once a library is bound, each path through a loader
 * calls ResetFPU both before and after the library's work.
 */
#include "Units/audio/SmpLoader_Render.h"

#include <algorithm>
#include <cstring>

#include "Units/audio/ReadSampleTempo.h"
#include "Units/audio/WAV.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QVLibrary.h"
#include "Units/base/SysTools.h"
#include "platform/win/CodePage.h"

TRenderProgressProc RenderProgressCallback = nullptr;
TPresetRendererLibrary PM2WAV;
TDrumSynthLibrary DS2WAV;

namespace {

// A library without all its entry points counts as missing and is let go again.
bool BindPresetRenderer() {
    if (PM2WAV.Handle)
        return true;
    // Libraries are not searched for in the current folder here, so unlike the Windows build
    // the current folder is left alone.
    void* Handle = LoadSharedDLL(u"pm2wav.dll", false);
    if (!Handle)
        return false;
    // Filled apart from the global, so a non-null PM2WAV.Handle means that all four entries are
    // bound.
    TPresetRendererLibrary L;
    L.Handle = Handle;
    if (!(BindEntry(Handle, "_createPreset@0", L.CreatePreset) && BindEntry(Handle, "_deletePreset@4", L.DeletePreset) &&
          BindEntry(Handle, "_loadPreset@8", L.LoadPreset) && BindEntry(Handle, "_genPreset@8", L.GenPreset))) {
        FreeSharedDLL(Handle);
        return false;
    }
    PM2WAV = L;
    return true;
}

bool BindDrumSynth() {
    if (DS2WAV.Handle)
        return true;
    void* Handle = LoadSharedDLL(ProgramFolder + u"ds2wav.dll", false);
    if (!Handle)
        return false;
    TDrumSynthLibrary L;
    L.Handle = Handle;
    if (!(BindEntry(Handle, "ds2mem", L.DS2Mem) && BindEntry(Handle, "ds2buf", L.DS2Buf))) {
        FreeSharedDLL(Handle);
        return false;
    }
    DS2WAV = L;
    return true;
}

int32_t RenderPreset(uint32_t Preset, const std::string& FileName, TWAVSample& Sample, TPresetRenderInfo& Info) {
    // Tried before Default, so a preset that does not load leaves the sample as it was.
    if (!PM2WAV.LoadPreset(Preset, FileName.c_str()))
        return SYN_PresetNotLoaded;
    Sample.Default(false);
    // This is the constant 48, not sizeof, which is 56 here.
    Info.Size = PresetRenderInfoSizeValue;
    Info.Callback = RenderProgressCallback;
    // The callback gets this record back as its user pointer; LastStep starts again at -1 for each
    // render.
    Info.User = &Info;
    Info.LastStep = -1;
    if (Info.Note < 1)
        Info.Note = -1;
    if (!PM2WAV.GenPreset(Preset, &Info))
        return SYN_RenderFailed;
    Sample.SetFormat(2, WF_16I);
    Sample.SampleFileName = AnsiToUnicode(FileName);
    // A render without its values is a failed render, not a sample of garbage.
    const int32_t Frames = Info.ValueCount / 2;
    if (Frames < 0 || (Frames > 0 && !Info.Buffer) || !Sample.AllocWAVP(Frames, false))
        return SYN_RenderFailed;
    // Four bytes per frame, two 16-bit values. The library owns Buffer, so the copy is made before
    // the caller deletes the preset.
    std::memcpy(Sample.WAVP, Info.Buffer, size_t(Sample.Length) * 4);
    Sample.SetSmpRate(44100, IP_None);
    Sample.Tempo = Info.Tempo;
    if (Info.Flags & PRF_RiffBars) {
        // Four beats to a bar: a riff of 2 bars sets 8 beats.
        Sample.SetNumBeats(4.0 * Info.Riff);
        Sample.IsTempoSynced = ReadSampleTempo;
    }
    return 0;
}

} // namespace

int32_t LoadSynthPresetSample(const std::string& FileName, TWAVSample& Sample, TPresetRenderInfo& Info) {
    if (!BindPresetRenderer())
        return -1;
    ResetFPU();
    const uint32_t Preset = PM2WAV.CreatePreset();
    const int32_t Result = RenderPreset(Preset, FileName, Sample, Info);
    PM2WAV.DeletePreset(Preset);
    ResetFPU();
    return Result;
}

int32_t LoadVaziZozurSample(const std::string& FileName, TWAVSample& Sample, const TDSParams& Params) {
    if (!BindDrumSynth())
        return -1;
    Sample.Default(false);
    ResetFPU();
    void* Scratch = nullptr;
    // The tune is passed as the distance below note 60, so 60 gives 0 and 62 gives -2.
    const int32_t n = DS2WAV.DS2Mem(FileName.c_str(), &Scratch, Params.Tone, Params.Overtone, Params.Noise,
                                    Params.NoiseBand, float(60 - Params.Tune), Params.Time);
    if (n < 1) {
        ResetFPU();
        return DS_NothingRendered;
    }
    Sample.SetFormat(2, WF_16I);
    // Only a render that fits whole is taken: the library copies all n values.
    if (n > Sample.MaxLength() || !Sample.AllocWAVP(n, false)) {
        ResetFPU();
        return DS_NothingRendered;
    }
    auto* Data = Sample.Frames16I();
    DS2WAV.DS2Buf(n, Data);
    ResetFPU();
    // The n mono values fill the first half of the buffer and are spread to both channels in
    // place. Going from the end, value 2 of 3 lands in 4 and 5, then value 1 in 2 and 3; from the
    // front, value 0 would overwrite value 1 before it was read.
    for (int32_t i = n - 1; i >= 0; --i)
        Data[2 * size_t(i)] = Data[2 * size_t(i) + 1] = Data[i];
    Sample.SetSmpRate(44100, IP_None);
    Sample.SampleFileName = AnsiToUnicode(FileName);
    return 0;
}
