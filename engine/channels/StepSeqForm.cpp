/*
 * Builds the channel rack window and ties its controls to the model. Construction runs in one
 * order: controls, handlers, scaled lengths and, last, the global pointer. The handlers hold
 * little logic and mostly pass on to FModel.Main, the layout or the filter group methods. Rows are
 * made on demand by MakeRow, owned by FRows and found again by channel address. Methods that move
 * a row or bring one into view lay the rack out first and scroll second, because scrolling reads
 * the positions the layout leaves on the buttons.
 */
#include "engine/channels/StepSeqForm.h"

#include "engine/channels/ChanListSelection.h"

#include <algorithm>
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/NumB.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSelectBtn.h"
#include "engine/channels/ChannelSetBtn.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "platform/vcl/DesignedControl.h"
#include "platform/vcl/Gestures.h"
#include "platform/win/DragDrop.h"

TStepSeqForm* StepSeqForm = nullptr;

namespace {

// Owner frees the item, so callers keep only a plain pointer; Parent decides where it shows, in
// the order of the calls.
TMenuItem* RackMenuItem(TComponent* Owner, TMenuItem& Parent, const char16_t* Name, const char16_t* Caption)
{
    auto* I = new TQuickMenuItem(Owner);
    I->SetName(Name);
    I->Caption = Caption;
    Parent.Add(I);
    return I;
}

constexpr int32_t SwingSliderFlags =
    EV_Write | EV_ShowHint | EV_PassOn | EV_Tweak | EV_Modified | EV_RecordedList | EV_InitValue;

} // namespace

// GridRack takes its parts from the Model argument, not from FModel: members are built in
// declaration order, and FModel comes after GridRack. Layout is declared before it and already
// exists.
TStepSeqForm::TStepSeqForm(TComponent* AOwner, TWinControl* Parent, const TStepSeqModel& Model)
    : TChildVectorForm(AOwner),
      GridRack{Model.Steps, Model.StepLinks, Layout, *this},
      FModel(Model)
{
    if (Parent)
        SetParent(Parent);
    SetName(u"StepSeqForm");
    SetCaption(u"Стойка каналов");
    SetBorderStyle(vfbsSizable);
    // The rectangles in CreateDesign are drawn for this size. Set it first, since right-anchored
    // header controls keep the distance from the edge that they have at this width.
    SetBounds(0, 0, 720, 420);
    // Must come before HookEvents, which assigns handlers through pointers that are null until the
    // controls exist.
    CreateDesign();
    HookEvents();
    // Has to precede the Scaled calls below; while the form has no metrics, Metrics() falls back
    // to an unscaled set.
    SetMainDispMetrics(*this);
    // FormCreate: the lengths at the window's scaling.
    GridMargin = std::max(1, int32_t(RoundInt32(Metrics().HalfPixelSizeR)));
    BaseStepWidth = Scaled(16);
    RowHeight = Scaled(30);
    GridHeight = RowHeight;
    Layout.StepWidth = BaseStepWidth;
    Layout.RowHeight = RowHeight;
    Layout.Margin = GridMargin;
    Layout.TrailWidth = BaseStepWidth;
    // Published last, so code that reaches the rack through the global finds its controls and
    // lengths already set.
    StepSeqForm = this;
}

TStepSeqForm::~TStepSeqForm()
{
    // Another form may have taken the global since; only the one it points to clears it.
    if (StepSeqForm == this)
        StepSeqForm = nullptr;
    // The drop target holds a reference to this form, so it is withdrawn while the window still
    // exists. HandleAllocated comes first because Handle() would create a window just to revoke
    // it.
    if (FDropTarget && HandleAllocated())
        RevokeDragDrop(Handle());
    // The rows' controls live on BackWP: free them while it stands.
    FRows.clear();
}

