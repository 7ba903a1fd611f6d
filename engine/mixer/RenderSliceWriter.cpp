// The output hook of an offline render: each slice of the master and of every track with a
// file, trimmed by the track's latency at both ends, written in the file's format, and for the
// master also fed to the MP3, Ogg Vorbis and FLAC files.
#include "engine/mixer/OfflineRender.h"

#include "Units/audio/OggFiles.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/FXRecordFormats.h"
#include "engine/mixer/LocalRenderer.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/TrackFileAppend.h"
#include "engine/mixer/VoiceEngine.h"

#include <algorithm>

namespace {

constexpr int32_t RenderFormatBuffer = 4, RenderInt16Buffer = 3;
constexpr int32_t SilencePiece = 1024;
const uint8_t SilenceBytes[SilencePiece] = {};

} // namespace

void TOfflineRender::WriteLeadingSilence(TFXTrack& T)
{
    for (int64_t Left = int64_t(T.SilenceToAdd) * T.WFFrameSize; Left > 0 && !T.RecFileFull; Left -= SilencePiece)
        AppendTrackFileData(T, SilenceBytes, std::min<int64_t>(Left, SilencePiece));
    T.SilenceToAdd = -1;
}

void TOfflineRender::WriteMasterFormats(const float* Frames, const int16_t* Frames16, int32_t Count)
{
    if (FFiles.MP3)
        FFiles.MP3->Append(Frames16, Count);
    // A file the codec stops taking is incomplete: it is dropped when the render ends.
    for (auto [Handle, Failed] :
         {std::pair{FFiles.OGGHandle, &FFiles.OGGFailed}, std::pair{FFiles.FLACHandle, &FFiles.FLACFailed}})
        if (Handle && !*Failed && !OggSaveEncode(Handle, Frames, Count))
            *Failed = true;
    RenderedFrames += Count;
    if (FRoutine.Voices.Song.PlayState == PlayState_Playing)
        RenderedSongFrames += Count;
}

void TOfflineRender::WriteRenderSlice(int32_t TrackNum)
{
    TFXTrack& T = FMixer.Track(TrackNum);
    const bool Master = TrackNum == MasterFXTrack;
    // Track files are written from the tracks' own buffers, without the main volume.
    if (Master)
        FMixer.Links.ApplyMainVolumeRamp(T.Buffer());
    if (FRoutine.RenderState <= RenderState_PreRoll || (!T.WAVStream && !Master))
        return;

    int32_t N = FRoutine.SliceLength;
    const float* Src = T.Buffer();
    if (T.RecPrecount > 0) {
        T.RecPrecount -= N;
        if (T.RecPrecount >= 0)
            return;
        Src += 2 * (N + T.RecPrecount);
        N = -T.RecPrecount;
    }
    if (FRoutine.RenderState >= RenderState_Tail) {
        N = std::min(N, T.RecPostcount);
        T.RecPostcount -= std::max(N, 0);
        if (N <= 0)
            return;
    }
    // A track is written from its first audio on, after the silence before it; the master
    // from the start, so that every format of it lines up with the song.
    if (T.WAVStream && !Master && !T.Filled && T.SilenceToAdd >= 0) {
        T.SilenceToAdd += N;
        return;
    }
    if (T.WAVStream && T.SilenceToAdd >= 0)
        WriteLeadingSilence(T);

    TLocalRenderer& Renderer = *T.Renderer;
    auto* Int16 = reinterpret_cast<int16_t*>(Renderer.TempMixBuffer[RenderInt16Buffer]);
    TOutputDither& Dither = FDithers[size_t(TrackNum)]->Dither;
    if (Dither.Enabled)
        Dither.ConvertOutputToInt16Dithered(Src, Int16, N);
    else
        ConvertOutputToInt16(Src, Int16, N);
    if (T.WAVStream && !T.RecFileFull) {
        if (T.WAVFormat == RecordFormatInt16)
            AppendTrackFileData(T, Int16, int64_t(N) * 4);
        else
            AppendTrackFileData(T, ConvertRecordedFrames(T.WAVFormat, Src, N, Renderer.TempMixBuffer[RenderFormatBuffer]),
                                int64_t(N) * T.WFFrameSize);
    }
    if (Master)
        WriteMasterFormats(Src, Int16, N);
}
