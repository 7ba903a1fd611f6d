#include "platform/vcl/ColorDialog.h"

#include <utility>

namespace {

TColorChooser ActiveChooser;

} // namespace

void SetColorChooser(TColorChooser Chooser) { ActiveChooser = std::move(Chooser); }

bool TColorDialog::Execute(HWND /*ParentWnd*/)
{
    if (!ActiveChooser)
        return false;
    return TaskModalDialog([this] {
        DoShow();
        const bool Picked = ActiveChooser(*this);
        DoClose();
        return Picked;
    });
}