// Rectangles are left, top, right, bottom in design pixels. The form owns each control, so the
// member pointers are never deleted by hand.
void TStepSeqForm::CreateDesign()
{
    TopPanel = DesignedControl<TNewCaption>(this, this, u"TopPanel", {0, 0, 720, 24});
    TopPanel->SetAlign(alTop);
    SSPlayBtn = DesignedControl<TQuickBtn>(this, TopPanel, u"SSPlayBtn", {4, 2, 24, 22});
    SSPlayBtn->Hint = u"|^dВоспроизвести / остановить паттерн";
    SSPlayBtn->SetStayDown(true);
    IntSSBtn = DesignedControl<TQuickBtn>(this, TopPanel, u"IntSSBtn", {28, 2, 48, 22});
    IntSSBtn->Hint = u"|Интерактивный степсеквенсор / обзор в пианоролле";
    IntSSBtn->SetStayDown(true);
    // The button starts pressed, but no handler is attached yet, so InteractiveSteps in the model
    // is not written here.
    IntSSBtn->SetDown(true);
    // The swing controls and the options button keep to the header's right end.
    Tool_DefaultBox = DesignedControl<TVectorCheckBox>(this, TopPanel, u"Tool_DefaultBox", {590, 4, 606, 20});
    Tool_DefaultBox->SetCaption(u"Свинг");
    Tool_DefaultBox->Hint = u"|Включить свинг для этого паттерна";
    ShuffleLabel = DesignedControl<TQuickLabel>(this, TopPanel, u"ShuffleLabel", {608, 4, 640, 20});
    ShuffleLabel->SetCaption(u"Свинг");
    ShuffleSlider = DesignedControl<TVectorSlider>(this, TopPanel, u"ShuffleSlider", {642, 4, 694, 20});
    ShuffleSlider->Hint = u"|^?49^^b^aОсновной свинг";
    TakeEventRange(*ShuffleSlider, GlobalSwing);
    MenuBtn = DesignedControl<TSysBtn>(this, TopPanel, u"MenuBtn", {696, 2, 716, 22});
    MenuBtn->Hint = u"|Опции канала";
    for (TControl* C : {static_cast<TControl*>(Tool_DefaultBox), static_cast<TControl*>(ShuffleLabel),
                        static_cast<TControl*>(ShuffleSlider), static_cast<TControl*>(MenuBtn)})
        C->SetAnchors(akTop | akRight);
    FilterLabel = DesignedControl<TQuickLabel>(this, TopPanel, u"FilterLabel", {40, 4, 58, 20});
    FilterSelect = DesignedControl<TQuickCombo>(this, TopPanel, u"FilterSelect", {60, 2, 180, 22});
    FilterSelect->Hint = u"|^d^^PgUp/PgDn^Канальный фильтр отображения";
    SSGroupMenu = new TQuickPopupMenu(this);
    SSGroupMenu->SetName(u"SSGroupMenu");
    SSFilterAddMenu = RackMenuItem(this, SSGroupMenu->Items(), u"SSFilterAddMenu", u"&Добавить группу фильтров");
    SSFilterDelMenu = RackMenuItem(this, SSGroupMenu->Items(), u"SSFilterDelMenu", u"&Удалить группу фильтров");
    SSFilterRenameMenu =
        RackMenuItem(this, SSGroupMenu->Items(), u"SSFilterRenameMenu", u"&Переименовать группу фильтров");

    BottomPanel = DesignedControl<TVectorPanel>(this, this, u"BottomPanel", {0, 396, 720, 420});
    BottomPanel->SetAlign(alBottom);
    PosLEDPanel = DesignedControl<TQuickPaintBox>(this, BottomPanel, u"PosLEDPanel", {0, 0, 256, 8});
    PosLEDPanel->Hint = u"|Проиграть шаг";
    PosLEDPanel->SetColor(TColor(0x332F2A)); // a dark strip, on which the play step's cell shows
    AddChanBtn = DesignedControl<TQuickBtn>(this, BottomPanel, u"AddChanBtn", {4, 4, 24, 20});
    AddChanBtn->Hint = u"|Добавить новый канал";
    TimeScroller = DesignedControl<TNumBar>(this, BottomPanel, u"TimeScroller", {0, 10, 256, 22});

    BackWP = DesignedControl<TVectorPanel>(this, this, u"BackWP", {0, 24, 720, 396});
    BackWP->SetAlign(alClient);
    // Gives the selector its first items and, with ChanFilter still -1, selects the first one.
    // OnChange is hooked later, so filling it here cannot apply a filter.
    RefreshFilterItems();
}

