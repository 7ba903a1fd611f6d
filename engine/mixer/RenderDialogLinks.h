#pragma once
// What the render dialog asks of the main window and the program around it. The defaults are
// a program without those windows: no live mode, no playlist selection, nothing on the task bar.
#include <cstdint>
#include <string>

class TQuickRegIniFile;

class TRenderDialogLinks {
public:
    virtual ~TRenderDialogLinks() = default;

    // The song/pattern switch: 0 song, 1 pattern; setting it fires the switch's change.
    virtual int32_t SongPatternSwitch() = 0;
    virtual void SetSongPatternSwitch(int32_t Value) = 0;
    virtual bool LiveMode() { return false; }
    virtual void SwitchLiveModeOff() {}
    virtual void StopTransport() = 0;
    virtual void DisarmRecording() = 0;
    // Every voice stopped, the held notes cleared.
    virtual void ResetAllChannels() = 0;
    // The play range recomputed for the current mode.
    virtual void UpdatePlayRange() = 0;
    virtual void SetCurrentFXTrack(int32_t /*Track*/) {}
    // The playlist's time selection: negative when there is none.
    virtual int32_t PlaylistSelectionStart() { return -1; }
    // The settings window's interpolation item.
    virtual int32_t SettingsInterpolation() { return 0; }

    virtual std::u16string MainCaption() { return {}; }
    virtual void SetMainCaption(const std::u16string& /*Caption*/) {}
    virtual void TaskbarProgress(int32_t /*Value*/, int32_t /*Max*/) {}
    virtual void MinimizeApplication() {}
    virtual void RestoreApplication() {}

    // Where the dialog keeps its options; none: they are not kept.
    virtual TQuickRegIniFile* Settings() { return nullptr; }
};
