/*
 * Records mixer tracks to WAV files, one open stream per recording track, held in the track's
 * WAVStream. A take has a fixed order: StartFXTrackRecording picks the file name and opens the
 * stream, FinishFXTrackRecording stops the buffering and writes the data size, and
 * AfterFXTrackRecording adds the tempo, closes the stream and queues the clip. A non-null
 * WAVStream marks a running take, so a second start or a finish without a file does nothing.
 * Errors, messages and clips gather in queues under the mixer lock, and FinishOutsideMixLock
 * empties them once it is released.
 */
#include "engine/mixer/FXTrackRecording.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/ParallelFileStream.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/Rounding.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/FXRecordFormats.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/FXTrackRecordingFile.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr uint32_t RecordingWarningIcon = 0x30;  // MB_ICONWARNING

void RemoveRecordingFile(const std::u16string& Path)
{
    std::error_code Ignored;
    std::filesystem::remove(Utf16ToUtf8(Path), Ignored);
}

// Keeps the trailing slash: "Data/a.wav" gives "Data/", and a bare file name gives an empty
// folder.
std::u16string RecordingFolderOf(const std::u16string& Path)
{
    const size_t Slash = Path.find_last_of(u"/\\");
    return Slash == std::u16string::npos ? std::u16string() : Path.substr(0, Slash + 1);
}

} // namespace

TFXTrackRecording::TFXTrackRecording(TMixerTracks& Mixer, TDelayCompensation& Delays, TSongState& Song,
                                     TFXTrackRecordingLinks& Links)
    : FMixer(Mixer), FDelays(Delays), FSong(Song), FLinks(Links)
{
}

// The project's file name stands in for an empty title. A title "Song" and a track "Vox" give
// "Song_Vox.wav"; only that part goes through SanitizeFileName, so the slashes of the folder are
// left alone.
std::u16string TFXTrackRecording::DefaultRecordingFileName(int32_t TrackNum)
{
    std::u16string Name = FLinks.ProjectTitle();
    if (Name.empty())
        Name = ExtractFileNameNoExt(FLinks.ProjectFileName());
    const std::u16string TrackName = GetFXTrackName(FMixer.Hosting, TrackNum, false);
    return ProgramFolder + RecordedFolder + SanitizeFileName(Name + u"_" + TrackName + u".wav");
}

// Disarming during a take finishes and keeps its file instead of cancelling it. Arming opens a
// file at once only if audio is already being recorded, which StartFXTrackRecording checks;
// otherwise the file waits for StartFXTrackRecordings.
void TFXTrackRecording::ArmRecording(int32_t TrackNum, bool Value, bool PromptFileName)
{
    TFXTrack& T = FMixer.Track(TrackNum);
    TPICriticalSection& MixLock = FMixer.Hosting.Mix.MixLock;
    T.RecEnabled = Value;
    if (Value) {
        std::u16string Name = Utf8ToUtf16(T.RecWAVFileName);
        if (Name.empty())
            Name = DefaultRecordingFileName(TrackNum);
        Name = MakeUniqueFileName(Name);
        if (PromptFileName) {
            const std::u16string Title = u"Record " + GetFXTrackName(FMixer.Hosting, TrackNum, false) + u" to";
            if (!FLinks.PromptRecordingFile(Title, Name)) {
                // A cancelled dialog takes the normal disarm path, which also refreshes the strip
                // and empties the queues, so nothing is left to do here.
                ArmRecording(TrackNum, false, false);
                return;
            }
        }
        T.RecWAVFileName = Utf16ToUtf8(Name);
        // Taken only after the dialog, so the mixer is not blocked while the user picks a name,
        // and released at the end of this branch, before FinishOutsideMixLock.
        TPICriticalSectionLock Lock(MixLock);
        StartFXTrackRecording(TrackNum);
    } else {
        TPICriticalSectionLock Lock(MixLock);
        if (FinishFXTrackRecording(TrackNum, false))
            AfterFXTrackRecording(TrackNum, false, true);
    }
    FMixer.Links.RefreshMixerControls();
    FMixer.Links.RefreshStrip(TrackNum);
    FLinks.ReleaseMouseCapture();
    FinishOutsideMixLock();
}