void TStepSeqForm::HookEvents()
{
    ShuffleSlider->OnChange = [this](TObject&) {
        // The event to set is read from the slider's Tag, so the handler itself names none.
        SetEventValue(int32_t(ShuffleSlider->Tag), ShuffleSlider->Value(), SwingSliderFlags);
    };
    IntSSBtn->OnClick = [this](TObject&) {
        FModel.Rack.StepView.InteractiveSteps = IntSSBtn->Down();
        // With no channels there are no rows to lay out or refresh; the new mode is already stored
        // for when some are added.
        if (FModel.Rack.ChanList.Count() == 0)
            return;
        RearrangeChannels(false);
        FModel.Main.UpdateStepsShown();
        FModel.Steps.UpdateChannelPatternViews();
    };
    SSPlayBtn->OnClick = [this](TObject&) { FModel.Main.PlayPattern(SSPlayBtn->Down()); };
    SSPlayBtn->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
        if (Button == TMouseButton::mbRight)
            FModel.Main.StopPlayback();
    };
    AddChanBtn->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
        if (Button == TMouseButton::mbRight)
            FModel.Main.ShowPluginPicker();
        else if (Button == TMouseButton::mbLeft)
            FModel.Main.ShowAddChannelMenu(AddChanBtn->ClientToScreen({X, Y}));
    };
    FilterSelect->OnChange = [this](TObject&) {
        // Item 0 is the entry for all channels, item 1 the separator, and groups start at item 2.
        // So item 5 gives group 3, while items 0 and 1 give -2 and -1, both held at -1 for no
        // filter.
        ChanFilter = std::max(-1, FilterSelect->ItemIndex() - 2);
        // While updates are suspended the choice is remembered, but the list and the rows stay as
        // they are.
        if (!FUpdateSuspended)
            ApplyChanFilter();
    };
    FilterSelect->OnGetItemFlags = [](TObject&, int32_t, TCIFlags& Flags) { Flags |= 1; };
    FilterSelect->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
        if (Button == TMouseButton::mbMiddle && ChanFilter >= 0)
            FilterMenuRename();
        else if (Button == TMouseButton::mbRight) {
            // Brings the items' enabled states up to date before the menu opens at the selector's
            // lower left corner.
            SSGroupMenuPopup();
            const TPoint At = FilterSelect->ClientToScreen({0, FilterSelect->Height()});
            SSGroupMenu->Popup(At.X, At.Y);
        }
    };
    SSGroupMenu->OnPopup = [this](TObject&) { SSGroupMenuPopup(); };
    SSFilterAddMenu->OnClick = [this](TObject&) { FilterMenuAdd(); };
    SSFilterDelMenu->OnClick = [this](TObject&) { FilterMenuDelete(); };
    SSFilterRenameMenu->OnClick = [this](TObject&) { FilterMenuRename(); };
    TimeScroller->SetOnChange([this](TObject&) { TimeScrollerChange(); });
    PosLEDPanel->OnPaint = [this](TObject&) { PaintPosLEDs(); };
    TopPanel->EasyMove = false;
    TopPanel->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
        TopPanelMouseDown(Button, Shift, X, Y);
    };
    TopPanel->OnMouseMove = [this](TObject&, TShiftState, int32_t, int32_t Y) { TopPanelMouseMove(Y); };
    TopPanel->OnMouseUp = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) {
        // Capture is released only if a height drag was running, so a release that ends some other
        // action leaves the mouse alone. Whichever button goes up ends the drag.
        if (CurrentAction == RackHeightDragAction) {
            CurrentAction = 0;
            TopPanel->SetMouseCapture(false);
        }
    };
    BottomPanel->OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int32_t X, int32_t Y) {
        BottomPanelMouseDown(X, Y);
    };
    BottomPanel->OnMouseMove = [this](TObject&, TShiftState Shift, int32_t, int32_t Y) { BottomPanelMouseMove(Shift, Y); };
    BackWP->OnMouseDown = [this](TObject& Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
        ForwardPanning(static_cast<TControl&>(Sender), Button, Shift, X, Y);
    };
    BackWP->OnMouseMove = [this](TObject&, TShiftState Shift, int32_t X, int32_t Y) { BackWPMouseMove(Shift, X, Y); };
    // The wheel over the rows changes the pattern; it never scrolls them.
    BackWP->OnMouseWheel = [this](TObject&, TShiftState Shift, int32_t Delta, TPoint, bool& Handled) {
        Handled = FormMouseWheel(Shift, Delta);
    };
    // One scroller line is one row. RowHeight is read at the time of the call, which matters
    // because it gets its scaled value only after the handlers are hooked.
    BackWP->OnAdjustScroller = [this](TObject&, TNumBar& Scroller) { Scroller.SetLineSize(RowHeight); };
    BackWP->Touch.InteractiveGestures = igPan;
    BackWP->OnGesture = [this](TObject&, const TGestureEventInfo& Info, bool& Handled) {
        BackWPGesture(Info);
        Handled = true;
    };
}

const TDispMetrics& TStepSeqForm::Metrics() const
{
    const TDispMetrics* M = GetDispMetrics(*this);
    if (M)
        return *M;
    // Static, so that the returned reference outlives the call.
    static const TDispMetrics Unscaled;
    return Unscaled;
}

int32_t TStepSeqForm::Scaled(float Length) const { return Metrics().ScalePixels(Length); }

int32_t TStepSeqForm::StepButtonWidth() const
{
    // One sixth of the strip's width, rounded down: 100 pixels give 16. A strip narrower than 6
    // would give 0, so it falls back to the base width, as a missing strip does.
    return StepButtonStrip && StepButtonStrip->Width() >= 6 ? StepButtonStrip->Width() / 6 : BaseStepWidth;
}

// At least 1, so that a song value of 0 cannot reach a caller that divides by it.
int32_t TStepSeqForm::StepsPerBeat() const { return std::max(1, FModel.Rack.Song.StepsPerBeat); }

