#include "engine/mixer/RenderFileFinish.h"

#include "Units/audio/OggFiles.h"
#include "Units/base/MessageBoxHook.h"
#include "engine/mixer/MixBlock.h"
#include "platform/vcl/SysUtils.h"

namespace {

constexpr uint32_t RenderFinishWarningIcon = 0x30;

void ShowRenderExportFailure(const std::u16string& Message)
{
    HintMessageBox(u"Warning|Export failed: \r\r" + Message, RenderFinishWarningIcon);
}

// Runs Step; a stream error is shown, and the finishing goes on.
template <class TStep>
void RenderFinishStep(TStep Step)
{
    try {
        Step();
    } catch (const Exception& E) {
        ShowRenderExportFailure(E.Message);
    }
}

void FinishRenderOggFile(TOggioHandle& Handle, const std::u16string& FileName)
{
    if (!Handle)
        return;
    // A file the codec could not end is incomplete: the render must not look successful.
    if (!OggSaveFinish(Handle))
        ShowRenderExportFailure(u"The file \"" + FileName + u"\" could not be completed.");
    Handle = nullptr;
}

void FinishRenderMP3(TRenderFiles& R)
{
    if (!R.MP3)
        return;
    if (!R.MP3->Finish())
        HintMessageBox(u"Error|MP3 stream closing failed", MB_ICONERROR);
    WriteRenderMP3Tag(R.MP3->FileName(), R.WAV.Info, R.WAV.Tempo);
    R.MP3.reset();
}

void FinishRenderTrackFile(TRenderFiles& R, TRenderTrackFileLinks& Tracks, int32_t Track)
{
    bool HasData = false;
    RenderFinishStep([&] { HasData = Tracks.FinishTrackData(Track); });
    if (!HasData)
        return;
    RenderFinishStep([&] {
        const std::u16string Name = R.SplitMixerTracks ? Tracks.TrackName(Track) : std::u16string();
        WriteRenderedWAVChunks(Tracks.TrackFile(Track), R.WAV, R.SliceMarkers,
                               R.SplitMixerTracks ? &Name : nullptr);
    });
    RenderFinishStep([&] { Tracks.CloseTrackFile(Track); });
    if (R.MixerRendering && R.AutoUnarm && Tracks.TrackArmed(Track))
        Tracks.DisarmTrack(Track);
}

void SaveRenderMIDIFile(TRenderFiles& R)
{
    if (!R.MIDStream)
        return;
    try {
        R.MIDStream->SaveToFile(RenderFileName(R.OutFileName, u".mid"), true);
    } catch (...) {
        HintMessageBox(u"Error|Couldn't save the MIDI file.", MB_ICONERROR);
    }
    R.MIDStream.reset();
}

} // namespace

std::u16string RenderFileName(const std::u16string& OutFileName, const char16_t* Ext)
{
    return OutFileName.substr(0, OutFileName.size() - ExtractFileExt(OutFileName).size()) + Ext;
}

void FinishRenderedFiles(TRenderFiles& R, TRenderTrackFileLinks& Tracks)
{
    FinishRenderMP3(R);
    FinishRenderOggFile(R.OGGHandle, RenderFileName(R.OutFileName, u".ogg"));
    FinishRenderOggFile(R.FLACHandle, RenderFileName(R.OutFileName, u".flac"));
    R.WAV.RenderedSongFrames += R.MasterRecLatency;
    R.SliceMarkers.Finish(R.WAV.RenderedSongFrames);
    for (int32_t Track = 0; Track < FXTrackCount; ++Track)
        FinishRenderTrackFile(R, Tracks, Track);
    SaveRenderMIDIFile(R);
}
