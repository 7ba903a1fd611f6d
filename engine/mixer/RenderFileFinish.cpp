/*
 * Ends an offline render by closing its encoders and track files, then deciding for each file
 * whether it replaces its target. Files reserved under a temporary name pass through
 * PlaceRenderFile, which renames a complete one and removes an incomplete one. Stream errors in a
 * track's steps become messages and a false result, so one bad track does not stop the next. The
 * song length and slice markers must be settled before the track files, whose chunks are built
 * from them.
 */
#include "engine/mixer/RenderFileFinish.h"

#include "Units/audio/OggFiles.h"
#include "Units/base/MessageBoxHook.h"
#include "engine/mixer/MixBlock.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr uint32_t RenderFinishWarningIcon = 0x30;

void ShowRenderExportFailure(const std::u16string& Message)
{
    HintMessageBox(u"Warning|Export failed: \r\r" + Message, RenderFinishWarningIcon);
}

// Runs Step; a stream error is shown, and the finishing goes on. False after an error.
template <class TStep>
bool RenderFinishStep(TStep Step)
{
    try {
        Step();
        // Only the Exception family is caught here; other types pass on to the caller.
        return true;
    } catch (const Exception& E) {
        ShowRenderExportFailure(E.Message);
        return false;
    }
}

void RemoveRenderTemp(const std::u16string& Temp)
{
    std::error_code Ignored;
    // The error code overload keeps a file that is already gone, or cannot be removed, from
    // raising.
    std::filesystem::remove(Utf16ToUtf8(Temp), Ignored);
}

// A complete file goes in place of its target; an incomplete one is dropped, and the target
// keeps what it held.
void PlaceRenderFile(TRenderTempFile& File, bool Complete)
{
    if (File.Temp.empty())
        return;
    if (!Complete)
        RemoveRenderTemp(File.Temp);
    else if (!PutTempFileInPlace(Utf16ToUtf8(File.Temp), Utf16ToUtf8(File.Target)))
        ShowRenderExportFailure(u"The file \"" + File.Target + u"\" could not be replaced: " +
                                Utf8ToUtf16(std::strerror(errno)));
    // Clearing the entry makes a second call for the same file do nothing.
    File = {};
}

// The user knows a file by its own name, not by the temporary one it is written under.
void PutTargetName(std::u16string& Text, const TRenderTempFile& File)
{
    // An empty Temp must end the loop at once, since an empty string is found everywhere. The
    // target must not contain the temporary name either, or the search would find it again after
    // each replacement.
    for (size_t At; !File.Temp.empty() && (At = Text.find(File.Temp)) != std::u16string::npos;)
        Text.replace(At, File.Temp.size(), File.Target);
}

void ShowIncompleteFile(const std::u16string& FileName, const std::u16string& Why)
{
    const bool Kept = std::filesystem::exists(Utf16ToUtf8(FileName));
    ShowRenderExportFailure(u"The file \"" + FileName + u"\" could not be completed" + (Why.empty() ? u"" : u": " + Why) +
                            (Kept ? u". The earlier file of that name is kept." : u"."));
}

void FinishRenderOggFile(TOggioHandle& Handle, bool Failed, TRenderTempFile& File, const std::u16string& FileName)
{
    if (!Handle)
        return;
    // A file the codec could not end is incomplete: the render must not look successful.
    const bool Complete = OggSaveFinish(Handle) && !Failed;
    Handle = nullptr;
    if (!Complete)
        ShowIncompleteFile(FileName, u"");
    PlaceRenderFile(File, Complete);
}

void FinishRenderMP3(TRenderFiles& R)
{
    if (!R.MP3)
        return;
    // Finish also closes the file on disk, which the tag writer below then reopens by name. The
    // tag goes in before the rename, and its result does not decide whether the file is kept.
    const bool Complete = R.MP3->Finish();
    if (R.MP3->WriteFailed)
        ShowIncompleteFile(R.MP3File.Target.empty() ? R.MP3->FileName() : R.MP3File.Target, u"");
    else if (!Complete)
        HintMessageBox(u"Error|MP3 stream closing failed", MB_ICONERROR);
    else
        WriteRenderMP3Tag(R.MP3->FileName(), R.WAV.Info, R.WAV.Tempo);
    // Freed only here, because the messages and the tag above still ask the stream for its file
    // name.
    R.MP3.reset();
    PlaceRenderFile(R.MP3File, Complete);
}

