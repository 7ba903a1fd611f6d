/*
 * Builds the dialog's controls in code and keeps them in step with Dialog, the model that holds
 * the edited links. Handlers pass a control's or a whole panel's values to Dialog; ShowModel
 * copies the model back into the controls. FShowing is true during that copy, and the handlers
 * that test it return at once, so a half-copied panel never overwrites the model.
 * ShowRemoteControlForm creates the form, calls Open and goes modal only if that succeeds. Panel
 * states are read in the constructor and written in FormClose after an accepted close.
 */
#include "engine/midi/MIDIInputForm.h"

#include "Units/base/FormPlacement.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/QuickMemo.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/midi/LinkControllerMenu.h"
#include "engine/midi/LinkFormControls.h"
#include "engine/midi/LinkFormulaCurve.h"
#include "engine/midi/LinkFormulaDisplay.h"
#include "engine/midi/LinkFormulaHighlight.h"
#include "engine/midi/LinkFormulaPresets.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/MIDIEngineLinks.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DesignedControl.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"

#include <algorithm>

TMIDIInputForm* MIDIInputForm = nullptr;

namespace {

// Replaces the buttons' design width of 100 when the dialog holds a single parameter.
constexpr int32_t SingleParamButtonWidth = 76;
// The constructor reads this section and FormClose writes it, so both have to use the same name.
const char* const PanelStatesSection = "General\\MIDIInputForm";

} // namespace

// The order matters: the control pointers have no value until DesignControls has run, the stored
// states need the controls, and the model's flags are then copied from the restored check boxes.
// Settings may be null, in which case the designed states stand.
TMIDIInputForm::TMIDIInputForm(TComponent* AOwner, TRemoteControlLists& Lists, TRemoteControlDialogLinks& DialogLinks,
                               TQuickRegIniFile* SetSettings)
    : TVNBaseVectorForm(AOwner), Dialog(Lists, DialogLinks), Links(DialogLinks), Settings(SetSettings)
{
    {
        // The inner scope ends the bracket as soon as the design is done, before the stored states
        // are applied.
        TLoadingBracket Design(*this);
        DesignControls();
    }
    MIDIInputForm = this;
    SetPopupsDispMetrics(*this);
    // Taken before an error or conflict can recolour a label; ShowModel and ShowFormulaDisplay go
    // back to this colour.
    FLabelColor = ErrorLabel->QuickFont().Color();
    if (Settings) {
        TValueControl* const Kept[] = {MIDICtrlBox, IntCtrlBox, FormulaBox, SmoothingBox, ConflictBox, AutoUpdateBox};
        // The final argument is false to load; FormClose passes true to save.
        ControlsFromToReg(Kept, *Settings, PanelStatesSection, false);
    }
    // Copied by hand so that the model matches the restored ticks whether or not loading them
    // raised a click.
    Dialog.AutoUpdate = AutoUpdateBox->Checked();
    Dialog.ConflictRemoval = ConflictBox->Checked();
    // Hooked up last because ShowModel touches nearly every control. Closing also starts in the
    // model: OnClose sets ModalResult, which ends the modal loop.
    Dialog.OnChange = [this] { ShowModel(); };
    Dialog.OnClose = [this] { ModalResult = mrOk; };
    OnClose = [this](TObject&, TCloseAction&) { FormClose(); };
}

TMIDIInputForm::~TMIDIInputForm()
{
    // Both callbacks capture this form, so they are dropped before its parts are torn down.
    Dialog.OnChange = nullptr;
    Dialog.OnClose = nullptr;
    // Clears the global only if it refers to this form, which lets ShowRemoteControlForm open the
    // next one.
    if (MIDIInputForm == this)
        MIDIInputForm = nullptr;
}

