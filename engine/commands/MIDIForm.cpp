/*
 * Builds the settings window's controls in code and moves values between them and the program's
 * data. The constructor creates one group from tables and leaves it reachable by name, and keeps
 * the rest in the form's fields. Once ConnectProjectInfo has supplied the project's texts,
 * ShowProjectInfo copies them into the edits and each change in an edit goes back through
 * StoreProjectInfo. Display scaling is instead copied only when a caller shows or asks for it.
 */
#include "engine/commands/MIDIForm.h"

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickMemo.h"
#include "Units/controls/QuickStringGrid.h"
#include "engine/files/StateSettingsLinks.h"

namespace {

// One table row for a control. Value is the initial state; the default Max of 1 suits check boxes,
// while selectors and sliders state their own. Stored values are found by Name, so a renamed
// control no longer matches its saved setting.
struct TDesignValue {
    const char16_t* Name;
    int32_t Value, Max = 1;
};

// The check boxes whose value the settings store keeps, with their designed state.
constexpr TDesignValue StoredCheckBoxes[] = {
    {u"AdjustChanNameBox", 1}, {u"DetachPlugsBox", 0},     {u"AutoZipBox", 0},          {u"AutoSelectBox", 1},
    {u"AutoZoomBox", 0},       {u"MouseBtnBox", 1},        {u"dBMetersBox", 0},         {u"HoldClickBox", 0},
    {u"SmootherUpdateBox", 1}, {u"DWMRefreshBox", 1},      {u"SmallScrollBox", 0},      {u"SplashBox", 1},
    {u"MultithreadGenBox", 0}, {u"MultithreadFXBox", 0},   {u"SmartDisBox", 1},         {u"AlignTickLengthBox", 0},
    {u"WindowLimitBox", 0},    {u"FastPrevBox", 1},        {u"ReadSampleTempoBox", 1},  {u"NoInitControlsBox", 0},
    {u"AutoKeepOnDiskBox", 1}, {u"HPPowerPlanBox", 1},     {u"PlayTruncatedNotesBox", 0}, {u"PBTrackingModeBox", 0},
    {u"ASIOMixInBSBox", 0},    {u"AsioTripleBufBox", 0},   {u"CloseDSBox", 0},          {u"RecAutoBox", 0},
    {u"AutoRemoteBox", 1},     {u"KbHoldSupportBox", 1},   {u"MuteRelBox", 0},          {u"SafeOverloadBox", 1},
    {u"QVRemoteBox", 0},       {u"UndoKnobBox", 1},
};

// The selectors whose value the settings store keeps: the MIDI channels (0 for none), the
// velocity links, the interpolation and priority choices, the undo capacity and the autosave
// interval.
constexpr TDesignValue StoredSelectors[] = {
    {u"NoteOnVelLinkSelect", 1, 3},  {u"ReleaseVelLinkSelect", 1, 3},  {u"MuteChanSelect", 0, 16},
    {u"PLMarkerChanSelect", 0, 16},  {u"PLLiveChanSelect", 0, 16},     {u"MultiChanSelect", 0, 16},
    {u"PreviewTrackSelect", 0, 125}, {u"UndoCapacitySelect", 100, 999}, {u"AutoSaveBox", 2, 4},
    {u"IPBox", 3, 8},                {u"PriorityBox", 2, 2},
};

constexpr TDesignValue StoredSliders[] = {{u"PBTrackingOfsSlider", 0, 1000}, {u"BufLOfsSlider", 0, 1000}};

constexpr int32_t SearchDirRows = 32;

// The display scaling boxes choose an entry of the ten-entry PPI table.
constexpr int32_t ScalingEntries = 10;

// The form is passed as owner through the constructor and then set as parent. Callers may drop the
// returned pointer, as the table loops do, because the form still holds the control.
template <class TControl>
TControl* Make(TMIDIForm& Form, const char16_t* Name)
{
    auto* Control = new TControl(&Form);
    Control->SetName(Name);
    Control->SetParent(&Form);
    return Control;
}

TQuickCheckBox* CheckBox(TMIDIForm& Form, const char16_t* Name, bool Checked)
{
    auto* Box = Make<TQuickCheckBox>(Form, Name);
    Box->SetChecked(Checked);
    return Box;
}


// The maximum is set before the value, so that UndoCapacitySelect's 100 meets its own range of 999
// and not whatever range a new selector starts with.
TSelector* Selector(TMIDIForm& Form, const char16_t* Name, int32_t Max, int32_t Value)
{
    auto* S = Make<TSelector>(Form, Name);
    S->SetMax(Max);
    S->UpdateValue(Value, false);
    return S;
}

// Keeps the same order as Selector, range first and then value, as with 128 out of 1000 for
// SmoothFactorSlider.
TVectorSlider* Slider(TMIDIForm& Form, const char16_t* Name, int32_t Max, int32_t Value)
{
    auto* S = Make<TVectorSlider>(Form, Name);
    S->SetMax(Max);
    S->UpdateValue(Value, false);
    return S;
}

} // namespace

