#pragma once
// Links whose other end is a window not built yet: the main window's master scope and the
// step grid, piano roll and editors of the channel rack. Each does nothing, as with no window
// shown; the window's own issue replaces it.
#include "engine/app/Transport.h"
#include "engine/app/TransportLinks.h"
#include "engine/channels/StepLinks.h"
#include "engine/mixer/MasterScopeView.h"
#include "engine/pianoroll/SongPosText.h"

// The main window's master scope: closed, so the monitor feeds nothing.
class TIdleScopeView : public TMasterScopeView {
public:
    bool IsAppClosing() override { return false; }
    void PlaceInPanel() override {}
    bool IsWanted() override { return false; }
    int32_t Mode() override { return 0; }
    int32_t TimeWindowSamples() override { return 0; }
    int32_t Width() override { return 0; }
    int32_t Height() override { return 0; }
    double Zoom() override { return 1; }
    int32_t GetMinProcessLength() override { return 0; }
    void BindSample(TWAVSample*) override {}
    void SetSpecNumBands(int32_t) override {}
    void AssignFreqScale(int32_t) override {}
    void SetScaleFactor(double) override {}
    void SetTiming(double, int32_t, int32_t) override {}
    void Refresh() override {}
};

// The channel rack's step grid, the piano roll, the editors and the hint bar.
class TIdleStepLinks : public TStepLinks {
public:
    const TSongState* Song = nullptr;  // set once the song exists
    TTransport* Transport = nullptr;   // while the transport exists
    void SwitchPianoRoll(int32_t) override {}
    TEditorWindow* ForceOpenPianoRoll(int32_t) override { return nullptr; }
    bool IsEditorShowing(int32_t) override { return false; }
    uint32_t PianoRollGridColor() override { return 0; }
    bool PianoRollTimeSelection(int32_t&, int32_t&) override { return false; }
    void RepaintStepGrid(int32_t) override {}
    void ShowStepGridView(int32_t, int32_t) override {}
    void UpdateStepGridScale() override {}
    void EditorsFollowCurrentPattern() override {}
    void RefreshSongPosSlider() override
    {
        if (Transport)
            Transport->Links().UpdateSongPosSlider();
    }
    void RefreshProjectBrowserPatterns() override {}
    void ShowHintMsg(const std::u16string&) override {}
    std::u16string FormatSongPosBST(int32_t Ticks, int32_t TicksPerBar, bool Raw) override
    {
        return ::FormatSongPosBST(*Song, Ticks, TicksPerBar, Raw);
    }
    std::u16string HintValue(int32_t, int32_t) override { return {}; }
    std::u16string HintValuePan(int32_t, int32_t) override { return {}; }
    std::u16string HintValueTime(int32_t) override { return {}; }
    std::u16string CentsToStr(int32_t) override { return {}; }
    // The score reader is the piano roll's.
    bool ReadScore(const std::u16string&, TNoteRecChannel&) override { return false; }
};