void FinishRenderTrackFile(TRenderFiles& R, TRenderTrackFileLinks& Tracks, int32_t Track)
{
    const auto Temp = R.TrackFiles.find(Track);
    // Copied out before the map entry is erased, as the erase destroys the original.
    TRenderTempFile File = Temp == R.TrackFiles.end() ? TRenderTempFile{} : Temp->second;
    if (Temp != R.TrackFiles.end())
        R.TrackFiles.erase(Temp);
    bool HasData = false;
    // If this raises, HasData stays false and the temporary file is dropped like that of a track
    // without data.
    RenderFinishStep([&] { HasData = Tracks.FinishTrackData(Track); });
    if (!HasData) {
        PlaceRenderFile(File, false);
        return;
    }
    const bool Chunks = RenderFinishStep([&] {
        const std::u16string Name = R.SplitMixerTracks ? Tracks.TrackName(Track) : std::u16string();
        WriteRenderedWAVChunks(Tracks.TrackFile(Track), R.WAV, R.SliceMarkers,
                               R.SplitMixerTracks ? &Name : nullptr);
    });
    std::u16string Failure;
    // The file is closed even when its chunks failed, so that it is freed before being renamed or
    // removed.
    const bool Closed = RenderFinishStep([&] { Failure = Tracks.CloseTrackFile(Track); });
    if (!Failure.empty()) {
        PutTargetName(Failure, File);
        ShowIncompleteFile(File.Target.empty() ? Tracks.TrackName(Track) : File.Target, Failure);
    }
    // All three must hold: chunks written, no error raised while closing, and no failure text
    // returned.
    PlaceRenderFile(File, Chunks && Closed && Failure.empty());
    // A track with data is disarmed whether or not its file came out complete; one without data
    // has already returned above.
    if (R.MixerRendering && R.AutoUnarm && Tracks.TrackArmed(Track))
        Tracks.DisarmTrack(Track);
}

void SaveRenderMIDIFile(TRenderFiles& R)
{
    if (!R.MIDStream)
        return;
    // Saved directly under its final name, without a temporary file. The stream is freed after a
    // failure too.
    try {
        R.MIDStream->SaveToFile(RenderFileName(R.OutFileName, u".mid"), true);
    } catch (...) {
        HintMessageBox(u"Error|Couldn't save the MIDI file.", MB_ICONERROR);
    }
    R.MIDStream.reset();
}

} // namespace

bool ReserveRenderFile(TRenderTempFile& File, const std::u16string& Target)
{
    File.Target = Target;
    // A folder of that name could not be replaced at the end: the render does not start.
    std::error_code Ignored;
    if (std::filesystem::is_directory(Utf16ToUtf8(Target), Ignored))
        return false;
    // An empty name means that no temporary file could be reserved, and becomes the false result.
    File.Temp = Utf8ToUtf16(ReserveTempFileBeside(Utf16ToUtf8(Target)));
    return !File.Temp.empty();
}

void DropRenderFiles(TRenderFiles& R)
{
    for (TRenderTempFile* File : {&R.MP3File, &R.OGGFile, &R.FLACFile})
        PlaceRenderFile(*File, false);
    for (auto& [Track, File] : R.TrackFiles)
        PlaceRenderFile(File, false);
    R.TrackFiles.clear();
}

std::u16string WithTargetNames(const TRenderFiles& R, std::u16string Text)
{
    for (const TRenderTempFile* File : {&R.MP3File, &R.OGGFile, &R.FLACFile})
        PutTargetName(Text, *File);
    for (const auto& [Track, File] : R.TrackFiles)
        PutTargetName(Text, File);
    return Text;
}

std::u16string RenderFileName(const std::u16string& OutFileName, const char16_t* Ext)
{
    // "Song.wav" loses its 4 extension characters and becomes "Song.mp3"; a name without an
    // extension just gains one.
    return OutFileName.substr(0, OutFileName.size() - ExtractFileExt(OutFileName).size()) + Ext;
}

void FinishRenderedFiles(TRenderFiles& R, TRenderTrackFileLinks& Tracks)
{
    FinishRenderMP3(R);
    FinishRenderOggFile(R.OGGHandle, R.OGGFailed, R.OGGFile, RenderFileName(R.OutFileName, u".ogg"));
    FinishRenderOggFile(R.FLACHandle, R.FLACFailed, R.FLACFile, RenderFileName(R.OutFileName, u".flac"));
    // The latency frames follow the song, so they count towards the loop end and the markers. This
    // adds to the stored value, so the function must run once per render.
    R.WAV.RenderedSongFrames += R.MasterRecLatency;
    R.SliceMarkers.Finish(R.WAV.RenderedSongFrames);
    // Tracks without a file are asked too; FinishTrackData answers false for them.
    for (int32_t Track = 0; Track < FXTrackCount; ++Track)
        FinishRenderTrackFile(R, Tracks, Track);
    SaveRenderMIDIFile(R);
}