// The control pointers have no initial values in the class, so each one has to be assigned here
// before any other method runs. A control added to the class needs its line here too.
TMIDIForm::TMIDIForm(TComponent* AOwner) : TVectorForm(AOwner)
{
    SetName(u"MIDIForm");
    SetBounds(0, 0, 740, 580);
    Position = TPosition::poScreenCenter;
    SetBorderStyle(vfbsSizable);
    SetColor(TColor(0x0046413C));
    // No pointer is kept for the controls made by these three loops; other code has to look them
    // up by name.
    for (const TDesignValue& V : StoredCheckBoxes)
        CheckBox(*this, V.Name, V.Value != 0);
    for (const TDesignValue& V : StoredSelectors)
        Selector(*this, V.Name, V.Max, V.Value);
    for (const TDesignValue& V : StoredSliders)
        Slider(*this, V.Name, V.Max, V.Value);
    SlaveTempoBox = CheckBox(*this, u"SlaveTempoBox", false);
    PlugResetBox = CheckBox(*this, u"PlugResetBox", true);
    PollBox = CheckBox(*this, u"PollBox", true);
    HardBufBox = CheckBox(*this, u"HardBufBox", true);
    DS_32BitBufBox = CheckBox(*this, u"DS_32BitBufBox", false);

    AudioOutSelect = Make<TQuickCombo>(*this, u"AudioOutSelect");
    // The handler goes through the method, which looks at OnAudioOutSelectChange when the event
    // comes, so that callback may be set or replaced after construction.
    AudioOutSelect->OnChange = [this](TObject&) { AudioOutSelectChange(); };
    // The MIDI clock, then the six time-code rates.
    SyncTypeSelect = Selector(*this, u"SyncTypeSelect", 6, 0);
    UnderrunsLabel = Make<TQuickLabel>(*this, u"UnderrunsLabel");

    StylesBox = Make<TQuickCombo>(*this, u"StylesBox");
    FancyAnimBox = Selector(*this, u"FancyAnimBox", 3, 2);
    SmoothFactorSlider = Slider(*this, u"SmoothFactorSlider", 1000, 128);
    // A selector's maximum is its last index, so ten entries need 9. RoundedScalingBox does not
    // use the PPI table and has five choices, 0 to 4.
    MainScalingBox = Selector(*this, u"MainScalingBox", ScalingEntries - 1, 0);
    PopupScalingBox = Selector(*this, u"PopupScalingBox", ScalingEntries - 1, 0);
    ToolbarScalingBox = Selector(*this, u"ToolbarScalingBox", ScalingEntries - 1, 0);
    CursorScalingBox = Selector(*this, u"CursorScalingBox", ScalingEntries - 1, 0);
    RoundedScalingBox = Selector(*this, u"RoundedScalingBox", 4, 0);
    TruePPISlider = Slider(*this, u"TruePPISlider", 1000, 0);
    ThickPixelsBox = CheckBox(*this, u"ThickPixelsBox", false);

    SearchDirList = Make<TQuickStringGrid>(*this, u"SearchDirList");
    // The header, then one row a folder: the browse glyph, the folder and its display name.
    SearchDirList->SetColCount(3);
    // Row 0 is the header, so the folders take rows 1 to 32 of 33.
    SearchDirList->SetRowCount(1 + SearchDirRows);
    SearchDirList->SetFixedCols(1);
    TitleEdit = Make<TQuickEdit>(*this, u"TitleEdit");
    AuthorEdit = Make<TQuickEdit>(*this, u"AuthorEdit");
    InfoEdit = Make<TQuickMemo>(*this, u"InfoEdit");
    URLEdit = Make<TQuickEdit>(*this, u"URLEdit");
    // The list's type is spelled out because the edits and the memo have different pointer types,
    // from which no common one is deduced. Through their shared base all four get the same
    // handler.
    for (TQuickCustomMemo* Edit : std::initializer_list<TQuickCustomMemo*>{TitleEdit, AuthorEdit, InfoEdit, URLEdit})
        Edit->OnChange = [this](TObject&) { StoreProjectInfo(); };
    AboutVersionLabel = Make<TQuickLabel>(*this, u"AboutVersionLabel");
}

