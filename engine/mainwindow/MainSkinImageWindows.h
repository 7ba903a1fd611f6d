#pragma once
// What the drawn skin images ask of the windows, as the program has them now: the main
// window's context and its time-arrow list from the main window; the channel rack, playlist,
// mixer, editor and browser as windows not shown yet (their designed colours and sizes, the
// main context). Installed while the main window lives.
#include "Units/gui/SkinImageWindows.h"

class TTamborelMainForm;

class TMainSkinImageWindows : public TSkinImageWindows {
public:
    explicit TMainSkinImageWindows(TTamborelMainForm& Main);
    ~TMainSkinImageWindows() override;

    // The rack's own answers once it exists.
    uint32_t RackBackColor() override;
    const TDispMetrics& RackContext() override;
    TPoint StepCellSize() override;
    bool HasPlaylist() override { return false; }
    const TDispMetrics& PlaylistContext() override { return MainContext(); }
    void EEAutoModeChanged() override {}
    const TDispMetrics& MixerContext() override { return MainContext(); }
    int32_t MixerViewMode() override { return 0; }
    int32_t MixerSlotHeight() override { return 0; }
    uint32_t PluginsPanelColor() override { return 0x0046413C; }
    void SetSlotButtonBmpList(int32_t, TDIBmpList*) override {}
    const TDispMetrics& MainContext() override;
    TDIBmpList& TimeArrowList() override;
    uint32_t EditorTrackColor() override { return 0xFF5A6470; }
    bool HasBrowser() override { return false; }
    int32_t BrowserCompactLevel() override { return 0; }
    const TDispMetrics& BrowserContext() override { return MainContext(); }
    void SetSBCompact(int32_t) override {}

private:
    TTamborelMainForm& FMain;
    TSkinImageWindows* FBefore;
};
