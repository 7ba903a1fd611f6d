#pragma once
// The main window's side of the channel rack: the rack hands the main window the keys it does
// not use and the files dropped outside its rows. Installed while the window lives. GUI thread.
#include "engine/channels/StepSeqFormLinks.h"

class TTamborelMainForm;

class TRackMainLinks final : public TStepSeqMainLinks {
public:
    explicit TRackMainLinks(TTamborelMainForm& Form);
    ~TRackMainLinks() override;
    TRackMainLinks(const TRackMainLinks&) = delete;
    TRackMainLinks& operator=(const TRackMainLinks&) = delete;

    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    bool DropFiles(TStringList& Files, TPoint Screen) override;
    void AutoSaveProject() override;
    void MakeMixerTrackCurrent(int32_t Track) override;
    void ShowMixerAtTrack(int32_t Track) override;
    void SetPlaylistPaintItem(TPublicChannel& C) override;

private:
    TTamborelMainForm& Form;
};
