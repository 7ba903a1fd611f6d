#pragma once
// The remote-control link dialog's model: the parameters of one opening, the links of the one
// shown as editable copies plus a new entry, the MIDI and internal panels (exclusive), the
// formula and smoothing with what they display, conflicts, learning a moved control, and
// writing the copies back into the link lists. Its form binds the controls to it. While it
// exists it is the message path's first chance at every control. GUI thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/midi/LinkFormulaDisplay.h"
#include "engine/midi/RemoteControlList.h"
#include "engine/midi/RemoteControlDialogLinks.h"

class TFormulaEval;
class TRemoteControlLists;
struct TMIDIProcessParams;

inline constexpr int32_t DefaultPortSelect = -1, DefaultChanSelect = 1, DefaultCtrlSelect = -1;

// The MIDI panel's controls.
struct TLinkMIDIPanel {
    int32_t Port = DefaultPortSelect; // -1..255
    int32_t Chan = DefaultChanSelect; // 1..16
    int32_t Ctrl = DefaultCtrlSelect; // -1 none, else a controller or pseudo controller
    int32_t NoteMode = 0;             // 0..4
    bool Omni = false;
};

// The internal panel: IntCtrl is the selector's item, 0 "(нет)".
struct TLinkIntPanel {
    int32_t IntCtrl = 0;
    bool CanAutomate = false;
};

class TRemoteControlDialog {
public:
    TRemoteControlDialog(TRemoteControlLists& Lists, TRemoteControlDialogLinks& Links);
    ~TRemoteControlDialog();
    TRemoteControlDialog(const TRemoteControlDialog&) = delete;
    TRemoteControlDialog& operator=(const TRemoteControlDialog&) = delete;

    // Fills the parameter and internal selectors and loads the first; false when no parameter
    // is left to link.
    bool Open(const std::vector<int32_t>& EventIDs);

    // The parameter selector: ids and their numbered texts; the internal selector's items.
    const std::vector<int32_t>& EventIDs() const { return FEventIDs; }
    const std::vector<std::u16string>& EventTexts() const { return FEventTexts; }
    const std::vector<std::u16string>& EventOwners() const { return FEventOwners; }
    int32_t EventIndex() const { return FEventIndex; }
    void SelectEvent(int32_t Index);
    const std::vector<std::u16string>& IntCtrlItems() const { return FIntCtrlItems; }
    bool IntCtrlBoxVisible() const { return FIntCtrlItems.size() > 2; }

    // The entries: "Link " n for the existing links, then "New link".
    std::vector<std::u16string> EntryTexts() const;
    int32_t EntryNum() const { return FEntryNum; }
    void ShowEntry(int32_t Index);
    TRemoteControlList& Entries() { return FEntries; }

    const TLinkMIDIPanel& MIDIPanel() const { return FMIDI; }
    const TLinkIntPanel& IntPanel() const { return FInt; }
    bool OmniUsable() const { return FOmniUsable; }
    // A change in one panel resets the other and checks conflicts.
    void SetMIDIPanel(const TLinkMIDIPanel& Panel);
    void SetIntPanel(const TLinkIntPanel& Panel);

    const std::u16string& FormulaText() const { return FFormulaText; }
    // The edit lost the focus, or a preset was chosen: compiled for display.
    void SetFormulaText(const std::u16string& Text);
    const TFormulaDisplay& FormulaDisplay() const { return FFormulaDisplay; }
    TFormulaEval* DisplayFormula() const { return FTempFormulaEval; }

    bool UseSmoothing() const { return FUseSmoothing; }
    int32_t SmoothSpeed() const { return FSmoothSpeed; }
    void SetUseSmoothing(bool On);
    // Smoothing follows: on for any speed but 0.
    void SetSmoothSpeed(int32_t Speed);
    std::u16string SmoothingText() const;

    bool ConflictRemoval = false; // "Удалить конфликты"
    bool AutoUpdate = false;      // "Автопоиск"
    bool HasConflict() const { return FHasConflict; }
    // With Remove, every conflicting link and entry loses its link kind.
    void CheckConflicts(bool Remove);

    void ResetClick();
    void SkipClick();
    void AcceptClick();
    // The learning hook's answer to a decoded control: 1 taken, 0 a host's event.
    int32_t LearnControl(const TMIDIProcessParams& Params);

    bool Closed() const { return FClosed; }
    // Run when "Пропуск" passes the last parameter; the form ends its modal loop there.
    std::function<void()> OnClose;
    // The panels' values changed from inside (learning, showing an entry): the form reloads.
    std::function<void()> OnChange;

private:
    void LoadEvent(int32_t ID);
    void WriteEntry();
    // CheckConflicts on the entries as written.
    void MarkConflicts(bool Remove);
    void DiscardEntries();
    void ResetMIDIPanel();
    void ResetIntPanel();
    void CompileDisplayFormula();
    void Changed();
    void Close();

    TRemoteControlLists& FLists;
    TRemoteControlDialogLinks& FLinks;
    std::vector<int32_t> FEventIDs;
    std::vector<std::u16string> FEventTexts, FEventOwners;
    int32_t FEventIndex = -1;
    std::vector<std::u16string> FIntCtrlItems;
    std::vector<int32_t> FIntCtrlList; // parallel to the items after "(нет)"
    int32_t FEventID = 0;
    TRemoteControlList FEntries;
    int32_t FEntryNum = -1;
    TLinkMIDIPanel FMIDI;
    TLinkIntPanel FInt;
    bool FOmniUsable = false;
    std::u16string FFormulaText = u"Input";
    TFormulaDisplay FFormulaDisplay;
    TFormulaEval* FTempFormulaEval = nullptr;
    bool FUseSmoothing = false;
    int32_t FSmoothSpeed = DefaultSmoothSpeed;
    bool FHasConflict = false;
    bool FLearned = false;
    int32_t FLastLearnedID = 0;
    bool FClosed = false;
};

// The dialog's own numbering in front of item K (from 1) of Count.
std::u16string NumberedEventText(int32_t K, int32_t Count, const std::u16string& Name);
