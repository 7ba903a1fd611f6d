/*
 * Runs the colour dialog modally and lets either an installed chooser or the desktop's pick the
 * colour. Execute calls DoShow, the chooser and DoClose in that order within one modal turn. For
 * the desktop, the dialog's properties are copied into a session, and only a confirmed colour is
 * copied back.
 */
#include "platform/vcl/ColorDialog.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/vcl/SystemColors.h"
#include "platform/win/ColorChooser.h"

namespace {

TColorChooser ActiveChooser;

// The custom colours as the desktop's chooser takes them: "ColorA" … "ColorP" = hexadecimal; the
// rest stay white, as the system's dialog shows them.
TColorChooserSession SessionOf(const TColorDialog& Dialog)
{
    TColorChooserSession Session;
    Session.Color = ColorToRGB(Dialog.Color);
    Session.CustomColors.fill(0xFFFFFF);
    Session.FullOpen = (Dialog.Options & cdFullOpen) && !(Dialog.Options & cdPreventFullOpen);
    for (int32_t I = 0; I < Dialog.CustomColors.Count(); ++I) {
        const std::u16string& Entry = Dialog.CustomColors.Strings(I);
        // The slot letter is at index 5 and the digits start at 7, so "ColorC=000000FF" fills slot
        // 2 with 0x0000FF; entries of another shape are skipped.
        if (Entry.size() < 8 || Entry.compare(0, 5, u"Color") != 0 || Entry[6] != u'=' || Entry[5] < u'A' || Entry[5] > u'P')
            continue;
        try {
            Session.CustomColors[Entry[5] - u'A'] = COLORREF(std::stoul(std::string(Entry.begin() + 7, Entry.end()), nullptr, 16)) & 0xFFFFFF;
        } catch (const std::exception&) {
            // Not a number: the colour stays white.
        }
    }
    return Session;
}

bool PickOnDesktop(TColorDialog& Dialog)
{
    TColorChooserSession Session = SessionOf(Dialog);
    if (!RunDesktopColorChooser(Session))
        return false;
    // A cancelled choice has returned by now, so Color keeps its old value.
    Dialog.Color = TColor(Session.Color);
    return true;
}

} // namespace

void SetColorChooser(TColorChooser Chooser) { ActiveChooser = std::move(Chooser); }

bool TColorDialog::Execute(HWND /*ParentWnd*/)
{
    return TaskModalDialog([this] {
        DoShow();
        const bool Picked = ActiveChooser ? ActiveChooser(*this) : PickOnDesktop(*this);
        DoClose();
        return Picked;
    });
}
