// The mixer window's caption bar: the system buttons, the window's menu button, the view
// buttons and the view-mode selector, placed by the shared panel's side; the window's detach.
#include "engine/mixer/FXForm.h"

#include "Units/controls/CaptionButton.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/FormWindowTools.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "engine/mixer/MixerTracks.h"

#include <cmath>

namespace {

// Rounds down to whole pixels: at a scaling of 1.25, 6 becomes 7 and 110 becomes 137. Without
// display metrics the scaling is 1.
int32_t CaptionScaled(double X) { return int32_t(std::floor(X * (MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0))); }

// The touch manager's settings of a panel that leaves touch to the system's gestures.
constexpr uint8_t SystemTouchGestures = 26;
constexpr uint8_t SystemTouchTabletOptions = 1;

} // namespace

// Creates the buttons without placing them; PlaceCaption gives them bounds once the panels have
// been laid out.
void TFXForm::CreateCaptionButtons()
{
    TNewCaption& Bar = *FNewCaption;
    FCloseBtn = MakeCaptionButton(this, Bar, u"CloseBtn", u"m", u"|^^Escape^Закрыть");
    FCloseBtn->OnClick = [this](TObject&) { Close(); };
    FMaxBtn = MakeCaptionButton(this, Bar, u"MaxBtn", u"o", u"|^^Enter^Развернуть / Восстановить");
    FMaxBtn->OnClick = [this](TObject&) { SetMaximized(!GetMaximized()); };
    FCaptionizeBtn = MakeCaptionButton(this, Bar, u"CaptionizeBtn", u"q", u"|Свернуть");
    FCaptionizeBtn->OnClick = [this](TObject&) { SetCaptionized(!GetCaptionized()); };
    // The letters given as captions above pick glyphs of this font. FormResize later switches the
    // maximize button between "o" and "p".
    for (TQuickBtn* Btn : {FCloseBtn, FMaxBtn, FCaptionizeBtn})
        Btn->QuickFont().SetName("P_QVGlyphs");
    FMenuBtn = MakeCaptionButton(this, Bar, u"MenuBtn", u"", u"|Опции эффектов");
    FMenuBtn->SetPopupButton(TMouseButton::mbLeft);
    FMenuBtn->SetPopupAlign(Popup_Bottom);
    // The popup point arrives in the button's own coordinates and is turned into screen
    // coordinates for the menu.
    FMenuBtn->SetBeforePopup([this](TObject&, TPoint& P) { PopupEffectsMenu(FMenuBtn->ClientToScreen(P), false); });

    FViewWaveBtn = MakeCaptionButton(this, Bar, u"ViewWaveBtn", u"\uF426", u"|^^Alt+W ^Вид осциллограмм");
    FViewWaveBtn->OnClick = [this](TObject&) { ViewWaveMenuClick(); };
    FMultiTouchBtn = MakeCaptionButton(this, Bar, u"MultiTouchBtn", u"\uF47C", u"|Мультитач управление");
    FMultiTouchBtn->OnClick = [this](TObject&) { MultiTouchBtnClick(); };
    FViewSSBtn = MakeCaptionButton(this, Bar, u"ViewSSBtn", u"\uF438", u"|Вид экстра громкости / стерео свойство");
    FViewSSBtn->OnClick = [this](TObject&) { ViewSSBtnClick(); };
    FViewPPanelBtn = MakeCaptionButton(this, Bar, u"ViewPPanelBtn", u"\uF424", u"|^d^^Ctrl+Enter ^Вид / панель замены трека");
    FViewPPanelBtn->OnClick = [this](TObject&) { ViewPPanelBtnClick(); };
    FViewPPanelBtn->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
        if (Button == TMouseButton::mbRight)
            EffectsMenuItem(u"ViewInspectorLeftMenu").Click();
    };
    // These four stay pressed to show a state. PlaceCaption sets three of them from the mixer
    // options; the multi-touch button holds its state itself, and RegisterTracksPanelsTouch reads
    // it from there.
    for (TQuickBtn* Btn : {FViewWaveBtn, FMultiTouchBtn, FViewSSBtn, FViewPPanelBtn}) {
        Btn->QuickFont().SetName("P_QVGlyphs");
        Btn->SetStayDown(true);
    }
}

