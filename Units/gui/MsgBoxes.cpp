/*
 * Builds a message box's content from a text and flags, then has it shown and returns the result.
 * Both entry points go through MakeContent and ExecuteMsgBox, which first asks the settings store
 * whether the user has turned the box off, then hands it to the installed presenter or else to the
 * recorder, and finally saves the checkbox. The presenter, the step before showing and the store's
 * section and identifier are globals, so they must be set before the call they are meant for.
 */
#include "Units/gui/MsgBoxes.h"

#include <exception>
#include <optional>
#include <utility>

#include "Units/base/QuickRegIniFile.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "platform/win/CodePage.h"

std::u16string DSTITFSection;
std::u16string DSTITFIdent;

namespace {

TMsgBoxPresenter ActivePresenter;
std::function<void()> ActiveBeforeShow;

const std::u16string OkCaption = u"&Ok";
const std::u16string CancelCaption = u"&Отмена";
const std::u16string YesCaption = u"&Да ";
const std::u16string NoCaption = u"Нет";
const std::u16string DontShowAgainOkCaption = u"Больше не показывать         ";
const std::u16string DontAskAgainCaption = u"Больше не спрашивать";

// Both marks lie in the font cache's style range, so StripIconGlyphs removes them from a text.
constexpr char16_t MarkOn = u'\uE411';
constexpr char16_t MarkOff = u'\uE4FF';

// In the order the box shows them: Ok, then Yes and No, then Cancel.
std::vector<TMsgBoxButton> StandardButtons(uint32_t Flags)
{
    // The low four bits choose the button set. A set not listed gives no buttons, and
    // ShowMsgBoxButtons can then supply all of them.
    switch (Flags & 0xF) {
    case MB_OK: return {{OkCaption, IDOK}};
    case MB_OKCANCEL: return {{OkCaption, IDOK}, {CancelCaption, IDCANCEL}};
    case MB_YESNOCANCEL: return {{YesCaption, IDYES}, {NoCaption, IDNO}, {CancelCaption, IDCANCEL}};
    case MB_YESNO: return {{YesCaption, IDYES}, {NoCaption, IDNO}};
    case MB_RETRYCANCEL: return {{CancelCaption, IDCANCEL}};
    default: return {};
    }
}

TMsgBoxContent MakeContent(const std::u16string& Msg, uint32_t Flags, TMsgBoxCallback Callback)
{
    TMsgBoxContent Box;
    const size_t Bar = Msg.find(u'|');
    // "Title|Text" gives the caption "Title" and the body "Text"; without a bar the whole text
    // serves as both. Only the first bar splits, so later ones stay in the body.
    Box.Caption = Bar == std::u16string::npos ? Msg : Msg.substr(0, Bar);
    Box.Body = Bar == std::u16string::npos ? Msg : Msg.substr(Bar + 1);
    Box.Flags = Flags;
    // Runs before the buttons and the checkbox are filled in, so a callback can change the body,
    // but buttons that it sets are replaced.
    if (Callback)
        Callback(Box, Box.Body);
    Box.Buttons = StandardButtons(Flags);
    if (Flags & MBF_DONTSHOWAGAIN) {
        Box.DontShowAgainVisible = true;
        const uint32_t ButtonSet = Flags & 0xF;
        // MB_OK and MB_OKCANCEL are 0 and 1, the sets that only inform; the others ask a question
        // and get the matching wording.
        Box.DontShowAgainCaption = ButtonSet <= MB_OKCANCEL ? DontShowAgainOkCaption : DontAskAgainCaption;
    }
    return Box;
}

// The remembered answer: true when it says not to show the box. Opened is false when the store
// could not be read; then nothing is written afterwards either.
bool RememberedNotToShow(bool& Opened)
{
    Opened = false;
    try {
        TQuickRegIniFile Ini;
        if (Ini.ReadBool(DSTITFSection, DSTITFIdent, false))
            return true;
        Opened = true;
    } catch (const std::exception&) {
    }
    return false;
}

void Remember(bool DontShowAgain)
{
    // A failed write is ignored, since the user's answer still has to reach the caller.
    try {
        TQuickRegIniFile Ini;
        Ini.WriteBool(DSTITFSection, DSTITFIdent, DontShowAgain);
    } catch (const std::exception&) {
    }
}

int32_t ExecuteMsgBox(TMsgBoxContent& Box)
{
    bool Opened = false;
    if (Box.Flags & MBF_DONTSHOWAGAIN) {
        // A box with this flag needs an identifier; with an empty one it is not shown, just as
        // when the store says so.
        if (DSTITFIdent.empty() || RememberedNotToShow(Opened))
            return MsgBoxNotShown;
    }
    // Comes after the check, so a box that stays away does not trigger it.
    if (ActiveBeforeShow)
        ActiveBeforeShow();
    // The box is passed on itself, because the checkbox's final state is read from it afterwards.
    const int32_t Result = ActivePresenter ? ActivePresenter(Box) : RecordMsgBox(Box);
    if (Opened)
        Remember(Box.DontShowAgainChecked);
    return Result;
}

} // namespace

void SetMsgBoxPresenter(TMsgBoxPresenter NewPresenter) { ActivePresenter = std::move(NewPresenter); }

const TMsgBoxPresenter& MsgBoxPresenter() { return ActivePresenter; }

void SetMsgBoxBeforeShow(std::function<void()> BeforeShow) { ActiveBeforeShow = std::move(BeforeShow); }

int32_t ShowMsgBox(const std::u16string& Msg, uint32_t Flags, TMsgBoxCallback Callback)
{
    TMsgBoxContent Box = MakeContent(Msg, Flags, Callback);
    return ExecuteMsgBox(Box);
}

int32_t ShowMsgBoxButtons(const std::u16string& Msg, uint32_t Flags, const std::vector<std::string>& Captions,
                          TMsgBoxCallback Callback)
{
    TMsgBoxContent Box = MakeContent(Msg, Flags, Callback);
    // Own buttons follow the standard ones, and their results count up from MsgBoxFirstOwnButton
    // in the order of the captions.
    for (size_t I = 0; I < Captions.size(); ++I)
        Box.Buttons.push_back({Utf8ToUtf16(Captions[I]), MsgBoxFirstOwnButton + int32_t(I)});
    return ExecuteMsgBox(Box);
}

void MsgBoxHighlightBars(TMsgBoxContent& Box, const std::u16string& Text)
{
    // Works on a copy, since Text may be Box.Body itself.
    std::u16string Marked = Text;
    bool On = false;
    for (char16_t& C : Marked)
        if (C == u'|') {
            // Bars switch in turn: in "a|b|c" the first becomes MarkOn and the second MarkOff, so
            // only b is highlighted. A single bar marks everything up to the end.
            On = !On;
            C = On ? MarkOn : MarkOff;
        }
    Box.Body = std::move(Marked);
}

void InstallMsgBoxHook()
{
    SetMessageBoxHook([](const std::u16string& Caption, const std::u16string& Message, uint32_t Flags) {
        // Joined with a bar so that MakeContent can split caption and body again.
        return ShowMsgBox(Caption + u"|" + Message, Flags);
    });
}
