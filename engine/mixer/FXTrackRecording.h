#pragma once
// Recording mixer tracks into WAV files: arming and the file name, the file opened when a
// recording pass starts (or at once when a track is armed during one) with the latency to skip,
// finishing it with its sizes and tempo, the audio clip made of it in song mode, and the stop
// at the WAV size limit. Files open and close on the GUI thread under the mixer lock; the
// audio thread only appends (FXTrackProcessing) and flags a full file. Audio the disk could not
// take in time is reported by the GUI timer at once. Message boxes and the audio clip (which
// loads the file) wait until the lock is released.
#include "Units/audio/WAVSizeLimit.h"
#include "engine/mixer/FXTrackRecordingLinks.h"
#include "engine/mixer/MixBlock.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TDelayCompensation;
class TMixerTracks;
class TSongState;

inline constexpr char16_t RecordedFolder[] = u"Data/Patches/Recorded/";
inline constexpr char16_t RecordedChannelPreset[] = u"RecAudioTrack.bst";
inline constexpr char16_t AudioFilterGroup[] = u"Audio";
// Seconds of audio a track's file buffers hold while the disk falls behind; audio past them is
// lost, reported at once and replaced by silence.
inline constexpr int32_t RecordingBufferSeconds = 30;

class TFXTrackRecording {
public:
    TFXTrackRecording(TMixerTracks& Mixer, TDelayCompensation& Delays, TSongState& Song, TFXTrackRecordingLinks& Links);

    // GUI thread, without the mixer lock.
    void ArmRecording(int32_t TrackNum, bool Value, bool PromptFileName);
    // When playback starts.
    void StartFXTrackRecordings();
    // The GUI timer: finishes the files that reached the size limit and shows what waits.
    void FXTrackRecordingIdle();
    int32_t CountArmedFXTracks() const;

    // Under the mixer lock.
    void StartFXTrackRecording(int32_t Index);
    bool OpenFXTrackRecordingFile(int32_t Index, int32_t Format);
    // False when no file is open; cancelled or empty files are deleted.
    bool FinishFXTrackRecording(int32_t Index, bool Cancel);
    // Failure, when given, receives what went wrong with the file instead of a message about it.
    void AfterFXTrackRecording(int32_t Index, bool ClipFlag, bool WriteTempo, std::u16string* Failure = nullptr);
    // The end of a take: a recording track's file finished, with its name; then its clip
    // (wrapped: flag bit 5) and the auto-disarm.
    bool FinishTrackRecording(int32_t Index, std::u16string& FileName);
    void CompleteTrackRecording(int32_t Index, bool Wrap);
    void CancelFXTrackRecordings();

    // Shows the messages and makes the audio clips kept while the mixer lock was held.
    void FinishOutsideMixLock();

    int32_t RecInputLatency = 0;  // samples skipped for the input path, set at the start
    int64_t FileSizeLimit = WAVMaxFileSize;
    int32_t BufferSeconds = RecordingBufferSeconds;

private:
    std::u16string DefaultRecordingFileName(int32_t TrackNum);
    std::u16string LostAudioText(int32_t Index, int64_t Bytes);
    int32_t FirstSendTarget(int32_t Index);
    void DeleteRecordingFile(int32_t Index);

    TMixerTracks& FMixer;
    TDelayCompensation& FDelays;
    TSongState& FSong;
    TFXTrackRecordingLinks& FLinks;
    std::vector<std::u16string> FMessages;
    std::vector<std::u16string> FCreateErrors;
    std::vector<TRecordedAudioClip> FClips;
    std::array<int64_t, FXTrackCount> FLossShown{};  // lost bytes the user was told of, per take
};
