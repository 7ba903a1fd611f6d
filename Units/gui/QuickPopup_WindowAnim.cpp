/*
 * Moves a menu window through its animations on the ticks of the shared clock: the opening, the
 * highlight and arrow of single rows, opacity fades and the flash of a clicked row. A tick changes
 * step values and invalidates their rows, and painting turns the steps into offsets and fades.
 * AnimDIB divides the window's life in two: while it is empty a tick advances the menu, and once
 * StartClickFlash has filled it the ticks just fade that picture until the window releases itself.
 */
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/QuickPopup_Window.h"
#include "platform/vcl/Application.h"
#include "platform/win/Layered.h"

namespace {

constexpr double FlashDuration = 1152; // ms
constexpr float MenuAnimRest = 1.0f / 1024; // a step this close to its end has arrived

// One fade speed for every menu window: the latest opacity change sets it.
float MenuFadeFactor = 1;

// Snapping to exactly 0 is what lets AnimTick test a step with == 0 and drop the row; plain decay
// would creep towards 0 for a very long time.
float MenuDecayed(float Step, double Factor, float Rest) { return Step * Factor < Rest ? 0.0f : float(Step * Factor); }

} // namespace

bool TQuickPopupMenuWindow::ConnectAnimTimer()
{
    AnimTimerActive = ConnectSharedAnimTimer({&TQuickPopupMenuWindow::AnimTimerTick, this}, false);
    return AnimTimerActive;
}

void TQuickPopupMenuWindow::AnimTimerTick(void* Window) { static_cast<TQuickPopupMenuWindow*>(Window)->AnimTick(); }

// False means that no tick will move the item, so its steps stay as they are. That is also the
// answer once StartClickFlash has given the list up.
bool TQuickPopupMenuWindow::AnimateItem(TMenuItem& Item)
{
    if (FancyAnimationsLevel <= 1 || !AnimItemList)
        return false;
    AnimItemList->AddUnique(&Item);
    return true;
}

float TQuickPopupMenuWindow::GetCurItemAnimSteps(float& ArrowAnimStep, float& SelAnimStep) const
{
    const TMenuInfo& Info = ItemInfos[size_t(CurItemIndex)];
    ArrowAnimStep = Info.ArrowAnimStep;
    SelAnimStep = Info.SelAnimStep;
    return StartAnimStep;
}

void TQuickPopupMenuWindow::SetOpacity(int32_t Value, bool Blend)
{
    FOpacity = Value;
    FAlphaBlend = Blend;
    ApplyOpacity();
}

void TQuickPopupMenuWindow::ApplyOpacity()
{
    // The opacity is cut to a byte, so FOpacity has to stay within 0 to 255: 256 would make the
    // window invisible.
    if (HandleAllocated())
        SetLayeredWindowAttributes(Handle(), 0, uint8_t(FAlphaBlend ? FOpacity : 255), LWA_ALPHA);
}

void TQuickPopupMenuWindow::SetTargetAlpha(int32_t A)
{
    // Starting from the opacity shown now lets a fade turn round midway without a jump.
    CurrentAlpha = float(FOpacity);
    TargetAlpha = A;
    if (MenuAnimLevel >= 2 && AnimTimerActive) {
        // Fading out takes longer than coming back.
        const double D = FOpacity > A ? 1800 : 400;
        // The factor for one frame that leaves 1% of the distance after D ms. With an interval of
        // 16 and D 400 that is 25 frames, so 0.01^(1/25), about 0.83.
        MenuFadeFactor = float(std::exp(std::log(0.01) * SharedAnimInterval / D));
    } else {
        SetOpacity(A, A < 255);
    }
}

