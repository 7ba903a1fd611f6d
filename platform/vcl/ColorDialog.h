#pragma once
// The colour picker component: the colour and up to sixteen custom colours in ("ColorA" to
// "ColorP" = eight hexadecimal digits), Execute, the chosen colour out. The chooser is the
// desktop's (platform/win/ColorChooser.h) unless a test scripts one.
#include <functional>

#include "platform/vcl/CommonDialog.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StringList.h"

enum TColorDialogOption : uint32_t {
    cdFullOpen = 1u << 0,     // the custom-colour part open from the start
    cdPreventFullOpen = 1u << 1,
    cdShowHelp = 1u << 2,
    cdSolidColor = 1u << 3,
    cdAnyColor = 1u << 4,
};
using TColorDialogOptions = uint32_t;

class TColorDialog : public TCommonDialog {
public:
    explicit TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

    TColor Color = 0;
    TStringList CustomColors;
    TColorDialogOptions Options = 0;

    using TCommonDialog::Execute;
    // True with the chosen colour in Color when the user confirmed.
    bool Execute(HWND ParentWnd) override;
};

// Answers whether the user picked a colour, leaving it in the dialog's Color; nullptr: the
// desktop's chooser.
using TColorChooser = std::function<bool(TColorDialog& Dialog)>;
void SetColorChooser(TColorChooser Chooser);
