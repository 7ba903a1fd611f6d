/*
 * Builds the modal window for editing controller links and keeps its controls and the model in
 * Window in step. User edits go through StoreControls into Window.Controls, and the model's own
 * changes come back through OnChange to ShowControls; FShowing keeps the second path from
 * triggering the first. A formula takes its own path: it is compiled when the edit is left or a
 * preset is chosen, then shown as message, colours and curve. ShowGenericLinkFormMulti runs the
 * whole life of the window: construct, Open, ShowModal, FinishClosing.
 */
#include "engine/midi/GenericLinkForm.h"

#include "Units/base/FormPlacement.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/QuickMemo.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/midi/GenericLinkWindowLinks.h"
#include "engine/midi/GenericMappings.h"
#include "engine/midi/LinkControllerMenu.h"
#include "engine/midi/LinkFormControls.h"
#include "engine/midi/LinkFormulaCurve.h"
#include "engine/midi/LinkFormulaHighlight.h"
#include "engine/midi/LinkFormulaPresets.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"

#include <algorithm>

TMIDIInputForm_Generic* MIDIInputForm_Generic = nullptr;

namespace {

const char* const GenericStatesSection = "General\\MIDIInputForm_Generic";
constexpr int32_t SettingsIconOpacity = 96;

} // namespace

TMIDIInputForm_Generic::TMIDIInputForm_Generic(TComponent* AOwner, TGenericLinkWindowLinks& WindowLinks,
                                               TQuickRegIniFile* SetSettings)
    : TVNBaseVectorForm(AOwner), Window(WindowLinks), Links(WindowLinks), Settings(SetSettings)
{
    {
        TLoadingBracket Design(*this);
        DesignControls();
    }
    MIDIInputForm_Generic = this;
    SetPopupsDispMetrics(*this);
    // The error label goes back to this ordinary label colour once a formula compiles again.
    FLabelColor = PortNumLabel->QuickFont().Color();
    KeepStates(false);
    // Copied after KeepStates, which may have restored the check box from the settings; the model
    // would otherwise keep its own default of false.
    Window.AutoUpdate = AutoUpdateBox->Checked();
    // Window's constructor has already run its reset without a listener, so ShowControls is first
    // reached from Open, when all the controls exist.
    Window.OnChange = [this] { ShowControls(); };
    Window.OnClose = [this] { ModalResult = mrOk; };
}

TMIDIInputForm_Generic::~TMIDIInputForm_Generic()
{
    // Window is a member and outlives this body, so the callbacks that capture the form are
    // dropped first.
    Window.OnChange = nullptr;
    Window.OnClose = nullptr;
    if (MIDIInputForm_Generic == this)
        MIDIInputForm_Generic = nullptr;
}