// Bottom is in form coordinates, while the controls on the bar are placed relative to the bar. For
// a bar 980 wide and 30 high at scaling 1, the system buttons start at 890 and the view controls
// take 110 + 2 + 4 * 30 = 232. They then start at 890 - 6 - 232 = 652 with the shared panel on the
// left, else at 30 + 6 = 36.
void TFXForm::PlaceCaption(int32_t Bottom)
{
    const TMixerOptions& O = FMixer.Options;
    // Inside the frame, whose edges resize the window.
    const TRect Inner = GetInnerRect();
    const int32_t Width = Inner.Right - Inner.Left, Height = Bottom - Inner.Top;
    const int32_t Gap = CaptionScaled(2), Margin = CaptionScaled(6);
    FNewCaption->SetBounds(Inner.Left, Inner.Top, Width, Height);
    FMenuBtn->SetBounds(0, 0, Height, Height);
    int32_t X = Width;
    // Runs from the right edge inwards, so the first button in the list, the close button, is the
    // outermost. Each is a square as high as the bar.
    for (TQuickBtn* Btn : {FCloseBtn, FMaxBtn, FCaptionizeBtn}) {
        X -= Height;
        Btn->SetBounds(X, 0, Height, Height);
    }
    const int32_t SystemLeft = X;

    // The options are the source here, so an option changed elsewhere, such as from a menu, shows
    // on its button at the next layout.
    FViewWaveBtn->SetDown(O.WaveformView);
    FViewSSBtn->SetDown(O.ShowStereo);
    FViewPPanelBtn->SetDown(O.ShowSharedPanel);
    const std::array<TQuickBtn*, 4> Views{FViewWaveBtn, FMultiTouchBtn, FViewSSBtn, FViewPPanelBtn};
    const int32_t ComboWidth = CaptionScaled(110);
    const int32_t ViewsWidth = ComboWidth + Gap + int32_t(Views.size()) * Height;
    const int32_t MenuRight = FMenuBtn->Left() + FMenuBtn->Width();
    // With the shared panel on the left the text follows the menu button and the view controls
    // keep to the right; otherwise they follow the button and the text stands over the panel.
    const int32_t ViewsLeft = O.InspectorOnLeft ? SystemLeft - Margin - ViewsWidth : MenuRight + Margin;
    FViewModeSelect->SetBounds(ViewsLeft, Gap, ComboWidth, Height - 2 * Gap);
    X = ViewsLeft + ComboWidth + Gap;
    for (TQuickBtn* Btn : Views) {
        Btn->SetBounds(X, 0, Height, Height);
        X += Height;
    }
    if (O.InspectorOnLeft) {
        FNewCaption->SetTextLeft(MenuRight + Gap);
        FNewCaption->TextRightGap = Width - ViewsLeft;
    } else {
        const int32_t AfterViews = X + Gap;
        // The shared panel's left edge is brought from form to bar coordinates. The maximum keeps
        // the text clear of the view buttons when the window is too narrow for it to stand over
        // the panel.
        FNewCaption->SetTextLeft(O.ShowSharedPanel ? std::max(FSharedPanel->Left() - Inner.Left, AfterViews) : AfterViews);
        FNewCaption->TextRightGap = Width - SystemLeft;
    }
}

// Does nothing during a rebuild. AdjustPanels comes first because PlaceCaption reads the top of
// the middle panel and the left edge of the shared panel.
void TFXForm::FormResize()
{
    if (FRebuilding)
        return;
    AdjustPanels();
    PlaceCaption(FTracksPanel[1].Panel->Top());
    FSharedPanel->SetVisible(FMixer.Options.ShowSharedPanel && !GetCaptionized());
    FMaxBtn->SetCaption(GetMaximized() ? u"p" : u"o");
}

// The handler flips the option and leaves the button alone, since PlaceCaption sets its pressed
// state from the option. The two handlers below work the same way.
void TFXForm::ViewWaveMenuClick()
{
    FMixer.Options.WaveformView = !FMixer.Options.WaveformView;
    RebuildTracksPanels();
}

void TFXForm::ViewSSBtnClick()
{
    FMixer.Options.ShowStereo = !FMixer.Options.ShowStereo;
    RebuildTracksPanels();
}

void TFXForm::ViewPPanelBtnClick()
{
    FMixer.Options.ShowSharedPanel = !FMixer.Options.ShowSharedPanel;
    RebuildTracksPanels();
}

// With the button down the panels take touch themselves; otherwise only their descendants are
// registered and the panels get the system gesture settings. Those settings are applied even when
// there is no touch engine. The registration has to be repeated when the button changes, as its
// state is read only here.
void TFXForm::RegisterTracksPanelsTouch()
{
    const bool On = FMultiTouchBtn->Down();
    for (TTracksPanel& P : FTracksPanel) {
        if (TouchEngine)
            TouchEngine->RegisterTouch(*P.Panel, On ? rtfTakeTouch | rtfDescendants : rtfDescendants);
        if (!On) {
            P.Panel->Touch.InteractiveGestures = SystemTouchGestures;
            P.Panel->Touch.TabletOptions = SystemTouchTabletOptions;
        }
    }
}

void TFXForm::MultiTouchBtnClick()
{
    RegisterTracksPanelsTouch();
    RebuildTracksPanels();
}

void TFXForm::FXDetachMenuClick()
{
    // Works as a toggle: a docked window gets a null parent and floats, a floating one goes into
    // the work area. If it floats and there is no work area, nothing happens.
    TWinControl* Target = Parent() ? nullptr : FLinks.WorkArea();
    if (Parent() || Target)
        MoveParentKeepingPosition(*this, Target);
}