// Rectangles are left, top, right, bottom within the parent: 8 to 332 in the 340 wide client area
// leaves a margin of 8 on both sides. Controls and menus get the form as owner. Handlers are
// attached here but rely on Dialog, which is constructed before this runs.
void TMIDIInputForm::DesignControls()
{
    SetName(u"MIDIInputForm");
    SetCaption(u"Параметры удаленного управления");
    SetBorderStyle(vfbsMinimal);
    SetClientSize(340, 452);

    EventIDSelect = LinkFormControl<TQuickCombo>(this, this, u"EventIDSelect", {8, 30, 332, 50});
    // In the VCL's short|long hint format, an empty part before the bar leaves only the long hint.
    EventIDSelect->Hint = u"|Текущий параметр";
    EventIDSelect->OnChange = [this](TObject&) {
        // ShowModel sets this index too; without the test, showing an event would select it again
        // and start another round.
        if (!FShowing)
            Dialog.SelectEvent(EventIDSelect->ItemIndex());
    };
    RemoteEntrySelect = LinkFormControl<TQuickCombo>(this, this, u"RemoteEntrySelect", {8, 54, 332, 74});
    RemoteEntrySelect->Hint = u"|Текущее назначение";
    RemoteEntrySelect->OnChange = [this](TObject&) {
        if (!FShowing)
            Dialog.ShowEntry(RemoteEntrySelect->ItemIndex());
    };

    MIDICtrlBox = LinkPanel(this, this, u"MIDICtrlBox", {8, 78, 332, 158}, u"MIDI-контроллер");
    PortSelect = LinkFormControl<TVectorDigiWheel>(this, MIDICtrlBox, u"PortSelect", {8, 22, 78, 40});
    PortSelect->SetCaption(u"Порт");
    PortSelect->SetMin(-1);
    PortSelect->SetMax(255);
    ChanSelect = LinkFormControl<TVectorDigiWheel>(this, MIDICtrlBox, u"ChanSelect", {84, 22, 154, 40});
    ChanSelect->SetCaption(u"Канал");
    // Channels count from 1 here, while a MIDI status byte carries 0 to 15.
    ChanSelect->SetMin(1);
    ChanSelect->SetMax(16);
    CtrlSelect = LinkFormControl<TVectorDigiWheel>(this, MIDICtrlBox, u"CtrlSelect", {160, 22, 230, 40});
    CtrlSelect->SetCaption(u"Ctrl");
    CtrlSelect->SetMin(-1);
    // Goes beyond MIDI's own 0 to 127, as the input path also files notes, pressure and bend under
    // controller numbers of its own.
    CtrlSelect->SetMax(999);
    NoteLinkModeBox = LinkFormControl<TQuickCombo>(this, MIDICtrlBox, u"NoteLinkModeBox", {236, 22, 316, 40});
    NoteLinkModeBox->SetCaption(u"Режим");
    // MIDIPanelChange passes the item's position on as NoteMode, so reordering these texts would
    // change what a choice means.
    NoteLinkModeBox->SetItems(LinkFormStrings({u"По умолчанию", u"Удержание", u"Фиксатор", u"Inc", u"Остановка"}));
    AutoUpdateBox = LinkCheckBox(this, MIDICtrlBox, u"AutoUpdateBox", {8, 50, 154, 68}, u"Автопоиск");
    AutoUpdateBox->Hint = u"|^cПросто переместите ваш MIDI контроллер";
    // Needs no FShowing test, since ShowModel never sets this box.
    AutoUpdateBox->OnClick = [this](TObject&) { Dialog.AutoUpdate = AutoUpdateBox->Checked(); };
    OmniBox = LinkCheckBox(this, MIDICtrlBox, u"OmniBox", {160, 50, 316, 68}, u"Omni");
    OmniBox->Hint = u"|Вход поступает на выбранный канал / трек";
    for (TVectorDigiWheel* W : {PortSelect, ChanSelect, CtrlSelect})
        W->OnChange = [this](TObject&) { MIDIPanelChange(); };
    NoteLinkModeBox->OnChange = [this](TObject&) { MIDIPanelChange(); };
    OmniBox->OnClick = [this](TObject&) { MIDIPanelChange(); };
    CtrlMenu = new TPopupMenu(this);
    FillLinkControllerMenu(CtrlMenu->Items(), [this](int32_t Number) {
        // The explicit call after SetValue makes sure the model gets the picked number even if
        // setting the wheel raises no OnChange; a second call would just send the same values.
        CtrlSelect->SetValue(Number);
        MIDIPanelChange();
    });
    CtrlSelect->SetPopupMenu(CtrlMenu);

    IntCtrlBox = LinkPanel(this, this, u"IntCtrlBox", {8, 162, 332, 218}, u"Внутренний контроллер");
    IntCtrlSelect = LinkFormControl<TQuickCombo>(this, IntCtrlBox, u"IntCtrlSelect", {8, 22, 316, 40});
    IntCtrlSelect->OnChange = [this](TObject&) { IntPanelChange(); };
    CanAutomateBox = LinkCheckBox(this, IntCtrlBox, u"CanAutomateBox", {8, 42, 316, 56}, u"Запись автоматизаций");
    CanAutomateBox->OnClick = [this](TObject&) { IntPanelChange(); };

    FormulaBox = LinkPanel(this, this, u"FormulaBox", {8, 222, 332, 330}, u"Сопоставить формулу");
    FormulaEdit = LinkFormControl<TQuickEdit>(this, FormulaBox, u"FormulaEdit", {8, 22, 290, 42});
    FormulaEdit->SetOptions(FormulaEdit->Options() | qmSingleLine);
    FormulaEdit->OnGetDisplayText = [this](TObject&, std::u16string& Text) {
        // Changes the displayed text only; Text() stays plain, and that is what goes to the model.
        Text = HighlightFormulaOperators(Text);
    };
    FormulaEdit->OnExit = [this](TObject&) { FormulaEditExit(); };
    FormulaMenu = new TPopupMenu(this);
    FillLinkFormulaMenu(FormulaMenu->Items(), [this](const std::u16string& Formula) {
        // Picking a preset does not leave the edit, so the exit handler is called directly to
        // apply the formula.
        FormulaEdit->SetText(Formula);
        FormulaEditExit();
    });
    PresetsMenuBtn = LinkFormControl<TQuickBtn>(this, FormulaBox, u"PresetsMenuBtn", {294, 22, 316, 42});
    PresetsMenuBtn->Hint = u"|Пресеты";
    PresetsMenuBtn->SetPopupMenu(FormulaMenu);
    PresetsMenuBtn->SetPopupButton(TMouseButton::mbLeft);
    ErrorLabel = LinkLabel(this, FormulaBox, u"ErrorLabel", {8, 44, 316, 58});
    FGraph = DesignedControl<TQuickPaintBox>(this, FormulaBox, u"FGraph", {8, 60, 316, 102});
    FGraph->OnPaint = [this](TObject&) { GraphPaint(); };
    FGraph->OnMouseMove = [this](TObject&, TShiftState, int32_t X, int32_t) {
        // Turns the mouse column into a formula input, using the current width so the hint follows
        // the graph's size.
        const double In = FormulaCurveInputAt(X, FGraph->Width());
        Links.ShowHint(FormulaCurveHintText(Dialog.DisplayFormula(), In));
    };

    SmoothingBox = LinkPanel(this, this, u"SmoothingBox", {8, 334, 332, 384}, u"Сглаживание");
    UseSmoothingBtn = LinkCheckBox(this, SmoothingBox, u"UseSmoothingBtn", {8, 24, 30, 42}, u"");
    UseSmoothingBtn->Hint = u"|Включить сглаживание автоматизации";
    UseSmoothingBtn->OnClick = [this](TObject&) {
        Dialog.SetUseSmoothing(UseSmoothingBtn->Checked());
        Links.ShowHint(Dialog.SmoothingText());
    };
    SmoothSpeedWheel = LinkFormControl<TVectorWheel>(this, SmoothingBox, u"SmoothSpeedWheel", {36, 20, 62, 46});
    SmoothSpeedWheel->SetCaption(u"Время");
    SmoothSpeedWheel->SetMin(-1024);
    SmoothSpeedWheel->SetMax(1024);
    SmoothSpeedWheel->SetDefaultValue(DefaultSmoothSpeed);
    SmoothSpeedWheel->OnChange = [this](TObject&) {
        // Stops ShowModel's own SetValue from being taken as a new speed and from popping up a
        // hint.
        if (FShowing)
            return;
        Dialog.SetSmoothSpeed(SmoothSpeedWheel->Value());
        // The tick is read back because the model decides whether smoothing is in use after a
        // speed change.
        UseSmoothingBtn->SetChecked(Dialog.UseSmoothing());
        Links.ShowHint(Dialog.SmoothingText());
    };

    ConflictBox = LinkCheckBox(this, this, u"ConflictBox", {8, 390, 332, 408}, u"Удалить конфликты");
    ConflictBox->Hint = u"|Авто-удаление других конфликтующих значений";
    ConflictBox->OnClick = [this](TObject&) { Dialog.ConflictRemoval = ConflictBox->Checked(); };

    ResetBtn = LinkFormControl<TQuickBtn>(this, this, u"ResetBtn", {8, 418, 108, 444});
    ResetBtn->SetCaption(u"Сброс");
    // None of the three buttons closes the form itself; the model does that through
    // Dialog.OnClose.
    ResetBtn->OnClick = [this](TObject&) { Dialog.ResetClick(); };
    SkipBtn = LinkFormControl<TQuickBtn>(this, this, u"SkipBtn", {120, 418, 220, 444});
    SkipBtn->SetCaption(u"Пропуск");
    SkipBtn->OnClick = [this](TObject&) { Dialog.SkipClick(); };
    OkBtn = LinkFormControl<TQuickBtn>(this, this, u"OkBtn", {232, 418, 332, 444});
    OkBtn->SetCaption(u"Принять");
    OkBtn->OnClick = [this](TObject&) { Dialog.AcceptClick(); };
}

