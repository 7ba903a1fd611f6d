/*
 * Ties a fixed list of control names to the controls that exist, so their values can be stored,
 * loaded and looked up by name. The constructor does the matching once, and reading, writing and
 * lookups then work on that list alone. An object must therefore be built after the windows it
 * covers, and must not be used once their controls are gone.
 */
#include "engine/mainwindow/SettingsControlValues.h"

#include "Units/controls/MyTransBtn.h"
#include "platform/vcl/Component.h"

namespace {

constexpr char SettingsControlSection[] = "General\\MIDIForm";

} // namespace

// The names must match the components' own exactly. The constructor walks them in this order,
// which is also the order handed to ControlsFromToReg.
const std::array<const char16_t*, 53> SettingsControlNames = {
    u"AdjustChanNameBox", u"DetachPlugsBox",      u"AutoZipBox",          u"AutoSelectBox",
    u"AutoZoomBox",       u"MouseBtnBox",         u"dBMetersBox",         u"HoldClickBox",
    u"SmootherUpdateBox", u"DWMRefreshBox",       u"SmallScrollBox",      u"SplashBox",
    u"MultithreadGenBox", u"MultithreadFXBox",    u"SmartDisBox",         u"AlignTickLengthBox",
    u"WindowLimitBox",    u"FastPrevBox",         u"ReadSampleTempoBox",  u"NoInitControlsBox",
    u"AutoKeepOnDiskBox", u"HPPowerPlanBox",      u"PlugResetBox",        u"PlayTruncatedNotesBox",
    u"PBTrackingModeBox", u"PBTrackingOfsSlider", u"ASIOMixInBSBox",      u"AsioTripleBufBox",
    u"BufLOfsSlider",     u"IPBox",               u"CloseDSBox",          u"SlaveTempoBox",
    u"RecAutoBox",        u"AutoRemoteBox",       u"NoteOnVelLinkSelect", u"ReleaseVelLinkSelect",
    u"KbHoldSupportBox",  u"MuteRelBox",          u"PriorityBox",         u"SafeOverloadBox",
    u"QVRemoteBox",       u"PollBox",             u"HardBufBox",          u"DS_32BitBufBox",
    u"MuteChanSelect",    u"PLMarkerChanSelect",  u"PLLiveChanSelect",    u"MultiChanSelect",
    u"PreviewTrackSelect", u"UndoCapacitySelect", u"UndoKnobBox",         u"AutoSaveBox",
    u"IntSSBtn",
};

std::u16string TOptionButtonValue::GetName() const { return FButton.Name(); }
// The option answers, not the button, so a change made to it elsewhere counts even before the
// button shows it.
bool TOptionButtonValue::GetChecked() const { return FOption; }

void TOptionButtonValue::SetChecked(bool Value)
{
    FButton.SetChecked(Value);
    FOption = Value;
}

int32_t TKeptControlValue::GetValue() const
{
    // A find instead of operator[] keeps a mere read from adding an entry, which would make
    // Stored() true.
    const auto Entry = FKept.find(FName);
    return Entry == FKept.end() ? 0 : Entry->second;
}

TSettingsControlValues::TSettingsControlValues(TComponent* SettingsForm, TCustomQuickBtn* IntSSBtn,
                                               bool& InteractiveSteps)
{
    for (const char16_t* Name : SettingsControlNames) {
        TValueControl* Control = nullptr;
        if (IntSSBtn && Name == std::u16string_view(u"IntSSBtn")) {
            // FOwned keeps this adapter alive while FControls holds its plain pointer; the object
            // stays put when the vector of unique_ptrs grows.
            Control = FOwned.emplace_back(std::make_unique<TOptionButtonValue>(*IntSSBtn, InteractiveSteps)).get();
        } else if (SettingsForm) {
            // A component of that name that is no TValueControl casts to null and is left out,
            // like one not found.
            Control = dynamic_cast<TValueControl*>(SettingsForm->FindComponent(Name));
        }
        if (Control)
            FControls.push_back(Control);
    }
}

TSettingsControlValues::~TSettingsControlValues() = default;

void TSettingsControlValues::Read(TQuickRegIniFile& Ini) { ControlsFromToReg(FControls, Ini, SettingsControlSection, false); }

void TSettingsControlValues::Write(TQuickRegIniFile& Ini) { ControlsFromToReg(FControls, Ini, SettingsControlSection, true); }

TValueControl* TSettingsControlValues::Find(const std::u16string& Name)
{
    for (TValueControl* Control : FControls)
        if (Control->GetName() == Name)
            return Control;
    return nullptr;
}

std::optional<bool> TSettingsControlValues::State(const std::u16string& Name)
{
    // A selector at 3 gives true and one at 0 gives false, while an absent control stays apart
    // from both as nullopt.
    const std::optional<int32_t> V = Value(Name);
    return V ? std::optional<bool>(*V != 0) : std::nullopt;
}

std::optional<int32_t> TSettingsControlValues::Value(const std::u16string& Name)
{
    TValueControl* Control = Find(Name);
    if (!Control)
        return std::nullopt;
    if (TValueCheckBox* Box = Control->AsCheckBox())
        return Box->GetChecked() ? 1 : 0;
    if (TValueSelector* Selector = Control->AsSelector())
        return Selector->GetValue();
    return std::nullopt;
}

void TSettingsControlValues::SetOn(const std::u16string& Name, bool Value)
{
    // An absent control is passed over in silence. A selector gets 1 or 0, so turning on one that
    // stood at 3 leaves it at 1.
    TValueControl* Control = Find(Name);
    if (!Control)
        return;
    if (TValueCheckBox* Box = Control->AsCheckBox())
        Box->SetChecked(Value);
    else if (TValueSelector* Selector = Control->AsSelector())
        Selector->UpdateValue(Value ? 1 : 0, false);
}
