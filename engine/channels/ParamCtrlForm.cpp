/*
 * Shows one event value in a small modal window as a knob or a fader and writes each change
 * straight back to the event. Three controls exist side by side and one is visible; switching
 * carries the value over and resizes the window to fit. Nonzero Flags select a quick mode: no
 * caption bar, the opening mouse press continues as a drag, and releasing it closes the window.
 * ShowParamCtrlForm drives the order: construct and lay out, place, bind to the event, then run
 * modally.
 */
#include "engine/channels/ParamCtrlForm.h"

#include <algorithm>
#include <cstdio>

#include "Units/base/AllTools_Color.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventValues.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/StringList.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Monitors.h"
#include "platform/win/MouseInput.h"

// The open window, or null; set by the constructor and cleared by the destructor.
TParamCtrlForm* ParamCtrlForm = nullptr;

namespace {

// Write, hint, control update, normalised, recorded tweak, modified, recorded list, initial value.
constexpr int32_t ParamCtrlSetFlags = 0x3F5;
// Distance from the window's left edge to the pointer. At 48 the pointer lies within all three
// places below: 32..122, 26..226 and 40..64.
constexpr int32_t ParamCtrlCursorShift = 48;
constexpr TColor ParamCtrlBackColor = 0x2B2721;

// The controls' places at 96 pixels per inch, below the caption bar.
// The value text sits in the knob's lower part, where its rail leaves a gap.
constexpr TRect KnobPlace{32, 6, 32 + 90, 6 + 90};
constexpr TRect HFaderPlace{26, 26, 26 + 200, 26 + 20};
constexpr TRect VFaderPlace{40, 6, 40 + 24, 6 + 120};

const char16_t* const CtrlTypeSection = u"General\\";

// The parent is also the owner and frees the control, so the returned pointer must not be deleted.
template <class T> T* ParamControl(TWinControl* Parent, const char16_t* Name)
{
    T* C = new T(Parent);
    C->SetName(Name);
    C->SetParent(Parent);
    return C;
}

} // namespace

TParamCtrlForm::TParamCtrlForm(TComponent* AOwner, TEventValues& SetValues, TQuickRegIniFile* SetSettings,
                               int32_t SetFlags)
    : TVNBaseVectorForm(AOwner), Flags(SetFlags), Values(SetValues), Settings(SetSettings)
{
    {
        TLoadingBracket Design(*this);
        DesignControls();
    }
    ParamCtrlForm = this;
    // Laid out in the popups' density, as the program's small windows are.
    SetPopupsDispMetrics(*this);
    // Hidden before SetCtrlType below, which starts the content under the caption bar only while
    // that is visible.
    if (Flags)
        NewCaption->SetVisible(false);
    ParamLabel->QuickFont().SetHeight(20);
    ParamLabel->QuickFont().SetWeight(0.5f);
    ParamNameLabel->QuickFont().FYSpacing = 0.9;
    int32_t Type = pcKnob;
    // The section contains the form's name, so DesignControls has to have set it by now.
    if (Settings)
        Type = Settings->ReadInteger(CtrlTypeSection + Name(), u"CtrlType", pcKnob);
    // A stored number may be out of range, and the type is used as an index into WheelT.
    CtrlType = std::clamp(Type, int32_t(pcKnob), int32_t(pcVFader));
    CtrlTypeSelect->SetItemIndex(CtrlType);
    SetCtrlType(CtrlType);
    OnShow = [this](TObject&) { FormShow(); };
    OnClose = [this](TObject&, TCloseAction&) { FormClose(); };
    // Catches a release over the form itself; the controls have their own OnRelease for the same
    // purpose.
    OnMouseUp = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) {
        if (Flags)
            ModalResult = mrOk;
    };
}

TParamCtrlForm::~TParamCtrlForm()
{
    if (ParamCtrlForm == this)
        ParamCtrlForm = nullptr;
}