void TMIDIInputForm_Generic::DesignControls()
{
    SetName(u"MIDIInputForm_Generic");
    SetCaption(u"Общие настройки связей");
    SetBorderStyle(vfbsMinimal);
    SetClientSize(340, 318);

    SettingsLabel = LinkLabel(this, this, u"SettingsLabel", {312, 4, 332, 24});
    SettingsLabel->SetCaption(u"\uF125");
    SettingsLabel->TextAlpha = SettingsIconOpacity;

    EventIDSelect = LinkFormControl<TQuickCombo>(this, this, u"EventIDSelect", {8, 30, 332, 50});
    EventIDSelect->Hint = u"|Текущий параметр";
    // ShowControls sets the item index as well; without the FShowing test, a change reported from
    // there would start another entry switch in the middle of the display.
    EventIDSelect->OnChange = [this](TObject&) {
        if (!FShowing)
            Window.EventSelectChange(EventIDSelect->ItemIndex());
    };

    MIDICtrlBox = LinkPanel(this, this, u"MIDICtrlBox", {8, 54, 332, 134}, u"MIDI-контроллер");
    PortNumLabel = LinkLabel(this, MIDICtrlBox, u"PortNumLabel", {8, 20, 78, 34});
    PortNumLabel->SetCaption(u"Порт");
    ChanNumLabel = LinkLabel(this, MIDICtrlBox, u"ChanNumLabel", {84, 20, 154, 34});
    ChanNumLabel->SetCaption(u"Канал");
    CtrlNumLabel = LinkLabel(this, MIDICtrlBox, u"CtrlNumLabel", {160, 20, 230, 34});
    CtrlNumLabel->SetCaption(u"Ctrl");
    PortSelect = LinkFormControl<TVectorDigiWheel>(this, MIDICtrlBox, u"PortSelect", {8, 36, 78, 54});
    PortSelect->Hint = u"|^dMIDI вход - номер порта";
    // The limits match the ranges given for TGenericLinkControls: port -1 to 255, channel 1 to 16,
    // and controller -1 for none.
    PortSelect->SetMin(-1);
    PortSelect->SetMax(255);
    ChanSelect = LinkFormControl<TVectorDigiWheel>(this, MIDICtrlBox, u"ChanSelect", {84, 36, 154, 54});
    ChanSelect->Hint = u"|Номер MIDI канала";
    ChanSelect->SetMin(1);
    ChanSelect->SetMax(16);
    CtrlSelect = LinkFormControl<TVectorDigiWheel>(this, MIDICtrlBox, u"CtrlSelect", {160, 36, 230, 54});
    CtrlSelect->Hint = u"|^dПостоянный номер контроллера";
    CtrlSelect->SetMin(-1);
    CtrlSelect->SetMax(999);
    CtrlMenu = new TPopupMenu(this);
    // Stores explicitly, so the model gets the chosen number whether or not SetValue reports a
    // change.
    FillLinkControllerMenu(CtrlMenu->Items(), [this](int32_t Number) {
        CtrlSelect->SetValue(Number);
        StoreControls();
    });
    CtrlSelect->SetPopupMenu(CtrlMenu);
    AutoUpdateBox = LinkCheckBox(this, MIDICtrlBox, u"AutoUpdateBox", {8, 58, 154, 76}, u"Автопоиск");
    AutoUpdateBox->Hint = u"|^cПросто переместите ваш MIDI контроллер";
    AutoUpdateBox->OnClick = [this](TObject&) { Window.AutoUpdate = AutoUpdateBox->Checked(); };

    // The preview stands left of the formula box, as tall as it.
    FGraph = DesignedControl<TQuickPaintBox>(this, this, u"FGraph", {8, 138, 108, 222});
    FGraph->OnPaint = [this](TObject&) { GraphPaint(); };
    FGraph->OnMouseMove = [this](TObject&, TShiftState, int32_t X, int32_t) { GraphMouseMove(X); };
    FormulaBox = LinkPanel(this, this, u"FormulaBox", {112, 138, 332, 222}, u"Сопоставить формулу");
    FormulaEdit = LinkFormControl<TQuickEdit>(this, FormulaBox, u"FormulaEdit", {8, 22, 186, 42});
    FormulaEdit->Hint = u"|Ввод для вывода отображения формулы";
    FormulaEdit->SetOptions(FormulaEdit->Options() | qmSingleLine);
    // Works on the text handed over for display; the formula that gets compiled is read from
    // Text().
    FormulaEdit->OnGetDisplayText = [](TObject&, std::u16string& Text) { Text = HighlightFormulaOperators(Text); };
    // Compiling waits until the edit is left, so a half-typed formula is not reported as an error
    // at each key.
    FormulaEdit->OnExit = [this](TObject&) { FormulaEditExit(); };
    FormulaMenu = new TPopupMenu(this);
    // A preset takes the same path as a typed formula: set the text, then compile and show it.
    FillLinkFormulaMenu(FormulaMenu->Items(), [this](const std::u16string& Formula) {
        FormulaEdit->SetText(Formula);
        FormulaEditExit();
    });
    PresetsMenuBtn = LinkFormControl<TQuickBtn>(this, FormulaBox, u"PresetsMenuBtn", {190, 22, 212, 42});
    PresetsMenuBtn->Hint = u"|Пресеты";
    PresetsMenuBtn->SetPopupMenu(FormulaMenu);
    PresetsMenuBtn->SetPopupButton(TMouseButton::mbLeft);
    ErrorLabel = LinkLabel(this, FormulaBox, u"ErrorLabel", {8, 46, 212, 62});

    SmoothingBox = LinkPanel(this, this, u"SmoothingBox", {8, 226, 332, 276}, u"Сглаживание");
    UseSmoothingBtn = LinkCheckBox(this, SmoothingBox, u"UseSmoothingBtn", {8, 24, 30, 42}, u"");
    UseSmoothingBtn->Hint = u"|Включить сглаживание автоматизации";
    SmoothSpeedWheel = LinkFormControl<TVectorSlider>(this, SmoothingBox, u"SmoothSpeedWheel", {36, 22, 250, 44});
    SmoothSpeedWheel->SetOrientation(trHorizontal);
    SmoothSpeedWheel->Hint = u"|Сглаживать время огибающей";
    SmoothSpeedWheel->SetMin(-1024);
    SmoothSpeedWheel->SetMax(1024);
    SmoothSpeedWheel->SetDefaultValue(DefaultSmoothSpeed);
    SmoothSpeedWheel->SetPauseSteps(SmoothSpeedPauseSteps);
    QuickLabel1 = LinkLabel(this, SmoothingBox, u"QuickLabel1", {256, 24, 316, 42});
    QuickLabel1->SetCaption(u"Время");

    // StoreControls reads all the value controls at once, so these handlers are attached only
    // after the last of them exists and the ranges are set. Attached earlier, a change reported by
    // SetMin or SetMax could reach a control not yet created.
    for (TVectorDigiWheel* W : {PortSelect, ChanSelect, CtrlSelect})
        W->OnChange = [this](TObject&) { StoreControls(); };
    UseSmoothingBtn->OnClick = [this](TObject&) { StoreControls(); };
    SmoothSpeedWheel->OnChange = [this](TObject&) { StoreControls(); };

    ResetBtn = LinkFormControl<TQuickBtn>(this, this, u"ResetBtn", {8, 284, 108, 310});
    ResetBtn->SetCaption(u"Сброс");
    ResetBtn->Hint = u"|Сброс всех настроек";
    // Puts defaults into the controls only; the entry keeps its link until it is accepted.
    ResetBtn->OnClick = [this](TObject&) { Window.ResetClick(); };
    SkipBtn = LinkFormControl<TQuickBtn>(this, this, u"SkipBtn", {120, 284, 220, 310});
    SkipBtn->SetCaption(u"Пропуск");
    SkipBtn->OnClick = [this](TObject&) { Window.SkipClick(); };
    OKBtn = LinkFormControl<TQuickBtn>(this, this, u"OKBtn", {232, 284, 332, 310});
    OKBtn->SetCaption(u"Принять");
    // OkClick reads Window.Controls and not the widgets, so their values, including formula text
    // not yet compiled, are copied there first.
    OKBtn->OnClick = [this](TObject&) {
        StoreControls();
        Window.OkClick();
    };
}

