#pragma once
// The project information window: the author and title, the genre, the comments and the web
// address of the loaded project in a small borderless window over the main window. It sizes
// itself to its text and goes away at the first click, key or loss of focus. At most one
// exists. GUI thread only.
#include <functional>

#include "Units/gui/VectorForm.h"
#include "engine/files/StateSettingsLinks.h"

class TQuickContainer;
class TQuickLabel;
class TQuickMemo;

class TInfoForm : public TVectorForm {
public:
    explicit TInfoForm(TComponent* AOwner);
    ~TInfoForm() override;

    TQuickMemo* InfoMemo;
    TQuickContainer *TopContainer, *BottomContainer;
    TQuickLabel *TitleLabel, *GenreLabel, *URLLabel;
    // While it answers true (the program still starting), losing focus keeps the window.
    std::function<bool()> StartingUp;

    void Fill(const TProjectInfoTexts& Texts);
    // Sized to its contents; after Fill, before showing.
    void ResizeForm();

private:
    void DesignControls();
    void FormCreate();
    void FormDeactivate();
    void URLLabelClick();
};

// The open information window, else nullptr.
extern TInfoForm* InfoForm;

// A still open window is closed and a new one, owned by Owner, shows Texts.
TInfoForm& ShowInfoForm(TComponent* Owner, const TProjectInfoTexts& Texts, std::function<bool()> StartingUp);
void CloseInfoForm();
