#pragma once
// The calls behind every question, warning and error of the program. A text is a caption, a
// bar "|" and the body (a text without a bar is both); the box shows the buttons the flags ask
// for plus the caller's own, and answers the button's result. With MBF_DONTSHOWAGAIN the user
// may ask never to see the box again: the answer is kept in the registry under DSTITFIdent.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Units/base/MessageBoxHook.h"

// Bits 0-3: the standard buttons.
constexpr uint32_t MB_OKCANCEL = 1;
constexpr uint32_t MB_YESNOCANCEL = 3;
constexpr uint32_t MB_YESNO = 4;
constexpr uint32_t MB_RETRYCANCEL = 5; // Cancel only
// Bits 4-7: the icon.
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONASTERISK = 0x40;
constexpr uint32_t MBF_TEXTFILE = 0x10000;      // the body names a file to show
constexpr uint32_t MBF_DONTSHOWAGAIN = 0x20000; // remembered answers
constexpr uint32_t MBF_STACKBUTTONS = 0x40000;  // buttons in one column
constexpr uint32_t MBF_WIDE = 0x80000;          // up to three quarters of the screen wide

constexpr int32_t IDCANCEL = 2; // also when the box is closed
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;
constexpr int32_t MsgBoxFirstOwnButton = 256; // + the index of a caller's button
constexpr int32_t MsgBoxNotShown = 512;       // a remembered answer applied

struct TMsgBoxButton {
    std::u16string Caption;
    int32_t Result;
    bool operator==(const TMsgBoxButton&) const = default;
};

// What one box shows; the window lays it out and runs it.
struct TMsgBoxContent {
    std::u16string Caption;
    std::u16string Body; // with MBF_TEXTFILE the name of the file the body shows
    uint32_t Flags = 0;
    std::vector<TMsgBoxButton> Buttons;
    bool DontShowAgainVisible = false;
    std::u16string DontShowAgainCaption;
    bool DontShowAgainChecked = false; // as the user left it
};

// Called with the box and its body before it is laid out; it may replace the body.
using TMsgBoxCallback = void (*)(TMsgBoxContent& Box, const std::u16string& Text);

// Shows the box modally; answers the modal result (IDCANCEL when closed) and leaves the check
// box's state in the content.
using TMsgBoxPresenter = std::function<int32_t(TMsgBoxContent& Box)>;
// nullptr: back to the recording presenter (MsgBoxRecorder.h).
void SetMsgBoxPresenter(TMsgBoxPresenter Presenter);
const TMsgBoxPresenter& MsgBoxPresenter();
// Runs before any box shows, so that nothing of the program's hides it; nullptr: nothing.
void SetMsgBoxBeforeShow(std::function<void()> BeforeShow);

// The registry key of the remembered answers, and the value name of the next box that uses
// them (callers set it just before the call).
extern std::u16string DSTITFSection;
extern std::u16string DSTITFIdent;

int32_t ShowMsgBox(const std::u16string& Msg, uint32_t Flags, TMsgBoxCallback Callback = nullptr);
// Captions (UTF-8) become buttons after the standard ones, answering 256 + their index.
int32_t ShowMsgBoxButtons(const std::u16string& Msg, uint32_t Flags, const std::vector<std::string>& Captions,
                          TMsgBoxCallback Callback = nullptr);
// Turns the bars of the text into marks, alternately on (U+E411) and off (U+E4FF), as the body.
void MsgBoxHighlightBars(TMsgBoxContent& Box, const std::u16string& Text);

// At the GUI's start-up: the boxes of every unit go through ShowMsgBox from then on.
void InstallMsgBoxHook();