bool TMIDIInputForm_Generic::Open(const std::vector<int32_t>& EventIDs)
{
    if (!Window.Open(EventIDs))
        return false;
    EventIDSelect->SetItems(LinkFormStrings(Window.EventTexts));
    EventIDSelect->SetHints(LinkFormStrings(Window.EventOwners));
    // A single parameter leaves nothing to select or skip to, so both controls are hidden.
    EventIDSelect->SetVisible(Window.MultiEvent());
    SkipBtn->SetVisible(Window.MultiEvent());
    // Window.Open has already called ShowControls through OnChange, but the selector had no items
    // then; this call sets its index again now that they are filled in.
    ShowControls();
    return true;
}

void TMIDIInputForm_Generic::ShowControls()
{
    // C below refers to Window.Controls itself, so a handler storing halfway would overwrite
    // values not shown yet. Going from channel 1 to channel 5, a store set off by the port wheel
    // would read the old 1 back into C.Chan, and the 5 would be lost.
    FShowing = true;
    EventIDSelect->SetItemIndex(Window.CurrentEventIdx);
    const TGenericLinkControls& C = Window.Controls;
    PortSelect->SetValue(C.Port);
    ChanSelect->SetValue(C.Chan);
    CtrlSelect->SetValue(C.Ctrl);
    // An equal text is not set again, so learning a controller leaves an unchanged formula edit
    // alone.
    if (FormulaEdit->Text() != C.Formula)
        FormulaEdit->SetText(C.Formula);
    UseSmoothingBtn->SetChecked(C.UseSmoothing);
    SmoothSpeedWheel->SetValue(C.SmoothSpeed);
    // Runs while FShowing is still set, because it can move the focus, and leaving the formula
    // edit must not compile again from here.
    ShowFormulaDisplay();
    FShowing = false;
}

