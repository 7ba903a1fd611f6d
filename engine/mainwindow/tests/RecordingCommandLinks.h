/*
 * Turns calls made through the global command links into text that a test can compare. Commands go
 * through Keep into one list in call order, and Take hands that list over and leaves it empty. The
 * queries answer from the public fields, which a test sets beforehand, and leave no line. Only one
 * recorder should live at a time, since the end of either of two would leave no links installed.
 */
#pragma once
// The global commands' links as a recorder: each call kept as a line, answers from its fields;
// installed for its life.
#include <string>
#include <vector>

#include "engine/mainwindow/GlobalCommandLinks.h"
#include "platform/win/CodePage.h"

namespace main_form_test {

class TRecordingCommandLinks final : public TGlobalCommandLinks {
public:
    TRecordingCommandLinks() { InstallGlobalCommandLinks(this); }
    ~TRecordingCommandLinks() override { InstallGlobalCommandLinks(nullptr); }
    // A copy would not install itself, yet its destructor would still clear the installed links.
    TRecordingCommandLinks(const TRecordingCommandLinks&) = delete;
    TRecordingCommandLinks& operator=(const TRecordingCommandLinks&) = delete;

    void MoveSongPosByBars(int32_t Bars) override { Keep("MoveSongPosByBars " + std::to_string(Bars)); }
    int32_t JumpToMarker(int32_t N, bool Select) override
    {
        Keep("JumpToMarker " + std::to_string(N) + (Select ? " select" : ""));
        return 0;
    }
    void SwitchSnap() override { Keep("SwitchSnap"); }
    bool TypingKeyboardOn() override { return TypingOn; }
    bool TypedKeyDown(uint32_t KeyData) override
    {
        // Keeps bits 16 to 23, the scan code in a Windows key message: 0x001E0001 gives
        // "TypedKeyDown 30".
        Keep("TypedKeyDown " + std::to_string((KeyData >> 16) & 0xFF));
        return true;
    }
    // Compares addresses, so while PluginWindow is null no form counts as a plugin window.
    bool IsPluginWindow(const TCustomForm& Form) override { return &Form == PluginWindow; }
    bool BrowserVisible() override { return BrowserShown; }
    void BrowserJumpToFile(const std::u16string& FileName) override { Keep("BrowserJumpToFile " + Utf16ToUtf8(FileName)); }
    void BrowserAddRecentFile(const std::u16string& FileName) override
    {
        Keep("BrowserAddRecentFile " + Utf16ToUtf8(FileName));
    }
    void TogglePicker(int32_t Kind) override { Keep("TogglePicker " + std::to_string(Kind)); }
    std::u16string SaveProjectCommand(bool NewVersion) override
    {
        Keep(NewVersion ? "SaveNewVersion" : "Save");
        return u"Saved";
    }
    void SendControllerText(const std::string& Text) override { Keep("SendControllerText " + Text); }
    void MIDIDevicesChanged() override { Keep("MIDIDevicesChanged"); }
    void ApplySmoothUpdates() override { Keep("ApplySmoothUpdates"); }

    // The lines since the last call.
    std::vector<std::string> Take() { return std::exchange(Calls, {}); }

    bool TypingOn = false;
    bool BrowserShown = false;
    const TCustomForm* PluginWindow = nullptr;

private:
    void Keep(std::string Line) { Calls.push_back(std::move(Line)); }
    std::vector<std::string> Calls;
};

} // namespace main_form_test
