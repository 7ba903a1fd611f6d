#pragma once
// Every message box of the engine goes through one hook that the GUI installs; without a GUI
// the boxes are recorded (the button answer is IDOK) so that runs without a display and tests
// can see what would have been shown.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONERROR = 0x00000010;
constexpr uint32_t MB_ICONINFORMATION = 0x00000040;
constexpr int32_t IDOK = 1;

using TMessageBoxHook = std::function<int32_t(const std::u16string& Caption, const std::u16string& Message, uint32_t Flags)>;

// nullptr: back to recording.
void SetMessageBoxHook(TMessageBoxHook Hook);

struct TShownMessageBox {
    std::u16string Caption;
    std::u16string Message;
    uint32_t Flags;
};
// The boxes recorded while no hook is installed, oldest first; taking them empties the record.
std::vector<TShownMessageBox> TakeShownMessageBoxes();

// The caption is the text before the first "|", the message the text after it; a text without
// "|" is both.
int32_t HintMessageBox(const std::u16string& Text, uint32_t Flags);
void ShowDebugMessage(const std::u16string& Text, bool Show);
