/*
 * Runs the life of one picker window, from opening through input to its own release.
 * ShowPluginPicker creates the form, and Open builds the tiles, the painter and the clock
 * connection; from then on each tick calls AnimateStep, which moves the tiles and asks for a
 * repaint. Input handlers other than MouseUp call SyncShown before they use List, as ticks do not
 * update List.Shown. When List closes, ListClosed gives up the global pointer at once, and the
 * form either fades out on the clock or is released directly.
 */
#include "Units/host/engine/PlugListForm.h"

#include <algorithm>

#include "Units/base/ProgramPaths.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/host/PluginDatabaseNames.h"
#include "Units/host/engine/PlugListAnimation.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Gestures.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

TPlugListForm* PlugListForm = nullptr;
TPlugListLinks* PlugListLinks = nullptr;

namespace {

constexpr float OpenedStep = 1000;       // ms, well past the opening
constexpr float InputDelay = 250;        // ms of the opening before input counts
constexpr float CloseLength = 450;       // ms
constexpr float NotCurrentTickFactor = 4;
constexpr float AnimCenterHeight = 0.9f;
constexpr int32_t DecorationLevel = 2;
constexpr float PointableAlpha = 0.5f;
// Presets can be dragged out; the project's tiles are only clicked.
constexpr TCursor PresetCursor = crDrag, ProjectItemCursor = crHandPoint;

TRect WorkAreaUnderCursor()
{
    TPoint P;
    GetCursorPos(P);
    TMonitor* M = Screen->MonitorFromPoint(P);
    return M ? M->WorkareaRect() : Screen->WorkAreaRect();
}

} // namespace

TPlugListForm::TPlugListForm(int32_t Mode, int32_t Target, TPlugListLinks& Links)
    : TLayeredFormEx(Application), List(Mode, Target, Links), FLinks(Links)
{
    SetBorderStyle(TFormBorderStyle::bsNone);
    HasAnimTimer = true;
    OnPaint = [this](TObject& Sender) { PaintTiles(Sender); };
    List.OnClose = [this] { ListClosed(); };
    List.ClientToScreen = [this](TPoint P) { return TPoint{P.X + Pos().Left, P.Y + Pos().Top}; };
    List.DragThreshold = GetSystemMetrics(SM_CXDRAG);
}

TPlugListForm::~TPlugListForm()
{
    // The clock is given a bare pointer to this form, so the connection must not outlive it.
    DisconnectSharedAnimTimer({&TPlugListForm::AnimTick, this});
    // A fading form may already have a successor, whose pointer must stay.
    if (PlugListForm == this)
        PlugListForm = nullptr;
}

void TPlugListForm::Open(int32_t ListKind)
{
    const TRect Area = WorkAreaUnderCursor();
    Relocate(Area, false);
    const TPlugListLayoutArea Layout{Area.Right - Area.Left, Area.Bottom - Area.Top,
                                     MainDispMetrics ? MainDispMetrics->PPIScaling : 1.f, false, true};
    TQuickFont* Font = FindFontPreset("P_Large");
    {
        const TBusyCursorScope Busy;
        if (List.Mode == ProjectPickerMode)
            List.OpenProjectPicker(ListKind, FLinks.ReadProjectTiles(Font, Layout.Scaling), Layout,
                                   GetKeyState(VK_SHIFT) < 0);
        else
            List.OpenPluginPicker(ListKind, {ProgramFolder + PluginDatabaseFolder, Font}, Layout);
    }
    // PaintTiles uses Painter unchecked, so it must exist before the window is made visible.
    Painter = std::make_unique<TPlugListPainter>(Layout.Scaling);
    AnimCenterX = float(Layout.ClientWidth) * 0.5f;
    AnimCenterY = float(Layout.ClientHeight) * AnimCenterHeight;
    // Level 1 gives 0 here: the window still opens and closes on the clock, but its tiles jump to
    // their places.
    ItemMSpeed = PickerItemMSpeed(SharedAnimInterval, FancyAnimationsLevel, AnimSmoothingFactor);
    if (FancyAnimationsLevel > DecorationLevel && FLinks.AnimationPluginLoaded())
        Painter->Decoration.Load(PickerDecorationFile(), Layout.Scaling);
    SetSolid(true);
    SetVisible(true);
    MakeVisible();
    // Without animations, or without the clock, the picker stands opened at once.
    if (FancyAnimationsLevel >= 1 && ConnectSharedAnimTimer({&TPlugListForm::AnimTick, this}, false)) {
        // Glide also decides how ListClosed ends the form, by a fade or at once.
        List.Glide = true;
        // A step of no length places the tiles at the start of the opening before the first paint.
        AnimateStep(0, 0);
    } else {
        ListAnimStep = OpenedStep;
    }
    SyncShown();
    RefreshNow();
}

void TPlugListForm::SyncShown() { List.Shown = Visible() && !Closing() && ListAnimStep >= InputDelay; }

void TPlugListForm::ListClosed()
{
    // Cleared before the fade, so ShowPluginPicker can open a new picker while this one is still
    // going.
    if (PlugListForm == this)
        PlugListForm = nullptr;
    SetSolid(false);
    if (List.Glide) {
        // Going from -1 to 0 makes Closing() true; the next tick starts the fade.
        FadeAnimStep = 0;
        return;
    }
    SetVisible(false);
    // Release rather than delete, because List, a member of this form, is still in the call that
    // led here.
    Release();
}

void TPlugListForm::AnimTick(void* Form)
{
    static_cast<TPlugListForm*>(Form)->AnimateStep(float(GetSharedAnimStep_MS()), GetSharedAnimStep_Frames());
}

