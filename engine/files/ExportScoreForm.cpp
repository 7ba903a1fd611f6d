/*
 * Builds the modal score export dialog in code and moves values between its controls and the
 * conversion options. Execute fills a new form through FieldsFromOptions and ShowFields, runs it,
 * and passes FieldsShown to StoreFields only when the result is mrOk. The key is held twice, as
 * the combo's entry and as FKey, and KeyBoxChange brings FKey up to date when the user picks
 * another one. Small helpers place the controls as numbered rows inside panels.
 */
#include "engine/files/ExportScoreForm.h"

#include "Units/base/AllTools_Text.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/QuickMemo.h"
#include "Units/gui/QuickControls.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t ScoreFormWidth = 300;
constexpr int32_t ScoreRowHeight = 20;
constexpr int32_t ScorePanelCaption = 18;
constexpr TColor ScorePanelColor = 0x3B3731;
constexpr TColor ScoreTextColor = 0xD3CFC9;

// Parent is also passed as the owner, so by the VCL's ownership rule the control is freed with it.
// The form's raw pointers must not be deleted separately.
template <class T> T* ScoreControl(TWinControl* Parent, const char16_t* Name, TRect Bounds)
{
    T* C = new T(Parent);
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBoundsRect(Bounds);
    C->QuickFont().SetName("P_Normal");
    C->QuickFont().SetColor(ScoreTextColor);
    return C;
}

// Rows are 22 apart, 20 for the control and 2 for the gap. Row 0 starts at 18 + 4 = 22, and row 2
// runs from 66 to 86.
TRect ScoreRow(int32_t Index, int32_t Left, int32_t Width)
{
    const int32_t Top = ScorePanelCaption + 4 + Index * (ScoreRowHeight + 2);
    return {Left, Top, Left + Width, Top + ScoreRowHeight};
}

// Leaves 6 below the last row: three rows give 18 + 8 + 66 = 92, and row 2 ends at 86.
int32_t ScorePanelHeight(int32_t Rows) { return ScorePanelCaption + 8 + Rows * (ScoreRowHeight + 2); }

TVectorPanel* ScorePanel(TWinControl* Parent, const char16_t* Name, const char16_t* Caption, int32_t Rows,
                         intptr_t Order)
{
    TVectorPanel* P = ScoreControl<TVectorPanel>(Parent, Name, {0, 0, ScoreFormWidth, ScorePanelHeight(Rows)});
    P->SetCaption(Caption);
    P->SetColor(ScorePanelColor);
    P->Tag = Order;
    P->SetAlign(alTop);
    P->SetCaptionHeight(ScorePanelCaption);
    return P;
}

void ScoreLabel(TWinControl* Parent, const char16_t* Name, const char16_t* Caption, int32_t Row)
{
    // Labels cover 8 to 88 and the inputs start at 96, so the two columns do not overlap. A wider
    // label needs the inputs moved as well.
    TQuickLabel* L = ScoreControl<TQuickLabel>(Parent, Name, ScoreRow(Row, 8, 80));
    L->SetOptions(L->Options() | loTransparent | loVCenter);
    L->SetCaption(Caption);
}

TStringList ScoreItems(const std::vector<std::string>& Texts)
{
    TStringList L;
    for (const std::string& T : Texts)
        L.Add(Utf8ToUtf16(T));
    return L;
}

TQuickEdit* ScoreEdit(TWinControl* Parent, const char16_t* Name, const char16_t* Hint, int32_t Row)
{
    // The edit runs from 96 to 292, which leaves the same margin of 8 on the right as the labels
    // have on the left.
    TQuickEdit* E = ScoreControl<TQuickEdit>(Parent, Name, ScoreRow(Row, 96, ScoreFormWidth - 104));
    E->SetOptions(E->Options() | qmSingleLine);
    E->Hint = Hint;
    return E;
}

} // namespace

TExportScoreForm::TExportScoreForm(TComponent* AOwner) : TVNBaseVectorForm(AOwner)
{
    {
        // The inner scope ends the bracket as soon as the controls are built, before the sizing,
        // border and show handler are set.
        TLoadingBracket Design(*this);
        DesignControls();
    }
    SetNoResize();
    SetBorderStyle(vfbsPopup);
    OnShow = [this](TObject&) { FormShow(); };
}

