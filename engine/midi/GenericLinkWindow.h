#pragma once
// The generic link window's model: the generic links of one or several parameters, edited in
// turn through the controls' values, learned from a moved controller, and written into the
// mapping and its files once the window closes. Its form binds the controls to it. While it is
// open the mapping's message handler learns instead of driving parameters. GUI thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/midi/GenericMidiLink.h"
#include "engine/midi/LinkFormulaDisplay.h"

class TGenericLinkWindowLinks;
class TMIDIInDevice;
struct TMIDIProcessParams;

inline constexpr int32_t LinkSmoothingFlag = 2;

struct TLinkInfo {
    TGenericLinkID Value = MakeGenericLinkID(-1, 0, 0xFFFF); // control 0xFFFF: no controller
    std::u16string Formula = u"Input";
    int32_t Flags = 0;
    int32_t SmoothSpeed = DefaultSmoothSpeed;

    bool operator==(const TLinkInfo&) const = default;
};

struct TEventInfo {
    int32_t EventID = 0;
    int32_t Identifier = 0;
    int32_t WindowParam = 0;
    std::u16string WindowName; // empty: nothing a generic link could drive
    TLinkInfo LinkValue, LinkOriginal, LinkTemporary;
};

// The controls the window edits an entry with.
struct TGenericLinkControls {
    int32_t Port = -1; // -1..255
    int32_t Chan = 1;  // 1..16
    int32_t Ctrl = -1; // -1: no controller
    std::u16string Formula = u"Input";
    bool UseSmoothing = false;
    int32_t SmoothSpeed = DefaultSmoothSpeed;
};

class TGenericLinkWindow {
public:
    explicit TGenericLinkWindow(TGenericLinkWindowLinks& Links);
    ~TGenericLinkWindow();
    TGenericLinkWindow(const TGenericLinkWindow&) = delete;
    TGenericLinkWindow& operator=(const TGenericLinkWindow&) = delete;

    // Loads every port's links and fills the entries; false when no parameter is left (the
    // window does not open then).
    bool Open(const std::vector<int32_t>& EventIDs);
    // Applies what differs from the originals, saves the mapping files and reloads the open
    // ports' links. Once; run however the window closed.
    void Finish();

    std::vector<TEventInfo> EventList;
    int32_t CurrentEventIdx = -1;
    // The selector's items ("1/2 - Name") and their hints (the owners).
    std::vector<std::u16string> EventTexts, EventOwners;
    bool MultiEvent() const { return EventList.size() > 1; }

    TGenericLinkControls Controls;
    bool AutoUpdate = false; // "Автопоиск"
    // The edit lost the focus, or a preset was chosen.
    void SetFormula(const std::u16string& Text);
    const TFormulaDisplay& FormulaDisplay() const { return FFormulaDisplay; }
    TFormulaEval* PreviewFormula() const { return FTempFormulaEval; }

    void ShowEntry(int32_t Index);
    void OkClick();
    void SkipClick();
    void EventSelectChange(int32_t Index);
    void ResetClick();
    // The mapping handler's call while the window is open: every message is taken.
    void LearnControl(const TMIDIInDevice& Device, const TMIDIProcessParams& Params);

    // Run when "Пропуск" or OK passes the last parameter; the form ends its modal loop there.
    std::function<void()> OnClose;
    // The controls changed from inside (learning, showing an entry): the form reloads them.
    std::function<void()> OnChange;

private:
    void ApplyChanges();
    void StopLearning();
    void Changed();

    TGenericLinkWindowLinks& FLinks;
    TFormulaDisplay FFormulaDisplay;
    TFormulaEval* FTempFormulaEval = nullptr;
    int32_t FLastLearnedKey = 0x7FFFFFFF;
    bool FLearning = false;
    bool FFinished = false;
};