bool TMIDIInputForm::Open(const std::vector<int32_t>& EventIDs)
{
    // On false the selectors stay unfilled and the caller must not show the form.
    if (!Dialog.Open(EventIDs))
        return false;
    // These lists are filled once, before ShowModel selects positions in them. The entry list is
    // refilled by ShowModel because it depends on the current event.
    EventIDSelect->SetItems(LinkFormStrings(Dialog.EventTexts()));
    EventIDSelect->SetHints(LinkFormStrings(Dialog.EventOwners()));
    IntCtrlSelect->SetItems(LinkFormStrings(Dialog.IntCtrlItems()));
    IntCtrlBox->SetVisible(Dialog.IntCtrlBoxVisible());
    // Counts the events the model holds, not the ones passed in. With a single one there is
    // nothing to choose or skip, so both controls are hidden and the remaining buttons narrowed.
    if (Dialog.EventIDs().size() == 1) {
        EventIDSelect->SetVisible(false);
        SkipBtn->SetVisible(false);
        OkBtn->SetBounds(OkBtn->Left(), OkBtn->Top(), SingleParamButtonWidth, OkBtn->Height());
        ResetBtn->SetBounds(ResetBtn->Left(), ResetBtn->Top(), SingleParamButtonWidth, ResetBtn->Height());
    }
    ShowModel();
    return true;
}