void TExportScoreForm::DesignControls()
{
    SetName(u"ExportScoreForm");
    SetCaption(u"Экспорт как лист с нотами");
    Position = TPosition::poScreenCenter;

    InfoBox = ScorePanel(this, u"InfoBox", u"Инфо", 2, 1);
    ScoreLabel(InfoBox, u"TitleLabel", u"Заголовок", 0);
    TitleEdit = ScoreEdit(InfoBox, u"TitleEdit", u"|Заголовок", 0);
    ScoreLabel(InfoBox, u"InstrumentLabel", u"Субтитр", 1);
    InstrumentEdit = ScoreEdit(InfoBox, u"InstrumentEdit", u"|Субтитр", 1);

    TimeSigBox = ScorePanel(this, u"TimeSigBox", u"Время подписи", 3, 2);
    ScoreLabel(TimeSigBox, u"NumLabel", u"Число", 0);
    NumSelect = ScoreControl<TVectorDigiWheel>(TimeSigBox, u"NumSelect", ScoreRow(0, 96, 40));
    NumSelect->SetMin(1);
    NumSelect->SetMax(32);
    NumSelect->SetNumDigits(2);
    NumSelect->SetCaption(u"4");
    NumSelect->Hint = u"|Время подписи номера";
    ScoreLabel(TimeSigBox, u"DenomLabel", u"Den", 1);
    DenomCombo = ScoreControl<TQuickCombo>(TimeSigBox, u"DenomCombo", ScoreRow(1, 96, 60));
    DenomCombo->SetItems(ScoreItems(ScoreDenominatorList()));
    DenomCombo->Hint = u"Время подписи знаменатель";
    ScoreLabel(TimeSigBox, u"KeyLabel", u"Клавиша", 2);
    KeyBox = ScoreControl<TQuickCombo>(TimeSigBox, u"KeyBox", ScoreRow(2, 96, 120));
    KeyBox->SetItems(ScoreItems(ScoreKeyList()));
    KeyBox->Hint = u"|Клавиша";
    // The handler is set after the items are filled in, so filling the list cannot call it.
    KeyBox->OnChange = [this](TObject&) { KeyBoxChange(); };

    OptionsBox = ScorePanel(this, u"OptionsBox", u"Опции", 1, 3);
    PreviewBox = ScoreControl<TVectorCheckBox>(OptionsBox, u"PreviewBox", ScoreRow(0, 8, 160));
    PreviewBox->SetCaption(u"Просмотр");
    PreviewBox->Hint = u"|Экспорт только первых 4х тактов";
    PreviewBox->SetOptions2(PreviewBox->Options2() | tbStayDown);

    OKBtn = ScoreControl<TQuickBtn>(this, u"OKBtn", {0, 0, 90, ScoreRowHeight + 4});
    OKBtn->SetCaption(u"Начало");
    OKBtn->Tag = 101;
    OKBtn->SetAlign(alCustom);
    OKBtn->SetAccelKey(13);
    // Setting ModalResult is what ends ShowModal. Execute compares it with mrOk, so closing the
    // dialog in another way stores nothing.
    OKBtn->OnClick = [this](TObject&) { ModalResult = mrOk; };

    // The height repeats the row counts given to ScorePanel above: 26 + 70 + 92 + 48 + 20 + 12 =
    // 268. A row added to a panel has to be added here too.
    SetClientSize(ScoreFormWidth, 26 + ScorePanelHeight(2) + ScorePanelHeight(3) + ScorePanelHeight(1) +
                                      ScoreRowHeight + 12);
}

void TExportScoreForm::FormShow() { SetPopupsDispMetrics(*this); }

// The "::" is needed because the member of the same name hides the free function. The index must
// leave out the two headings, since the conversion divides by 15: entry 7 gives C major and entry
// 22 gives A minor.
void TExportScoreForm::KeyBoxChange() { FKey = ::KeyBoxChange(KeyBox->UniqueItemIndex()); }

void TExportScoreForm::ShowFields(const TExportScoreFields& Fields)
{
    PreviewBox->SetChecked(Fields.Preview);
    NumSelect->UpdateValue(Fields.Beats, false);
    DenomCombo->SetItemIndex(Fields.DenominatorIndex);
    // FKey takes the saved key directly, so FieldsShown has a key to return even when the user
    // never touches the key list.
    FKey = Fields.Key;
    KeyBox->SetUniqueItemIndex(Fields.KeyBoxEntry);
    TitleEdit->SetText(Utf8ToUtf16(Fields.Title));
    InstrumentEdit->SetText(Utf8ToUtf16(Fields.Instrument));
}

// The key comes from FKey and is not worked out again from the combo. Texts go back to UTF-8, the
// form in which the options hold them.
TExportScoreFields TExportScoreForm::FieldsShown() const
{
    TExportScoreFields F;
    F.Preview = PreviewBox->Checked();
    F.Beats = NumSelect->Value();
    F.DenominatorIndex = DenomCombo->ItemIndex();
    F.Key = FKey;
    F.KeyBoxEntry = KeyBox->UniqueItemIndex();
    F.Title = Utf16ToUtf8(TitleEdit->Text());
    F.Instrument = Utf16ToUtf8(InstrumentEdit->Text());
    return F;
}

bool TExportScoreForm::Execute(const std::string& Title, const std::string& Subtitle)
{
    // A reference to the shared options, so what StoreFields writes is what the next conversion
    // copies. The form itself is local and is destroyed on return, after its fields have been
    // read.
    TLyConversionOptions& Options = LyConversionOptions();
    TExportScoreForm Form(Application);
    Form.ShowFields(FieldsFromOptions(Options, Title, Subtitle));
    if (Form.ShowModal() != mrOk)
        return false;
    StoreFields(Form.FieldsShown(), Options);
    return true;
}