void TMIDIInputForm_Generic::ShowFormulaDisplay()
{
    const TFormulaDisplay& D = Window.FormulaDisplay();
    ErrorLabel->SetCaption(D.Message);
    ErrorLabel->Hint = u"|" + D.Message;
    ErrorLabel->QuickFont().SetColor(D.Error ? TColor(LinkAlertTColor) : FLabelColor);
    FormulaEdit->SetSelColor(D.SelectionColor);
    // On an error the focus goes back to the edit with everything from the error position to the
    // end selected: for 8 characters and an error at 5, that is 5 to 8.
    if (D.Error) {
        FormulaEdit->SetFocus();
        FormulaEdit->SelFromTo(D.ErrorPos, int32_t(FormulaEdit->Text().size()));
    }
    // The curve is drawn from the formula just compiled, so the graph needs repainting on success
    // and on error.
    FGraph->Invalidate();
}

// The model's controls follow the user's edits, so that learning changes only what it learns.
void TMIDIInputForm_Generic::StoreControls()
{
    // Values being shown come from the model and must not be written back.
    if (FShowing)
        return;
    TGenericLinkControls& C = Window.Controls;
    C.Port = PortSelect->Value();
    C.Chan = ChanSelect->Value();
    C.Ctrl = CtrlSelect->Value();
    C.Formula = FormulaEdit->Text();
    C.UseSmoothing = UseSmoothingBtn->Checked();
    C.SmoothSpeed = SmoothSpeedWheel->Value();
}

void TMIDIInputForm_Generic::FormulaEditExit()
{
    if (FShowing)
        return;
    // SetFormula does not call OnChange, so the form refreshes the message and the curve itself.
    Window.SetFormula(FormulaEdit->Text());
    ShowFormulaDisplay();
}

void TMIDIInputForm_Generic::GraphPaint()
{
    TDIB* DIB = FGraph->QuickCanvas().FDIB;
    if (!DIB)
        return;
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    // Uses 96 pixels per inch when the form has no display metrics.
    PaintFormulaCurve(*DIB, {0, 0, FGraph->Width(), FGraph->Height()}, Window.PreviewFormula(),
                      Window.FormulaDisplay().CurveColor, Metrics ? int32_t(Metrics->PPI) : 96,
                      TFormulaCurveGrid::ByAspect);
}

void TMIDIInputForm_Generic::GraphMouseMove(int32_t X)
{
    // Converts the mouse position to a formula input using the full graph width, the same width
    // the curve is painted with.
    const double In = FormulaCurveInputAt(X, FGraph->Width());
    Links.ShowHint(FormulaCurveHintText(Window.PreviewFormula(), In));
}

void TMIDIInputForm_Generic::KeepStates(bool Save)
{
    // Without a settings store the window still works; its states are then neither restored nor
    // kept.
    if (!Settings)
        return;
    // One list serves both loading and saving, so a control added here is handled in both
    // directions.
    TValueControl* const Kept[] = {MIDICtrlBox, FormulaBox, SmoothingBox, AutoUpdateBox};
    ControlsFromToReg(Kept, *Settings, GenericStatesSection, Save);
}

void TMIDIInputForm_Generic::FinishClosing()
{
    // The links are applied before the window's own states are written; neither step looks at how
    // the window was closed.
    Window.Finish();
    KeepStates(true);
}

void ShowGenericLinkFormMulti(TGenericLinkWindowLinks& Links, TQuickRegIniFile* Settings,
                              const std::vector<int32_t>& EventIDs)
{
    // A modal loop keeps handling messages, so another request can arrive while the window is
    // open; the global pointer turns it away.
    if (EventIDs.empty() || MIDIInputForm_Generic || !Links.Mappings().Mapping())
        return;
    TComponent* Owner = Application->MainForm() ? static_cast<TComponent*>(Application->MainForm()) : Application;
    TMIDIInputForm_Generic Form(Owner, Links, Settings);
    // Open fails before it loads mappings or installs the learner, so there is nothing to finish
    // and the form is simply destroyed.
    if (!Form.Open(EventIDs))
        return;
    Form.ShowModal();
    // Runs for any modal result: entries accepted before an early close are still applied.
    Form.FinishClosing();
}
