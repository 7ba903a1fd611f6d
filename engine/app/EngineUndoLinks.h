#pragma once
// What the undo history asks of the program: event values through the event-value service,
// names and hint texts through their own code, the hint bar, the main window's update lock,
// the record switch through the transport, the rack's step grids, a channel's settings window
// and deleting the channels of a file. The browser, the playlist and its curve editor are not
// built yet: their calls do nothing. GUI thread.
#include "engine/channels/UndoLinks.h"

class TEngineObjects;

class TEngineUndoLinks final : public TUndoLinks {
public:
    explicit TEngineUndoLinks(TEngineObjects& E) : E(E) {}

    int32_t GetEventValue(int32_t ID) override;
    void SetEventValue(int32_t ID, int32_t Value, int32_t Flags) override;
    std::u16string GetEventIDName(int32_t ID) override;
    std::u16string StripHintPrefix(const std::u16string& Hint) override;
    bool IsGUIThread() override;
    double Now() override;

    void BeginLockWindowUpdate() override;
    void EndLockWindowUpdate() override;
    void ShowHintMsg(const std::u16string& Text) override;
    void FlashUndoButton() override;
    // The tool bar's hint popup is not built yet: the text shows in the hint bar.
    void PopupUndoHint(const std::u16string&) override {}
    void SwitchRecordOff() override;
    // The window-update lock of the main window, let go while a dialog paints.
    void ReleaseUpdateLock() override { EndLockWindowUpdate(); }
    void TakeUpdateLock() override { BeginLockWindowUpdate(); }

    // The browser is not built yet.
    void RefreshProjectBrowser() override {}
    void RefreshProjectBrowserHistory() override {}
    void ShowBrowserHistory() override {}

    void RefreshCurrentPattern() override;
    // The playlist and its curve editor are not built yet.
    void RefreshPlaylist() override {}
    void CheckPlaylistMarkers() override {}
    void BeginCurveEditorUpdate() override {}
    void EndCurveEditorUpdate(int32_t) override {}
    void RefreshChannelControls(TChannel& Channel) override;
    void DeleteChannelsUsingFile(const std::u16string& FileName) override;

private:
    TEngineObjects& E;
};
