#pragma once
// What mixer track recording calls of parts built elsewhere: the transport, the project's
// names, the main window's save dialog, the preview channel, and the audio clip channel made
// for a recording (channels, their state file and the playlist). Those parts install their
// own; the defaults do what a headless engine can.
#include <cstdint>
#include <string>

// The audio clip of a finished song-mode recording.
struct TRecordedAudioClip {
    std::u16string ChannelPreset;  // the state file the new channel starts from
    std::u16string SampleFile;     // loaded as the channel's temporary sample
    int32_t FXTrack = 0;           // the track the channel plays into
    std::u16string FilterGroup;    // found or made, and shown
    int32_t Time = 0;              // the clip's start, ticks, on the best playlist track
    bool ClipFlag = false;         // the clip's flag bit 5
};

class TFXTrackRecordingLinks {
public:
    virtual ~TFXTrackRecordingLinks() = default;

    // The transport's recording mode includes audio and recording is running.
    virtual bool RecordsAudio() { return false; }
    // The project information's title; the project file's name (empty while unsaved).
    virtual std::u16string ProjectTitle() { return {}; }
    virtual std::u16string ProjectFileName() { return {}; }
    // The main window's save dialog, titled Title and preset to FileName; false when cancelled.
    virtual bool PromptRecordingFile(const std::u16string& /*Title*/, std::u16string& /*FileName*/) { return true; }
    virtual void ResetPreviewChannel() {}
    // The channel and playlist clip of the recording; the playlist scrolls to it.
    virtual void AddRecordedAudioClip(const TRecordedAudioClip& /*Clip*/) {}
    virtual void ReleaseMouseCapture() {}
};