float TPlugListForm::AnimCurve() const
{
    return Closing() ? PickerCloseSpread(FadeAnimStep) : PickerOpenCurve(ListAnimStep);
}

float TPlugListForm::ListOpacity() const
{
    return PickerOpenCurve(ListAnimStep) * (Closing() ? 1 - PickerCloseShare(FadeAnimStep) : 1);
}

void TPlugListForm::AnimateStep(float Step, int32_t Frames)
{
    // A closing picker that another has replaced hurries out of the way.
    if (PlugListForm && PlugListForm != this) {
        // At four times the pace the 450 ms fade takes about 113 ms.
        Step *= NotCurrentTickFactor;
        Frames *= int32_t(NotCurrentTickFactor);
    }
    if (Closing()) {
        // What the last input changed is shown before the tiles fly out.
        if (FadeAnimStep == 0)
            RefreshNow();
        FadeAnimStep += Step;
        if (FadeAnimStep >= CloseLength) {
            // Close leads to caFree, so the clock is let go first and nothing of the form is
            // touched afterwards.
            DisconnectSharedAnimTimer({&TPlugListForm::AnimTick, this});
            Close();
            return;
        }
    }
    // Opening time runs on during the close, so ListOpacity multiplies a curve that may still be
    // rising by one that falls.
    ListAnimStep += Step;
    // Read at each step, so the pulse follows tempo changes while the picker is open.
    PulseSpeed = PickerPulseSpeed(FLinks.SongTempo());
    TPlugListAnimStep S;
    S.TickMS = Step;
    S.Frames = Frames;
    S.PulseSpeed = PulseSpeed;
    S.ItemMSpeed = Frames > 0 ? ItemMSpeed : 1; // no frame: the tiles are only placed
    S.Spread = AnimCurve();
    S.AnimCenterX = AnimCenterX;
    S.Scaling = MainDispMetrics ? MainDispMetrics->PPIScaling : 1.f;
    S.Hovered = List.SelItemNum;
    S.DragArmed = List.HitKind == 1;
    StepPlugItems(List.PlugItems, S);
    Invalidate();
}

void TPlugListForm::DoClose(TCloseAction& Action)
{
    TLayeredFormEx::DoClose(Action);
    // Set after the base call, so that the form is freed whatever action the base chose.
    Action = caFree;
}

void TPlugListForm::PaintTiles(TObject& /*Sender*/)
{
    TPlugListFrame Frame;
    Frame.Opacity = ListOpacity();
    Frame.AnimationLevel = FancyAnimationsLevel;
    Frame.Mouse = {MouseX, MouseY};
    Frame.GlowPos = GlowPos;
    Frame.TimeMS = ListAnimStep;
    Painter->Paint(*DIB(), List, Frame);
}

void TPlugListForm::KeyDown(uint16_t& Key, TShiftState Shift)
{
    SyncShown();
    List.KeyDown(Key, Shift);
    Invalidate();
}

void TPlugListForm::KeyPress(char16_t& Key)
{
    SyncShown();
    List.KeyPress(Key);
    Invalidate();
}

void TPlugListForm::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    SyncShown();
    List.MouseDown(Button, Shift, X, Y);
    Invalidate();
}

void TPlugListForm::MouseMove(TShiftState /*Shift*/, int32_t X, int32_t Y)
{
    SyncShown();
    if (!List.Shown)
        return;
    MouseX = X;
    MouseY = Y;
    List.MouseMove(X, Y);
    // A tile that has mostly faded out is not pointed at.
    const int32_t Over = List.ItemAt(X, Y);
    const TPlugItem* I = Over >= 0 ? List.PlugItems[size_t(Over)].get() : nullptr;
    // Filtered tiles settle at an opacity of 0.15, so they get the default cursor and leave
    // GlowPos alone.
    if (I && I->AnimAlpha > PointableAlpha) {
        SetCursor(List.Mode == ProjectPickerMode ? ProjectItemCursor : PresetCursor);
        // At least 1, since the width divides below. In an item tile 160 wide, 40 pixels from the
        // left edge give 0.25 and a GlowPos of 0.4875.
        const float Width = float(std::max(1, I->ZoneR.Right - I->ZoneR.Left));
        GlowPos = PickerGlowPos(float(X - I->ZoneR.Left) / Width, !I->IsCategory());
    } else {
        SetCursor(crDefault);
    }
    Invalidate();
}

void TPlugListForm::MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t /*X*/, int32_t /*Y*/)
{
    // No SyncShown here: a release reaches List whatever Shown was last.
    List.MouseUp();
}

bool TPlugListForm::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint /*MousePos*/)
{
    SyncShown();
    List.MouseWheel(WheelDelta, Shift);
    Invalidate();
    return true;
}

void TPlugListForm::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    SyncShown();
    // Other gestures leave Handled as it came in.
    if (EventInfo.GestureID == igiPan) {
        List.Pan(EventInfo.Location.X, EventInfo.Flags & gfBegin);
        Handled = true;
    } else if (EventInfo.GestureID == igiTwoFingerTap) {
        List.TwoFingerTap();
        Handled = true;
    }
    Invalidate();
}

void ShowPluginPicker(int32_t Mode, int32_t ListKind, int32_t Target)
{
    if (PlugListForm) {
        PlugListForm->List.Close();
        return;
    }
    // Static because the form keeps a reference to its links for its whole life.
    static TPlugListLinks NoLinks;
    // Nothing here deletes the form: it frees itself through ListClosed or at the end of the fade
    // in AnimateStep.
    PlugListForm = new TPlugListForm(Mode, Target, PlugListLinks ? *PlugListLinks : NoLinks);
    PlugListForm->Open(ListKind);
}

void HidePluginPicker()
{
    if (PlugListForm)
        PlugListForm->List.Close();
}