void TParamCtrlForm::DesignControls()
{
    SetName(u"ParamCtrlForm");
    SetCaption(u"");
    SetColor(ParamCtrlBackColor);
    SetBorderStyle(vfbsMinimal);

    ParamWheel = ParamControl<TVectorWheel>(this, u"ParamWheel");
    ParamHFader = ParamControl<TVectorSlider>(this, u"ParamHFader");
    ParamHFader->SetOrientation(trHorizontal);
    ParamVFader = ParamControl<TVectorSlider>(this, u"ParamVFader");
    ParamVFader->SetOrientation(trVertical);
    // Indexed by control type, so that SetCtrlType can show one by its number.
    WheelT[pcKnob] = ParamWheel;
    WheelT[pcHFader] = ParamHFader;
    WheelT[pcVFader] = ParamVFader;
    for (TBaseVectorWheel* W : WheelT) {
        W->OnChange = [this, W](TObject&) { ControlChange(*W); };
        W->OnRelease = [this](TObject&) {
            if (Flags)
                ModalResult = mrOk;
        };
    }

    ParamLabel = ParamControl<TQuickLabel>(this, u"ParamLabel");
    ParamLabel->SetCaption(u"100%");
    ParamLabel->SetOptions(ParamLabel->Options() | loTransparent | loVCenter | loNoClicks);
    ParamNameLabel = ParamControl<TQuickLabel>(this, u"ParamNameLabel");
    ParamNameLabel->SetOptions(ParamNameLabel->Options() | loTransparent | loVCenter | loWordWrap | loNoClicks);

    // A child of the caption bar, so it disappears with it in quick mode.
    CtrlTypeSelect = ParamControl<TQuickCombo>(NewCaption, u"CtrlTypeSelect");
    CtrlTypeSelect->SetAlign(alLeft);
    CtrlTypeSelect->SetWidth(21);
    CtrlTypeSelect->Hint = u"|Тип управления";
    TStringList Items;
    // The order must match the control types, since the item index is passed to SetCtrlType as the
    // type.
    for (const char16_t* Item : {u"Ручка", u"Горизонтальный фейдер", u"Вертикальный фейдер"})
        Items.Add(Item);
    CtrlTypeSelect->SetItems(Items);
    CtrlTypeSelect->OnChange = [this](TObject&) { SetCtrlType(CtrlTypeSelect->ItemIndex()); };
}

int32_t TParamCtrlForm::Scaled(int32_t V) const
{
    const TDispMetrics* M = GetDispMetrics(*this);
    // Without display metrics the 96-per-inch measure is used as it is.
    return M ? M->ScalePixels(float(V)) : V;
}

void TParamCtrlForm::SetCtrlType(int32_t Type)
{
    // Also covers an item index of -1, when the combo has no selection.
    if (Type < pcKnob || Type > pcVFader)
        return;
    // Read before CtrlType changes, so that it comes from the control the user has been moving.
    const int32_t Value = Shown().Value();
    CtrlType = Type;
    for (int32_t I = 0; I < 3; ++I)
        WheelT[I]->SetVisible(I == Type);
    TBaseVectorWheel& C = Shown();
    C.UpdateValue(Value, false);

    // The content starts below the caption bar, which quick mode hides.
    const TRect Inner = GetInnerRect();
    const int32_t Top0 = NewCaption->Visible() ? NewCaption->Top() + NewCaption->Height() : Inner.Top;
    const TRect& Design = Type == pcKnob ? KnobPlace : Type == pcHFader ? HFaderPlace : VFaderPlace;
    const TRect R{Inner.Left + Scaled(Design.Left), Top0 + Scaled(Design.Top),
                  Inner.Left + Scaled(Design.Right), Top0 + Scaled(Design.Bottom)};
    C.SetBoundsRect(R);
    // The left margin is repeated on the right: unscaled, the knob gives 2 * 32 + 90 = 154, the
    // horizontal fader 252 and the vertical one 104.
    const int32_t W = 2 * (R.Left - Inner.Left) + (R.Right - R.Left);
    int32_t H = 0;
    ParamLabel->SetAlignment(taCenter);
    ParamNameLabel->SetAlignment(taCenter);
    // Captures H by reference and so may only be called once the case below has set it.
    const auto AlongTheBottom = [&] {
        ParamNameLabel->SetBoundsRect(
            {Inner.Left + Scaled(5), Inner.Top + H - Scaled(37), Inner.Left + W - Scaled(5), Inner.Top + H - Scaled(5)});
    };
    switch (Type) {
    case pcKnob:
        H = R.Bottom - Inner.Top + Scaled(29);
        ParamLabel->SetBoundsRect({Inner.Left, R.Top + Scaled(61), Inner.Left + W, R.Top + Scaled(81)});
        AlongTheBottom();
        break;
    case pcHFader: {
        H = R.Bottom - Inner.Top + Scaled(9);
        // Puts the value text's right edge in line with the fader's; the name takes the space to
        // its left.
        const int32_t TextLeft = Inner.Left + W - Scaled(26) - Scaled(42);
        ParamLabel->SetAlignment(taRightJustify);
        ParamLabel->SetBoundsRect({TextLeft, R.Top - Scaled(3) - Scaled(20), TextLeft + Scaled(42), R.Top - Scaled(3)});
        ParamNameLabel->SetAlignment(taLeftJustify);
        ParamNameLabel->SetBoundsRect({Inner.Left + Scaled(26), R.Top - Scaled(17), TextLeft, R.Top - Scaled(1)});
        break;
    }
    case pcVFader:
        H = R.Bottom - Inner.Top + Scaled(51);
        ParamLabel->SetBoundsRect({Inner.Left, R.Bottom - Scaled(3), Inner.Left + W, R.Bottom + Scaled(17)});
        AlongTheBottom();
        break;
    }
    // The user cannot resize the window: its size follows the control.
    const TRect& B = NCBorder();
    const int32_t Right = Inner.Left + W, Bottom = Inner.Top + H;
    // Equal minimum and maximum sizes are what prevents resizing.
    DirectMinMax() = {Right - B.Left, Bottom - B.Top, Right - B.Left, Bottom - B.Top};
    SetInnerBottomRight(Right, Bottom);
}