void TFXTrackRecording::StartFXTrackRecordings()
{
    const TMixResources& Mix = FMixer.Hosting.Mix;
    // Input arrives late by the driver's latency plus one mix buffer: 256 and 512 samples give
    // 768. It must be set before the loop, because each file opened there adds it to RecPrecount.
    RecInputLatency = FMixer.Options.RecLatencyCompensation
                          ? FMixer.Hosting.Song.ASIOInputLatency + Mix.MixBufferLength
                          : 0;
    {
        TPICriticalSectionLock Lock(FMixer.Hosting.Mix.MixLock);
        for (int32_t I = 0; I < FXTrackCount; ++I)
            StartFXTrackRecording(I);
    }
    FinishOutsideMixLock();
}

void TFXTrackRecording::StartFXTrackRecording(int32_t Index)
{
    TFXTrack& T = FMixer.Track(Index);
    if (!FLinks.RecordsAudio() || !T.RecEnabled || T.WAVStream)
        return;
    // RecWAVFileName stays the name chosen when arming, while WAVFileName is made unique for each
    // take, so a second pass gets a file of its own.
    T.WAVFileName = Utf16ToUtf8(MakeUniqueFileName(Utf8ToUtf16(T.RecWAVFileName)));
    if (!OpenFXTrackRecordingFile(Index, FMixer.Options.Rec32Bit ? RecordFormatFloat : RecordFormatInt16))
        FCreateErrors.push_back(Utf8ToUtf16(T.WAVFileName));
    FMixer.Hosting.Posts.ShowHintMsg(u"^bRecording audio");
}

// The local Stream owns the file until its header is written, so a failure leaves WAVStream null
// and the track's take fields untouched. A track that is already recording returns true and keeps
// its file.
bool TFXTrackRecording::OpenFXTrackRecordingFile(int32_t Index, int32_t Format)
{
    FLinks.ResetPreviewChannel();
    TFXTrack& T = FMixer.Track(Index);
    if (T.WAVStream)
        return true;
    const int32_t Rate = FMixer.Hosting.Mix.MixSampleRate;
    const int32_t FrameSize = RecordingFrameSize(Format);
    const std::u16string FileName = Utf8ToUtf16(T.WAVFileName);
    std::unique_ptr<TParallelFileStream> Stream;
    int32_t DataChunkPos = 0;
    try {
        MakeDirs(RecordingFolderOf(FileName));
        Stream = std::make_unique<TParallelFileStream>(FileName, fmCreate);
        // The audio thread must never allocate: a block takes what the writer thread empties in
        // one round, and together they hold BufferSeconds of audio for a disk that falls behind.
        const int64_t BytesPerSecond = int64_t(Rate) * FrameSize;
        // At 44100 Hz with 8-byte frames a second is 352800 bytes, so 30 buffered seconds take
        // 10584000. The products are worked out in 64 bits; only the block size is narrowed.
        const int32_t BlockBytes = int32_t(BytesPerSecond * ParallelFlushIntervalMs / 1000) + ParallelBufferSlack;
        Stream->ReserveBuffer(BlockBytes, BufferSeconds * BytesPerSecond);
        DataChunkPos = WriteRecordingHeader(*Stream, Format, Rate);
    } catch (const EStreamError&) {
        // Stream is still null when the file could not be created, and then nothing is deleted.
        // Otherwise the file is closed before it is removed, so no bare header stays behind.
        if (Stream) {
            Stream.reset();
            RemoveRecordingFile(FileName);
        }
        return false;
    }
    T.WAVFormat = Format;
    T.WFFrameSize = FrameSize;
    T.DataChunkPos = DataChunkPos;
    T.SilenceToAdd = 0;
    // The track latency is in milliseconds: 10 ms at 44100 Hz adds 441 samples to RecInputLatency.
    T.RecPrecount = RecInputLatency + int32_t(Round(FDelays.FXTrackLatency(Index, true) * Rate / 1000));
    T.RecStartTime = -1;
    // Keeps room for the pad byte and tempo chunk after the audio, so a full file can still be
    // completed within the limit. The audio starts 4 bytes past DataChunkPos, behind the size
    // field.
    T.RecDataRoom = WAVDataBytesThatFit(DataChunkPos + 4, RecordingTailBytes, FrameSize, FileSizeLimit);
    T.RecFileFull = false;
    T.RecFailure.clear();
    // From here the track owns the stream through a plain pointer, until AfterFXTrackRecording or
    // DeleteRecordingFile takes it back and frees it.
    T.WAVStream = Stream.release();
    FLossShown[size_t(Index)] = 0;
    return true;
}

