#pragma once
// The project information window in the program: shown after a project is read when the main
// window shows and the project asks for it (or one is already open), kept through the focus
// changes of the start, and closed, focused and found by the main window's application events.
// The other windows' answers stay those of the links installed before. GUI thread only.
#include "engine/mainwindow/AppEventLinks.h"

class TEngineObjects;
class TTamborelMainForm;

class TInfoWindowLinks final : public TAppEventLinks {
public:
    TInfoWindowLinks(TTamborelMainForm& Form, TEngineObjects& E);
    ~TInfoWindowLinks() override;
    TInfoWindowLinks(const TInfoWindowLinks&) = delete;
    TInfoWindowLinks& operator=(const TInfoWindowLinks&) = delete;

    HWND InfoFormHandle() override;
    void FocusInfoForm() override;
    void CloseInfoForm() override;

    bool ReleaseDeviceWhenInactive() override { return Others.ReleaseDeviceWhenInactive(); }
    std::u16string AudioOutSelectText() override { return Others.AudioOutSelectText(); }
    void ShowSheetIndex(int32_t Index, bool Toggle) override { Others.ShowSheetIndex(Index, Toggle); }
    void CloseHintBarPopup() override { Others.CloseHintBarPopup(); }
    void CancelHotHint() override { Others.CancelHotHint(); }
    bool TypingKeyboardOn() override { return Others.TypingKeyboardOn(); }
    bool TypingKeyboardKeyUp(uint32_t KeyData) override { return Others.TypingKeyboardKeyUp(KeyData); }

    void ShowProjectInfo();

private:
    TTamborelMainForm& Form;
    TEngineObjects& E;
    TAppEventLinks& Others;
};
