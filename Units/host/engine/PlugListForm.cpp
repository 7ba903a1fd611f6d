#include "Units/host/engine/PlugListForm.h"

#include "Units/base/ProgramPaths.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/host/PluginDatabaseNames.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Gestures.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

TPlugListForm* PlugListForm = nullptr;
TPlugListLinks* PlugListLinks = nullptr;

namespace {

constexpr uint32_t PlainBackground = 0xFF172228;
constexpr int32_t BackgroundAlpha = 236; // 0.921875 of 256
constexpr int32_t FilteredAlpha = 38;    // 0.15
constexpr int32_t OtherCategoryAlpha = 85; // a third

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
    OnPaint = [this](TObject& Sender) { PaintTiles(Sender); };
    List.OnClose = [this] { ListClosed(); };
    List.ClientToScreen = [this](TPoint P) { return TPoint{P.X + Pos().Left, P.Y + Pos().Top}; };
    List.DragThreshold = GetSystemMetrics(SM_CXDRAG);
}

TPlugListForm::~TPlugListForm()
{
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
    if (List.Mode == ProjectPickerMode)
        List.OpenProjectPicker(ListKind, FLinks.ReadProjectTiles(Font, Layout.Scaling), Layout,
                               GetKeyState(VK_SHIFT) < 0);
    else
        List.OpenPluginPicker(ListKind, {ProgramFolder + PluginDatabaseFolder, Font}, Layout);
    SetSolid(true);
    if (FancyAnimationsLevel < 1) {
        AnimStep = 0;
        SetVisible(true);
        MakeVisible();
    } else {
        SetVisible_Anim(true);
    }
    SyncShown();
    RefreshNow();
}

void TPlugListForm::SyncShown() { List.Shown = !IsAnimating && Visible(); }

void TPlugListForm::ListClosed()
{
    if (PlugListForm == this)
        PlugListForm = nullptr;
    SetSolid(false);
    if (FancyAnimationsLevel >= 1)
        SetVisible_Anim(false);
    // Without animations, or without the animation clock, the hide is done at once, with no
    // close at its end.
    if (!IsAnimating) {
        SetVisible(false);
        Release();
    }
}

void TPlugListForm::DoClose(TCloseAction& Action)
{
    TLayeredFormEx::DoClose(Action);
    Action = caFree;
}

void TPlugListForm::PaintTiles(TObject& /*Sender*/)
{
    TDIB& D = *DIB();
    D.FillRect(D.GetRect(), 0, 256);
    D.FillRect(D.GetRect(), PlainBackground, BackgroundAlpha);
    const TPlugItem* Hovered = List.SelItemNum >= 0 ? List.PlugItems[List.SelItemNum].get() : nullptr;
    auto Draw = [&](const TPlugItem& I) {
        if (!I.Visible || !I.Bitmap)
            return;
        int32_t Alpha = 255;
        if (I.Filtered)
            Alpha = FilteredAlpha;
        else if (I.IsCategory() && &I != List.CurCat())
            Alpha = OtherCategoryAlpha;
        I.Bitmap->AlphaBlend(D, I.ZoneR.Left, I.ZoneR.Top, I.Bitmap->GetRect(), Alpha);
    };
    for (const auto& I : List.PlugItems)
        if (I.get() != Hovered)
            Draw(*I);
    if (Hovered)
        Draw(*Hovered);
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
    const int32_t Before = List.SelItemNum;
    List.MouseMove(X, Y);
    if (List.SelItemNum != Before)
        Invalidate();
}

void TPlugListForm::MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t /*X*/, int32_t /*Y*/)
{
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
    static TPlugListLinks NoLinks;
    PlugListForm = new TPlugListForm(Mode, Target, PlugListLinks ? *PlugListLinks : NoLinks);
    PlugListForm->Open(ListKind);
}

void HidePluginPicker()
{
    if (PlugListForm)
        PlugListForm->List.Close();
}