void TFXTrackRecording::DeleteRecordingFile(int32_t Index)
{
    TFXTrack& T = FMixer.Track(Index);
    std::unique_ptr<TParallelFileStream> Stream(T.WAVStream);
    T.WAVStream = nullptr;
    Stream.reset();
    RemoveRecordingFile(Utf8ToUtf16(T.WAVFileName));
}

// True means the stream is still open in the track, so AfterFXTrackRecording must follow to close
// it. False leaves no stream behind.
bool TFXTrackRecording::FinishFXTrackRecording(int32_t Index, bool Cancel)
{
    TFXTrack& T = FMixer.Track(Index);
    if (!T.WAVStream)
        return false;
    TParallelFileStream& Stream = *T.WAVStream;
    T.RecFailure = Stream.StopBuffering();
    try {
        // This call only measures: a take without one whole frame is deleted like a cancelled one.
        if (Cancel || FinishRecordingData(Stream, T.DataChunkPos, T.WFFrameSize, false) < 1) {
            DeleteRecordingFile(Index);
            return false;
        }
        FinishRecordingData(Stream, T.DataChunkPos, T.WFFrameSize, true);
    } catch (const EStreamError& E) {
        // The first failure is kept, as later ones may only follow from it. The result is still
        // true, so the caller goes on to close the file and report it.
        if (T.RecFailure.empty())
            T.RecFailure = E.Message;
    }
    return true;
}

// The lowest-numbered active send wins, even when the track also feeds the master; the master is
// the answer when no such send exists.
int32_t TFXTrackRecording::FirstSendTarget(int32_t Index)
{
    const TFXTrack& T = FMixer.Track(Index);
    for (int32_t D = 0; D <= LastInsertFXTrack; ++D)
        if (D != Index && T.RouteSends[size_t(D)].Active)
            return D;
    return MasterFXTrack;
}

// Moves the stream into a local owner at once, so the track no longer counts as recording and the
// file is closed on return even if a write throws. The data size must already be written by
// FinishFXTrackRecording.
void TFXTrackRecording::AfterFXTrackRecording(int32_t Index, bool ClipFlag, bool WriteTempo, std::u16string* Failure)
{
    TFXTrack& T = FMixer.Track(Index);
    if (!T.WAVStream)
        return;
    std::unique_ptr<TParallelFileStream> Stream(T.WAVStream);
    T.WAVStream = nullptr;
    const int32_t Rate = FMixer.Hosting.Mix.MixSampleRate;
    const int64_t Lost = Stream->LostBytes();
    try {
        const int64_t DataEnd = Stream->Seek(0, TSeekOrigin::soEnd);
        if (WriteTempo) {
            const int64_t Frames = FinishRecordingData(*Stream, T.DataChunkPos, T.WFFrameSize, false) / T.WFFrameSize;
            const TRecordingTempo Tempo{FSong.GetProjectTempo(), FSong.TicksPerBar / FSong.PPQ, FSong.StepsPerBeat};
            try {
                WriteRecordingAcidChunk(*Stream, Frames, Rate, Tempo);
            } catch (const EStreamError& E) {
                // A full disk: the file ends with its audio.
                if (T.RecFailure.empty())
                    T.RecFailure = E.Message;
                // Cuts off a half-written chunk, so the RIFF size below covers the audio alone.
                Stream->SetSize(DataEnd);
            }
        }
        WriteRecordingRIFFSize(*Stream);
        Stream->Close();
    } catch (const EStreamError& E) {
        if (T.RecFailure.empty())
            T.RecFailure = E.Message;
    }
    const std::u16string TrackName = GetFXTrackName(FMixer.Hosting, Index, false);
    if (!T.RecFailure.empty() && Failure) {
        *Failure = T.RecFailure;
        T.RecFailure.clear();
    } else if (!T.RecFailure.empty()) {
        FMessages.push_back(u"Error|Recording of " + TrackName + u" is incomplete: " + T.RecFailure +
                            u"\rWhat was recorded until then is kept in " + Utf8ToUtf16(T.WAVFileName) + u".");
        T.RecFailure.clear();
    }
    // Compares with the loss FXTrackRecordingIdle already told. If that was 4000 bytes and the
    // take ends at 4000, no second message comes; at 9000 the total is given.
    if (Lost > FLossShown[size_t(Index)])
        FMessages.push_back(u"Warning|Recording of " + TrackName + u" lost " + LostAudioText(Index, Lost) +
                            u" of audio in all: the disk could not keep up. The gaps are silent in " +
                            Utf8ToUtf16(T.WAVFileName) + u".");
    if (FSong.SongMode && T.RecStartTime >= 0 && FMixer.Options.AutoAudioClip)
        FClips.push_back({GetSystemDataPath(RecordedChannelPreset), Utf8ToUtf16(T.WAVFileName),
                                     FirstSendTarget(Index), AudioFilterGroup, T.RecStartTime, ClipFlag});
}