void TMIDIInputForm::ShowModel()
{
    // Set before the first control is touched and cleared after the last; an early return in
    // between would leave the guarded handlers dead.
    FShowing = true;
    EventIDSelect->SetItemIndex(Dialog.EventIndex());
    const std::vector<std::u16string> Entries = Dialog.EntryTexts();
    RemoteEntrySelect->SetItems(LinkFormStrings(Entries));
    RemoteEntrySelect->SetItemIndex(Dialog.EntryNum());
    // One entry or none offers no choice, so the selector appears from two entries on.
    RemoteEntrySelect->SetVisible(Entries.size() >= 2);
    const TLinkMIDIPanel& M = Dialog.MIDIPanel();
    PortSelect->SetValue(M.Port);
    ChanSelect->SetValue(M.Chan);
    CtrlSelect->SetValue(M.Ctrl);
    NoteLinkModeBox->SetItemIndex(M.NoteMode);
    OmniBox->SetChecked(M.Omni);
    OmniBox->SetEnabled(Dialog.OmniUsable());
    IntCtrlSelect->SetItemIndex(Dialog.IntPanel().IntCtrl);
    CanAutomateBox->SetChecked(Dialog.IntPanel().CanAutomate);
    // An unchanged formula is not assigned again, which leaves the edit undisturbed while other
    // panels change.
    if (FormulaEdit->Text() != Dialog.FormulaText())
        FormulaEdit->SetText(Dialog.FormulaText());
    UseSmoothingBtn->SetChecked(Dialog.UseSmoothing());
    SmoothSpeedWheel->SetValue(Dialog.SmoothSpeed());
    ConflictBox->QuickFont().SetColor(Dialog.HasConflict() ? int32_t(LinkAlertTColor) : FLabelColor);
    // Called while FShowing is still true, so guarded handlers set off by a focus change return at
    // once.
    ShowFormulaDisplay();
    FShowing = false;
}

