#pragma once
// Main-window commands that act on channels and editors: the global snap and its switch, note
// blending while recording, solo of the control that last had the focus, the progress text of
// the hint bar, pasting a MIDI file into the editor, and the pattern buttons. The menus and
// buttons that call them come with the main window. GUI thread.
#include <cstdint>
#include <string>
#include <vector>

class TChannelRack;
class TProgressGauge;
class TSongRecording;

inline constexpr int32_t NoSnap = 3;
// Kind of a focused control that shows a channel.
inline constexpr int32_t ChannelControlKind = 7;
// The clipboard format of MIDI data.
inline constexpr char16_t MIDIFileClipboardFormat[] = u"Standard MIDI File";

class TChanMainCommandLinks {
public:
    virtual ~TChanMainCommandLinks() = default;
    // After the snap changed: the editors redraw, the snap label shows enabled or not.
    virtual void RefreshEditors() {}
    virtual void ShowSnapLabel(bool /*Enabled*/) {}
    virtual void ShowBlendRecordButton(bool /*Down*/) {}
    virtual void ShowHint(const std::u16string&) {}
    // The control that last had the focus: its kind and tag (event ID); false for none.
    virtual bool LastFocusedControl(int32_t& /*Kind*/, int32_t& /*ID*/) { return false; }
    // Whether the editor window shows the piano roll or the event editor, and the import of
    // MIDI file data into it.
    virtual bool EditorTakesMIDI() { return false; }
    virtual void ImportMIDIIntoEditor(const std::vector<uint8_t>& /*Data*/) {}
    // The next empty pattern is selected (Mode 0 or the second mode, 1), anchored at a point.
    virtual void SelectNextEmptyPattern(int32_t /*Mode*/, int32_t /*X*/, int32_t /*Y*/) {}
    virtual void ShowPatternMenu(int32_t /*X*/, int32_t /*Y*/) {}
};

// A button's place on the screen.
struct TChanCommandButton {
    int32_t Left = 0, Top = 0, Height = 0;
};

class TChanMainCommands {
public:
    explicit TChanMainCommands(TChanMainCommandLinks& Links) : Links(Links) {}

    void SnapSelectChange(int32_t Index);
    void SwitchSnap();
    void SnapLabelMouseDown(bool LeftButton);
    void BlendRecordMenuClick(TSongRecording& Recording);
    void SoloMenuClick(TChannelRack& Rack);
    // Total 0 or less: the thread's progress text alone.
    void ProgressCallBack(TProgressGauge& Gauge, void* Sender, int64_t Pos, int64_t Total);
    // False when the editor or the clipboard had nothing for it.
    bool EEPasteMIDIMenuClick();
    void PatNextEmptyBtnClick(const TChanCommandButton& Button);
    void PatNextEmptyBtnMouseUp(const TChanCommandButton& Button, bool RightButton);
    void PatMenuBtnBeforePopup(const TChanCommandButton& Button, int32_t ClickY);

    TChanMainCommandLinks& Links;
    int32_t Snap = 0;
    int32_t RememberedSnap = 0;
};