void TQuickPopupMenuWindow::AnimTick()
{
    const int32_t Frames = GetSharedAnimStep_Frames();
    // Has to come first: AnimItemList no longer exists during the flash.
    if (AnimDIB) {
        FlashTick(Frames);
        return;
    }
    const float T = 1.75f * Prop.Scale();
    // Backwards, because deleting entry K moves the later ones down.
    for (int32_t K = AnimItemList->Count() - 1; K >= 0; --K) {
        auto* Item = static_cast<TMenuItem*>(AnimItemList->Get(K));
        const int32_t Index = ParentItem->IndexOf(Item);
        if (Index < 0) {
            AnimItemList->Delete(K);
            continue;
        }
        TMenuInfo& Info = ItemInfos[size_t(Index)];
        Info.ArrowAnimStep = MenuDecayed(Info.ArrowAnimStep, std::pow(ArrowAnimSpeed, Frames), MenuAnimRest);
        if (Item == SelectedItem && Item->Enabled) {
            Info.SelAnimStep = T + (Info.SelAnimStep - T) * ArrowAnimSpeed;
            if (std::abs(Info.SelAnimStep - T) < MenuAnimRest)
                Info.SelAnimStep = T;
        } else {
            Info.SelAnimStep = MenuDecayed(Info.SelAnimStep, SelAnimSpeed, MenuAnimRest);
        }
        // The exact comparisons hold because both ends are assigned above, not just approached.
        // The row is still invalidated below, so its resting position gets painted.
        if (Info.ArrowAnimStep == 0 && (Info.SelAnimStep == 0 || Info.SelAnimStep == T))
            AnimItemList->Delete(K);
        InvalidateRect_Self(ItemRowRect(Index));
    }
    if (StartAnimStep > 0) {
        // The end is much finer than MenuAnimRest because painting uses the square root: 1/1024
        // would still count as 1/32, while 1/65536 counts as 1/256.
        StartAnimStep = MenuDecayed(StartAnimStep, std::pow(StartAnimSpeed, Frames), 1.0f / 65536);
        InvalidateRect_Self(ItemsArea());
    }
    if (CurrentAlpha != float(TargetAlpha)) {
        CurrentAlpha = TargetAlpha + (CurrentAlpha - TargetAlpha) * float(std::pow(MenuFadeFactor, Frames));
        // CurrentAlpha keeps its fraction, so steps of less than one opacity level add up instead
        // of being rounded away.
        const int32_t Shown = int32_t(Round(CurrentAlpha));
        SetOpacity(Shown, Shown < 255);
        if (Shown == TargetAlpha)
            CurrentAlpha = float(TargetAlpha);
    }
}

void TQuickPopupMenuWindow::FlashTick(int32_t Frames)
{
    AnimStep += Frames;
    const double T = 1 - AnimStep * SharedAnimInterval / FlashDuration;
    // Falls exponentially from 5000 * AnimAlpha at T = 1 to 0 at T = 0. From 255 it rounds to 0
    // with T near 0.28, so the flash ends after roughly 830 ms.
    const int32_t A = int32_t(Round((std::exp(T * std::log(5001.0)) - 1) * AnimAlpha));
    if (A > 0) {
        // Every other frame is enough for a fade.
        if (AnimStep % 2 == 0)
            SetOpacity(A, true);
        return;
    }
    // Before Release, since the clock holds a pointer to this window.
    DisconnectSharedAnimTimer({&TQuickPopupMenuWindow::AnimTimerTick, this});
    AnimTimerActive = false;
    Release();
}

std::unique_ptr<TDIBmp> TQuickPopupMenuWindow::PaintItemPicture(TMenuItem& Item)
{
    const int32_t Index = ParentItem->IndexOf(&Item);
    const TRect R = ItemRowRect(Index);
    auto Picture = std::make_unique<TDIBmp>(R.Right - R.Left, R.Bottom - R.Top, 32, false);
    // PaintItem leaves the background alone when a row has no colour of its own, so it must be
    // there already.
    Picture->FillRect(Picture->GetRect(), OpaqueFromTColor(Prop.BackColor), 256);
    const TPaintingScope Painting(*this);
    DIB = Picture.get();
    // PaintItem draws in window coordinates; the shift puts the row's corner at the bitmap's 0, 0.
    DIB->MoveOrg(-R.Left, -R.Top, 1);
    PaintItem(Index, R);
    DIB->MoveOrg(R.Left, R.Top, 1);
    DIB = nullptr;
    return Picture;
}

void TQuickPopupMenuWindow::StartClickFlash(TMenuItem& Item)
{
    const auto* Quick = dynamic_cast<const TQuickMenuItem*>(&Item);
    const int32_t Index = ParentItem->IndexOf(&Item);
    if (!AnimTimerActive || Index < 0 || (Quick && (Quick->Flags & qmfNoAnim)) || (PopupMenu && PopupMenu->HasDragged()))
        return;
    // Scaled so that FlashTick's curve starts at the present opacity: 200 / 5000 = 0.04, and 0.04
    // * 5000 = 200. An unblended window starts at 255.
    AnimAlpha = FAlphaBlend ? FOpacity / 5000.0f : 0.051f;
    AnimR = ItemRowRect(Index);
    AnimDIB = PaintItemPicture(Item);
    StartAnimStep = 0;
    SetOpacity(FOpacity, true);
    SetSolid(false);
    // The window shrinks to the clicked row at once. The system owns the region from here on, so
    // it is not deleted.
    SetWindowRgn(Handle(), CreateRectRgnIndirect(AnimR), true);
    AnimItemList.reset();
    // The menu may close and free its windows now: this one goes when its fade has ended.
    PopupMenu = nullptr;
    Driver = nullptr;
    if (Owner())
        Owner()->RemoveComponent(*this);
    if (Application)
        Application->InsertComponent(*this);
}