void TMIDIInputForm::ShowFormulaDisplay()
{
    const TFormulaDisplay& D = Dialog.FormulaDisplay();
    ErrorLabel->SetCaption(D.Message);
    ErrorLabel->Hint = u"|" + D.Message;
    ErrorLabel->QuickFont().SetColor(D.Error ? int32_t(LinkAlertTColor) : FLabelColor);
    FormulaEdit->SetSelColor(D.SelectionColor);
    if (D.Error) {
        // Brings the user back to the faulty part and selects from the error to the end: with
        // ErrorPos 4 in a text of 10 characters, 4 to 10.
        FormulaEdit->SetFocus();
        FormulaEdit->SelFromTo(D.ErrorPos, int32_t(FormulaEdit->Text().size()));
    }
    // GraphPaint reads formula and colour from the model when it paints, so a repaint request is
    // enough.
    FGraph->Invalidate();
}

// Sends the panel as a whole, whichever control changed, then shows the model again so that any
// value it adjusted, and the conflict colour, appear at once.
void TMIDIInputForm::MIDIPanelChange()
{
    if (FShowing)
        return;
    TLinkMIDIPanel M;
    M.Port = PortSelect->Value();
    M.Chan = ChanSelect->Value();
    M.Ctrl = CtrlSelect->Value();
    M.NoteMode = NoteLinkModeBox->ItemIndex();
    M.Omni = OmniBox->Checked();
    Dialog.SetMIDIPanel(M);
    ShowModel();
}

void TMIDIInputForm::IntPanelChange()
{
    if (FShowing)
        return;
    Dialog.SetIntPanel({IntCtrlSelect->ItemIndex(), CanAutomateBox->Checked()});
    ShowModel();
}

// Refreshes only the message, selection and graph. A full ShowModel could replace the text the
// user typed with the model's.
void TMIDIInputForm::FormulaEditExit()
{
    if (FShowing)
        return;
    Dialog.SetFormulaText(FormulaEdit->Text());
    ShowFormulaDisplay();
}

std::u16string TMIDIInputForm::FormulaDisplayText() const { return HighlightFormulaOperators(FormulaEdit->Text()); }

void TMIDIInputForm::GraphPaint()
{
    TDIB* DIB = FGraph->QuickCanvas().FDIB;
    // Without a bitmap there is nothing to draw on.
    if (!DIB)
        return;
    // Without metrics the curve is drawn for 96 pixels per inch, Windows' 100% scale.
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    PaintFormulaCurve(*DIB, {0, 0, FGraph->Width(), FGraph->Height()}, Dialog.DisplayFormula(),
                      Dialog.FormulaDisplay().CurveColor, Metrics ? int32_t(Metrics->PPI) : 96);
}

void TMIDIInputForm::FormClose()
{
    // Any other result leaves the stored panel states and the browser as they were.
    if (ModalResult != mrOk)
        return;
    if (Settings) {
        // Has to list the same controls as the constructor, or a state would be saved and never
        // restored.
        TValueControl* const Kept[] = {MIDICtrlBox, IntCtrlBox, FormulaBox, SmoothingBox, ConflictBox, AutoUpdateBox};
        ControlsFromToReg(Kept, *Settings, PanelStatesSection, true);
    }
    // Several new links are easier to review in the browser than one at a time here.
    TMIDIEngineLinks& Links = MIDIEngineLinks();
    // Links is the local engine interface here and hides the member of that name. Two events open
    // the branch even with automatic viewing off; one event does not.
    if (Links.ProjectBrowserAutoView() || Dialog.EventIDs().size() > 1)
        Links.OpenProjectBrowserBranch(u"&Внешнее управление");
}

void ShowRemoteControlForm(TRemoteControlLists& Lists, TRemoteControlDialogLinks& Links, TQuickRegIniFile* Settings,
                           const std::vector<int32_t>& EventIDs)
{
    // The constructor sets MIDIInputForm, so a second request made during the modal loop ends
    // here.
    if (EventIDs.empty() || MIDIInputForm)
        return;
    TComponent* Owner = Application->MainForm() ? static_cast<TComponent*>(Application->MainForm()) : Application;
    // Lives on the stack: its destructor clears MIDIInputForm on return, whether or not the form
    // was shown.
    TMIDIInputForm Form(Owner, Lists, Links, Settings);
    if (Form.Open(EventIDs))
        Form.ShowModal();
}
