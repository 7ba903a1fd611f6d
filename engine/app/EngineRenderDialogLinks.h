#pragma once
// The render dialog's links in the program: the transport, the channels, the play range and the
// mixer's current track through the engine's objects; the caption and minimising through the
// application's main form; the settings in the application's settings file. The main window
// replaces the rest (live mode, the playlist's selection, the task bar) when it lands.
#include "engine/mixer/RenderDialogLinks.h"

class TComponent;
class TEngineObjects;
class TWAVRenderForm;

class TEngineRenderDialogLinks : public TRenderDialogLinks {
public:
    explicit TEngineRenderDialogLinks(TEngineObjects& E) : E(E) {}
    int32_t SongPatternSwitch() override;
    void SetSongPatternSwitch(int32_t Value) override;
    void StopTransport() override;
    void DisarmRecording() override;
    void ResetAllChannels() override;
    void UpdatePlayRange() override;
    void SetCurrentFXTrack(int32_t Track) override;
    std::u16string MainCaption() override;
    void SetMainCaption(const std::u16string& Caption) override;
    void MinimizeApplication() override;
    void RestoreApplication() override;
    TQuickRegIniFile* Settings() override;

private:
    TEngineObjects& E;
};

// The dialog on the engine's objects, as its openers make it; Links defaults to the engine's.
TWAVRenderForm* NewWAVRenderForm(TComponent* Owner, TEngineObjects& E, TRenderDialogLinks* Links = nullptr);
