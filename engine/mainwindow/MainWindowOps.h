#pragma once
// Short routines of the main window that the transport, the menus and the zip commands call:
// whether the song position may move, the metronome sound, the zip progress in the hint bar,
// the editor's zoom commands. GUI thread only.
#include <cstdint>
#include <functional>
#include <string>

class TEngineObjects;
class TQuickBtn;
class TQuickScroller;
class TVectorSlider;

class TMainWindowOps {
public:
    explicit TMainWindowOps(TEngineObjects& Engine);

    // The position may be moved from the engine's own side (0 while a host drives playback);
    // SongPosFree also needs the live zone not to hold it. A change of SongPosFree recomputes
    // the play range and enables the song-position slider by it.
    void SetSongPosUnlocked(bool Value);
    void UpdateSongPosFree();
    // Playing a performance song from beyond its live zone: the live tracks lead the position.
    bool LiveZoneHoldsPosition() const;
    // The rack's play-position LEDs moved to the current step, none lit as the last one.
    void ResetStepLEDs();

    void LoadMetronomeSound();
    // An item of a zip operation processed: the progress letter steps in 21 parts of the total.
    void ZipMasterProgress(int64_t ItemSize, int64_t TotalSize);
    // Tag 0 zooms in, 1 out, around Center (a share of the visible range).
    static void ZoomInMenuClick(TQuickScroller& Scroller, int32_t Tag, double Center = 0.5);

    bool SongPosUnlocked = true;
    bool SongPosFree = true;
    int32_t LastStepLED = -1;
    int32_t MetronomeNumber = 1;
    int64_t ZipProgressDone = 0;
    // The main window's hint shown and painted at once, for operations that keep the GUI thread.
    std::function<void(const std::u16string&)> ShowHintMsgDirect;
    // The main window's play button and song-position slider.
    TQuickBtn* StartBtn = nullptr;
    TVectorSlider* SongPosSlider = nullptr;

private:
    TEngineObjects& Engine;
};

// Clamps Number to 0..3 and gives that metronome sound's file name.
std::u16string MetronomeFileName(int32_t& Number);
// "(нет) " for an empty text.
std::u16string TextOrNone(const std::u16string& Text);