int32_t TStepSeqForm::CurrentSSLength() const
{
    const TSongState& Song = FModel.Rack.Song;
    // CurPatNum must be a valid index into PatternTable; it is not checked here.
    return Song.PatternTable[size_t(Song.CurPatNum)].SSLength;
}

// Compares addresses rather than ChanIndex, so a row still belongs to its channel after channels
// are moved or inserted.
TRackRow* TStepSeqForm::RowOf(const TPublicChannel& C)
{
    for (auto& Row : FRows)
        if (&Row->Channel == &C)
            return Row.get();
    return nullptr;
}

TRackRow& TStepSeqForm::MakeRow(TPublicChannel& C)
{
    if (TRackRow* Row = RowOf(C))
        return *Row;
    // Rows are held by unique_ptr, so references handed out earlier stay valid when the vector
    // grows.
    FRows.push_back(std::make_unique<TRackRow>(*BackWP, C, GridRack, FSelectButtons, FModel.Main));
    return *FRows.back();
}

void TStepSeqForm::RepaintChannelLamp(int32_t Chan)
{
    // An index outside the list, or a channel that has no row yet, is ignored.
    if (Chan >= 0 && Chan < FModel.Rack.ChanList.Count())
        if (TRackRow* Row = RowOf(*FModel.Rack.ChanList.GetChannel(Chan)))
            Row->SelectBtn->Invalidate();
}

uint32_t TStepSeqForm::RackBackColor() const { return uint32_t(BackWP->Color()); }

void TStepSeqForm::StopScrolling() { BackWP->CancelInertia(); }

void TStepSeqForm::SelectOnly(TPublicChannel& C) { SelectChannelAlone(FModel.Rack, C); }

void TStepSeqForm::SelectFilterGroup()
{
    for (int32_t I = 0; I < FModel.Rack.ChanList.Count(); ++I)
        FModel.Rack.ChanList.GetChannel(I)->Select(true);
}

void TStepSeqForm::Preview(TPublicChannel& C, int32_t Ticks) { FModel.Main.PreviewChannel(C, Ticks); }

void TStepSeqForm::SetPlaylistPaintItem(TPublicChannel& C) { FModel.Main.SetPlaylistPaintItem(C); }

void TStepSeqForm::HideOtherSelectedEditors(TPublicChannel& C)
{
    const TChanList& List = FModel.Rack.ChanList;
    // C is passed over even when it is selected itself, so its own editor is left as it is.
    for (int32_t I = 0; I < List.Count(); ++I)
        if (TPublicChannel* Other = List.GetChannel(I); Other != &C && Other->Selected)
            Other->ShowEditor(0);
}

void TStepSeqForm::MoveRow(TPublicChannel& C, bool Down)
{
    // Moving up from index 0 gives -1, and moving down from the last index gives Count(); both
    // leave the rack untouched.
    const int32_t To = C.ChanIndex + (Down ? 1 : -1);
    if (To < 0 || To >= FModel.Rack.ChanList.Count())
        return;
    C.MoveTo(To);
    // Ends a coasting pan first, as it would go on shifting the rows after the scroll below.
    StopScrolling();
    RearrangeChannels(false);
    ScrollRackTo(C, 0);
}

void TStepSeqForm::RearrangeRack(TPublicChannel* ScrollTo)
{
    // The layout comes first: ScrollRackTo reads the button's position and does nothing if the row
    // is not made or not visible.
    RearrangeChannels(false);
    if (ScrollTo)
        ScrollRackTo(*ScrollTo, 0);
}

void TStepSeqForm::ScrollRackTo(TPublicChannel& C, int32_t Margin)
{
    TRackRow* Row = RowOf(C);
    if (!Row || !Row->SetBtn->Visible())
        return;
    const TPoint O = BackWP->Origin();
    // Takes the scroll offset out of the button's position. With O.Y at -60, a button at 30 and a
    // margin of 10, Top is 80; for a row height of 30 the rectangle then ends at 130, the row plus
    // the margin on both sides.
    const int32_t Top = Row->SetBtn->Top() - O.Y - Margin;
    BackWP->AutoScrollRect({0, Top, 1, Top + RowHeight + 2 * Margin});
}

void TStepSeqForm::RefreshRow(TPublicChannel& C)
{
    if (TRackRow* Row = RowOf(C)) {
        // The channel is the source and the button only mirrors it, down while the editor is
        // visible. Call this after changing the channel, not before.
        Row->SetBtn->SetCaption(C.SetBtnCaption());
        Row->SetBtn->Hint = C.SetBtnHint();
        Row->SetBtn->SetDown(C.IsEditorVisible());
        Row->SetBtn->Invalidate();
        Row->SelectBtn->Invalidate();
    }
}