// Fills all three controls, not just the visible one, so that a later change of type needs no new
// binding. Runs before the window is shown, while ControlChange ignores changes.
void TParamCtrlForm::Bind(int32_t ID)
{
    EventID = ID;
    std::u16string LongName;
    ParamNameLabel->SetCaption(Values.GetEventIDName(ID, LongName));
    const int32_t IDFlags = Values.GetEventRange(ID, FMin, FMax);
    // The hue comes from the low word of the ID, so an event keeps its colour: a low word of 5
    // gives 385 % 360 = 25 degrees. Multiplying by 77 sets neighbouring IDs well apart.
    const TColor Color = HSLToColor(float((ID & 0xFFFF) * 77 % 360) / 360, 0.95f, 0.75f);
    CloseBtn->Control().QuickFont().SetColor(Color);
    CtrlTypeSelect->QuickFont().SetColor(Color);
    ParamLabel->QuickFont().SetColor(Color);
    const int32_t Range = FMax - FMin;
    // The event value is a fraction of the range: 0.5 in a range of 0 to 128 gives 64.
    const int32_t Value = FMin + RoundInt32(Values.GetEventValue(ID) * Range);
    for (TBaseVectorWheel* W : WheelT) {
        W->SetColor(Color);
        W->SetMin(FMin);
        W->SetMax(FMax);
        if (IDFlags & EF_Centred)
            W->SetOptions(W->Options() | wwCentered);
        // At least 1, because ranges below 32 would otherwise divide to 0.
        W->SetMoveSpeed(std::max(1, Range / 32));
        // Few enough steps for a ruler mark on each one.
        if (Range < 32) {
            W->SetRulerBigSteps(0);
            W->SetRulerSmallSteps(Range);
            W->SetOptions(W->Options() | wwTweakSmoothing);
        } else if (IDFlags & EF_Centred) {
            W->SetRulerBigSteps(2);
            W->SetRulerSmallSteps(8);
            // A centred range pauses at its middle, so -64..64 pauses at 0.
            W->SetPauseSteps({(FMin + FMax) / 2});
        }
        W->UpdateValue(Value, false);
        // Outside quick mode the value at opening becomes the control's default.
        if (!Flags)
            W->SetDefaultValue(Value);
    }
    // An on/off value or an empty range is drawn without a rail.
    if (Range < 2) {
        ParamWheel->RailStyle = VWR_None;
        ParamHFader->RailStyle = VSR_None;
        ParamVFader->RailStyle = VSR_None;
    }
    ShowValueText(Shown());
}

