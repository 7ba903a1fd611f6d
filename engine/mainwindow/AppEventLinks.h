#pragma once
// What the application's event handlers of the main window ask of windows built later: the
// project information window, the settings window's audio page and release option, the hint
// bar's popup and the browser's animated hint. Each does nothing here, as with that part
// absent; its own window installs the real one (tests install recorders). The typing keyboard
// and the settings window's device box are answered here.
// GUI thread only.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

class TAppEventLinks {
public:
    virtual ~TAppEventLinks() = default;

    // The project information window: its window while it exists, else nullptr.
    virtual HWND InfoFormHandle() { return nullptr; }
    // Focused when it exists and shows.
    virtual void FocusInfoForm() {}
    virtual void CloseInfoForm() {}

    // The settings window: the release option ("Авто-выкл": the device is freed while the
    // program is inactive), the audio output box's text, and the window opened on a page.
    virtual bool ReleaseDeviceWhenInactive() { return false; }
    // The selected entry of the settings window's device box; empty before that window exists.
    virtual std::u16string AudioOutSelectText();
    virtual void ShowSheetIndex(int32_t /*Index*/, bool /*Toggle*/) {}

    virtual void CloseHintBarPopup() {}
    // The browser's animated hint.
    virtual void CancelHotHint() {}

    // The computer keyboard playing notes (its option above 0), and a key's release passed to
    // it with the key message's data word: true when a note ended.
    virtual bool TypingKeyboardOn();
    virtual bool TypingKeyboardKeyUp(uint32_t KeyData);
};

// The links in use, the do-nothing one at first; installing nullptr puts that back.
TAppEventLinks& AppEventLinks();
void InstallAppEventLinks(TAppEventLinks* Links);