// When this returns true, CompleteTrackRecording must follow, as the stream is still open.
// FileName is set only then.
bool TFXTrackRecording::FinishTrackRecording(int32_t Index, std::u16string& FileName)
{
    const TFXTrack& T = FMixer.Track(Index);
    if (!T.RecEnabled || !FinishFXTrackRecording(Index, false))
        return false;
    FileName = Utf8ToUtf16(T.WAVFileName);
    return true;
}

void TFXTrackRecording::CompleteTrackRecording(int32_t Index, bool Wrap)
{
    AfterFXTrackRecording(Index, Wrap, true);
    if (FMixer.Options.AutoDisarm) {
        // Cleared directly, because ArmRecording would also empty the queues and could show
        // message boxes under the mixer lock.
        FMixer.Track(Index).RecEnabled = false;
        FMixer.Links.RefreshStrip(Index);
    }
}

void TFXTrackRecording::CancelFXTrackRecordings()
{
    for (int32_t I = 0; I < FXTrackCount; ++I)
        FinishFXTrackRecording(I, true);
}

std::u16string TFXTrackRecording::LostAudioText(int32_t Index, int64_t Bytes)
{
    const double BytesPerSecond = double(FMixer.Track(Index).WFFrameSize) * FMixer.Hosting.Mix.MixSampleRate;
    // The floor keeps a tiny loss from reading as zero: 1000 bytes at 352800 per second are about
    // 0.003 seconds and are told as 0.01.
    return FloatToStrRounded(std::max(double(Bytes) / BytesPerSecond, 0.01), 2) + u" seconds";
}

void TFXTrackRecording::FXTrackRecordingIdle()
{
    {
        TPICriticalSectionLock Lock(FMixer.Hosting.Mix.MixLock);
        for (int32_t I = 0; I < FXTrackCount; ++I) {
            TFXTrack& T = FMixer.Track(I);
            if (!T.WAVStream)
                continue;
            // The first loss of a take is told at once; the total follows when the take ends.
            if (const int64_t Lost = T.WAVStream->LostBytes(); Lost > 0 && FLossShown[size_t(I)] == 0) {
                FLossShown[size_t(I)] = Lost;
                FMessages.push_back(u"Warning|Recording of " + GetFXTrackName(FMixer.Hosting, I, false) +
                                    u" is losing audio: the disk cannot keep up. " + LostAudioText(I, Lost) +
                                    u" missing so far, left silent so that the rest keeps its time.");
            }
            // Whether the finish keeps or deletes the file, the track has no stream afterwards, so
            // the next timer call skips it and the message below comes once.
            if (!T.RecFileFull)
                continue;
            if (FinishFXTrackRecording(I, false))
                AfterFXTrackRecording(I, false, true);
            FMessages.push_back(u"Warning|Recording of " + GetFXTrackName(FMixer.Hosting, I, false) +
                                u" stopped: the file reached the 4 GB limit of WAV files.");
        }
    }
    FinishOutsideMixLock();
}

int32_t TFXTrackRecording::CountArmedFXTracks() const
{
    int32_t N = 0;
    for (int32_t I = 0; I < FXTrackCount; ++I)
        N += FMixer.Tracks()[I].RecEnabled ? 1 : 0;
    return N;
}

// The queues are swapped into locals first. If a dialog lets the GUI timer call this again, it
// finds them empty and nothing is shown or added twice.
void TFXTrackRecording::FinishOutsideMixLock()
{
    std::vector<std::u16string> Errors, Messages;
    Errors.swap(FCreateErrors);
    Messages.swap(FMessages);
    std::vector<TRecordedAudioClip> Clips;
    Clips.swap(FClips);
    for (const TRecordedAudioClip& Clip : Clips)
        FLinks.AddRecordedAudioClip(Clip);
    for (const std::u16string& File : Errors)
        ShowCreateFileError(File);
    for (const std::u16string& Text : Messages)
        HintMessageBox(Text, Text.rfind(u"Warning|", 0) == 0 ? RecordingWarningIcon : MB_ICONERROR);
}