// Needs the layout from SetCtrlType, as it lines up the middle of the shown control with the point
// vertically; horizontally the point is the window's left edge.
void TParamCtrlForm::PlaceAt(TPoint Point)
{
    if (Point.X == ParamCtrlAtCursor) {
        TPoint Cursor;
        // When the cursor cannot be read, the middle of the screen serves instead.
        if (GetCursorPos(Cursor))
            Point = {Cursor.X - Scaled(ParamCtrlCursorShift), Cursor.Y};
        else
            Point = {Screen->Width() / 2, Screen->Height() / 2};
    }
    const TBaseVectorWheel& C = Shown();
    int32_t X = Point.X, Y = Point.Y - (C.Top() + C.Height() / 2);
    TMonitor* Monitor = Screen->MonitorFromPoint(Point);
    if (Monitor) {
        const TRect Work = Monitor->WorkareaRect();
        // The outer max makes the left and top edges win when the window is larger than the work
        // area.
        X = std::max(Work.Left, std::min(X, Work.Right - Width()));
        Y = std::max(Work.Top, std::min(Y, Work.Bottom - Height()));
    }
    SetBounds(X, Y, Width(), Height());
}

void TParamCtrlForm::FormShow()
{
    if (!Flags)
        return;
    // The press that opened the window goes on as a drag of the shown control.
    GetCursorPos(cp);
    TBaseVectorWheel& C = Shown();
    const TPoint P = C.ScreenToClient(cp);
    // X goes in the low word and Y in the high one; the 16-bit casts keep a negative X from
    // spilling into Y.
    C.Perform(WM_LBUTTONDOWN, MK_LBUTTON, LPARAM(uint16_t(P.X)) | LPARAM(uint16_t(P.Y)) << 16);
}

void TParamCtrlForm::FormClose()
{
    if (Settings)
        Settings->WriteInteger(CtrlTypeSection + Name(), u"CtrlType", CtrlType);
    if (Flags)
        SetCursorPos(cp.X, cp.Y);
}

void TParamCtrlForm::ControlChange(TBaseVectorWheel& Control)
{
    // Skips changes made before the window is shown and protects the division below from an empty
    // range.
    if (!Visible() || FMax == FMin)
        return;
    const double Norm = double(Control.Value() - FMin) / (FMax - FMin);
    // Events take the fraction scaled to 0..65536: 32 in a range of 0 to 128 is 0.25, written as
    // 16384.
    Values.SetEventValue(EventID, RoundInt32(Norm * 65536), ParamCtrlSetFlags);
    ShowValueText(Control);
}

void TParamCtrlForm::ShowValueText(const TBaseVectorWheel& Control)
{
    // An empty range reads as 0 rather than dividing by zero.
    const double Percent = FMax == FMin ? 0 : double(Control.Value() - FMin) / (FMax - FMin) * 100;
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.1f", Percent);
    // The text is plain ASCII, so each char widens to one UTF-16 unit.
    ParamLabel->SetCaption(std::u16string(Text, Text + std::char_traits<char>::length(Text)));
}

void ShowParamCtrlForm(TEventValues& Values, TQuickRegIniFile* Settings, TPoint Point, int32_t ID, int32_t Flags)
{
    // A call while the window is open closes it and opens no new one, which makes the same command
    // a toggle. Such a call can arrive because ShowModal handles messages while it waits.
    if (ParamCtrlForm) {
        ParamCtrlForm->ModalResult = mrCancel;
        return;
    }
    // Without an event the window controls the main volume.
    if (ID == NoEventID)
        ID = GlobalMainVol;
    TComponent* Owner = Application->MainForm() ? static_cast<TComponent*>(Application->MainForm()) : Application;
    TParamCtrlForm Form(Owner, Values, Settings, Flags);
    Form.PlaceAt(Point);
    Values.MakeLastTweaked(ID);
    Form.Bind(ID);
    // Returns only when the window has closed; the form is a local object and is destroyed right
    // after, which clears ParamCtrlForm.
    Form.ShowModal();
}