void TMIDIForm::CreateParams(TCreateParams& Params)
{
    // The base class fills Params first; setting the window class name before that call could let
    // the base replace it.
    TVectorForm::CreateParams(Params);
    Params.WinClassName = "TMIDIForm";
}

// The counterpart of DisplayScalingChoice: a field added to the choice needs a line in both, or a
// choice that is shown and read back loses it.
void TMIDIForm::ShowDisplayScaling(const TDisplayScalingChoice& Choice)
{
    MainScalingBox->UpdateValue(Choice.Main, false);
    PopupScalingBox->UpdateValue(Choice.Popups, false);
    ToolbarScalingBox->UpdateValue(Choice.Toolbars, false);
    CursorScalingBox->UpdateValue(Choice.Cursors, false);
    RoundedScalingBox->UpdateValue(Choice.Rounded, false);
    TruePPISlider->UpdateValue(Choice.TruePPI, false);
    ThickPixelsBox->SetChecked(Choice.ThickPixels);
}

// Reads the controls at the moment of the call; the form keeps no copy of the choice that was last
// shown.
TDisplayScalingChoice TMIDIForm::DisplayScalingChoice() const
{
    TDisplayScalingChoice Choice;
    Choice.Main = MainScalingBox->GetValue();
    Choice.Popups = PopupScalingBox->GetValue();
    Choice.Toolbars = ToolbarScalingBox->GetValue();
    Choice.Cursors = CursorScalingBox->GetValue();
    Choice.Rounded = RoundedScalingBox->GetValue();
    Choice.TruePPI = TruePPISlider->GetValue();
    Choice.ThickPixels = ThickPixelsBox->Checked();
    return Choice;
}

// Only the pointer is kept, and later edits write through it, so Info must stay alive until
// another one or nullptr is connected. Connecting nullptr leaves the edits' texts on display and
// stops them from being stored.
void TMIDIForm::ConnectProjectInfo(TProjectInfoTexts* Info)
{
    FProjectInfo = Info;
    ShowProjectInfo();
}

void TMIDIForm::ShowProjectInfo()
{
    if (!FProjectInfo)
        return;
    // A change event here would run StoreProjectInfo with just the title updated, and the other
    // edits' old texts would overwrite the author, comments and URL about to be shown.
    TitleEdit->SetText_NoChange(FProjectInfo->Title);
    AuthorEdit->SetText_NoChange(FProjectInfo->Author);
    InfoEdit->SetText_NoChange(FProjectInfo->Comments);
    URLEdit->SetText_NoChange(FProjectInfo->URL);
}

// Stores all four texts whichever edit changed, so the edits must already show the connected
// project. With nothing connected, typing has no effect outside the window.
void TMIDIForm::StoreProjectInfo()
{
    if (!FProjectInfo)
        return;
    FProjectInfo->Title = TitleEdit->Text();
    FProjectInfo->Author = AuthorEdit->Text();
    FProjectInfo->Comments = InfoEdit->Text();
    FProjectInfo->URL = URLEdit->Text();
}

void TMIDIForm::AudioOutSelectChange()
{
    // Calling an empty std::function throws, so with no callback set the selection change does
    // nothing more.
    if (OnAudioOutSelectChange)
        OnAudioOutSelectChange();
}

std::u16string SelectedItemText(const TQuickCombo& Box)
{
    // Both ends are checked: a negative index means no selection, and an index at or past the item
    // count also gives an empty text.
    const int32_t Index = Box.ItemIndex();
    return Index >= 0 && Index < Box.Items().Count() ? Box.Items().Strings(Index) : std::u16string();
}
