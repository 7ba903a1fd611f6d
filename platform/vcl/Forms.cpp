/*
 * Takes a form through its window's life: style and owner window, showing, activation, closing and
 * the modal loop. WndProc is the hub: CM_VISIBLECHANGED places the form and runs OnShow or OnHide,
 * WM_CLOSE leads to Close, and CM_RELEASE, posted by Release, deletes the form. In a modal form
 * Close only sets ModalResult, and ShowModal's loop then asks the close events through CloseModal.
 * Screen must exist before a form is made, while Application may be null except in ShowModal.
 */
#include "platform/vcl/Forms.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/MenuShortCuts.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Focus.h"

namespace {

int32_t ShowCommandOf(TWindowState State)
{
    switch (State) {
    case TWindowState::wsMinimized: return SW_SHOWMINIMIZED;
    case TWindowState::wsMaximized: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
    }
}

DWORD BorderStyleBits(TFormBorderStyle Style, DWORD& ExStyle)
{
    switch (Style) {
    case TFormBorderStyle::bsNone: return 0;
    case TFormBorderStyle::bsSingle: return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    case TFormBorderStyle::bsSizeable: return WS_OVERLAPPEDWINDOW;
    case TFormBorderStyle::bsDialog: return WS_CAPTION | WS_SYSMENU;
    case TFormBorderStyle::bsToolWindow: ExStyle |= WS_EX_TOOLWINDOW; return WS_CAPTION | WS_SYSMENU;
    case TFormBorderStyle::bsSizeToolWin: ExStyle |= WS_EX_TOOLWINDOW; return WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    }
    return 0;
}

TRect CenteredIn(const TRect& Area, int32_t Width, int32_t Height)
{
    // An area from 0 to 1000 and a width of 400 give 300 to 700. A form wider than the area sticks
    // out equally on both sides: 1200 gives -100 to 1100.
    const int32_t L = Area.Left + (Area.Right - Area.Left - Width) / 2;
    const int32_t T = Area.Top + (Area.Bottom - Area.Top - Height) / 2;
    return {L, T, L + Width, T + Height};
}

} // namespace

TModalTurn::TModalTurn() : FActiveWindow(Application ? Application->ActiveFormHandle() : GetActiveWindow())
{
    if (Application)
        Application->ModalStarted();
    // The windows are collected first and disabled afterwards, so messages sent by EnableWindow
    // cannot disturb the walk. Windows already disabled are left out, so the end of a nested turn
    // does not wake those an outer turn disabled.
    for (HWND W = GetTopWindow(nullptr); W; W = GetWindow(W, GW_HWNDNEXT))
        if (IsThreadWindow(W) && IsWindowVisible(W) && IsWindowEnabled(W))
            FDisabled.push_back(W);
    for (HWND W : FDisabled)
        EnableWindow(W, false);
}

TModalTurn::~TModalTurn()
{
    // A window may have been destroyed during the turn, hence the test. All are enabled before the
    // activation below, so the window that was active can take input again.
    for (HWND W : FDisabled)
        if (IsWindow(W))
            EnableWindow(W, true);
    if (FActiveWindow && IsWindow(FActiveWindow))
        SetActiveWindow(FActiveWindow);
    if (Application)
        Application->ModalFinished();
}

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomFormBase(AOwner)
{
    Screen->AddForm(*this);
}

TCustomForm::~TCustomForm()
{
    MarkDestroying();
    // Destructors of derived classes have already run, so the handler must treat the form as a
    // plain TCustomForm. It is still on the Screen's list.
    if (OnDestroy)
        OnDestroy(*this);
    Screen->RemoveForm(*this);
}

void TCustomForm::Notification(TComponent& AComponent, TOperation Operation)
{
    TCustomFormBase::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && &AComponent == PopupParent)
        PopupParent = nullptr;
}

bool TCustomForm::OnTaskBar() const
{
    // A form made by the application while it has no main form is becoming it: its window may
    // be made before the application knows.
    return Application && Application->MainFormOnTaskBar &&
           (Application->MainForm() == this || (!Application->MainForm() && Owner() == Application));
}

HWND TCustomForm::OwnerWindow()
{
    if (OnTaskBar())
        return nullptr;
    if (Application && Application->MainForm() == this)
        return Application->Handle();
    TPopupMode Mode = PopupMode;
    // Only the local copy changes: a modal form with pmNone borrows the application's mode, and
    // PopupMode keeps its value.
    if (FModal && Mode == TPopupMode::pmNone && Application)
        Mode = Application->ModalPopupMode;
    if (Mode == TPopupMode::pmExplicit && PopupParent && PopupParent != this)
        return PopupParent->Handle();
    // The owning form comes first, then the active one. The form itself and a form without a
    // window are passed over, which leaves the application's window as owner.
    if (Mode == TPopupMode::pmAuto) {
        auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
        if (!OwnerForm || OwnerForm == this)
            OwnerForm = Screen->ActiveForm();
        if (OwnerForm && OwnerForm != this && OwnerForm->HandleAllocated())
            return OwnerForm->Handle();
    }
    return Application ? Application->Handle() : nullptr;
}

void TCustomForm::CreateParams(TCreateParams& Params)
{
    TCustomFormBase::CreateParams(Params);
    if (Parent() || ParentWindow())
        return;
    // Added to the base class's style: bsNone adds nothing and leaves a bare popup.
    Params.Style |= BorderStyleBits(FBorderStyle, Params.ExStyle);
    if (FFormStyle == TFormStyle::fsStayOnTop)
        Params.ExStyle |= WS_EX_TOPMOST;
    Params.WndParent = OwnerWindow();
    if (OnTaskBar())
        Params.ExStyle |= WS_EX_APPWINDOW;
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

bool TCustomForm::CloseQuery()
{
    bool CanClose = true;
    if (OnCloseQuery)
        OnCloseQuery(*this, CanClose);
    return CanClose;
}

void TCustomForm::Close()
{
    // Neither OnCloseQuery nor OnClose is asked here; the modal loop sees the result and asks both
    // in CloseModal, where they can still refuse.
    if (FModal) {
        ModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction Action = caHide;
    DoClose(Action);
    if (Action == caNone)
        return;
    // For the main form, every action but caNone ends the program, caMinimize included.
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (Action == caHide)
        Hide();
    else if (Action == caMinimize)
        SetWindowState(TWindowState::wsMinimized);
    else
        Release();
}

void TCustomForm::SetParent(TWinControl* AParent)
{
    if (AParent == Parent() || AParent == this)
        return;
    // Tested before the parent changes: the form is still top-level here, and its window must go
    // so that a child window can be made.
    if (!Parent())
        DestroyHandle();
    TCustomFormBase::SetParent(AParent);
    if (!Parent())
        UpdateShowing();
}

void TCustomForm::Release()
{
    // Posted, not sent, so the handler that called Release can finish before WndProc deletes the
    // form.
    PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CloseModal()
{
    TCloseAction Action = caNone;
    if (CloseQuery()) {
        Action = caHide;
        DoClose(Action);
    }
    // A refused query or a caNone from OnClose clears the result, which keeps the modal loop
    // running. With caHide or caMinimize the result stands and the loop ends.
    if (Action == caNone)
        ModalResult = mrNone;
    else if (Action == caFree)
        Release();
}

TModalResult TCustomForm::ShowModal()
{
    if (Visible() || !Enabled() || FModal)
        throw EInvalidOperation(u"Cannot make a visible window modal");
    if (!Application)
        throw EInvalidOperation(u"A modal form needs the application's message loop");
    // The window holding the capture gets a chance to cancel its drag or tracking before it may be
    // disabled; ReleaseCapture then drops whatever capture is left.
    if (HWND Capture = GetCapture())
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    // Must be set before OwnerWindow is called, which reads it to choose the popup mode. A window
    // made earlier gets its owner again here; a new one gets it in CreateParams.
    FModal = true;
    if (HandleAllocated())
        SetWindowLongPtr(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(OwnerWindow()));
    // Made while the form is still hidden, so the form's own window is not among those disabled.
    // It must stay declared before End: locals are destroyed in reverse order, which hides the
    // form first and enables the other windows after.
    TModalTurn Turn;
    // Whatever ends the loop, the form hides before the other windows come back.
    struct TModalEnd {
        TCustomForm& Form;
        ~TModalEnd()
        {
            Form.Hide();
            Form.FModal = false;
        }
    } End{*this};
    Show();
    // A result left from an earlier run would otherwise end the loop after its first message.
    ModalResult = mrNone;
    do {
        Application->HandleMessage();
        // When the program ends, CloseModal is skipped, so OnCloseQuery cannot hold the loop open.
        if (Application->Terminated())
            ModalResult = mrCancel;
        else if (ModalResult != mrNone)
            CloseModal();
    } while (ModalResult == mrNone);
    // Checked before End hides the form. If another window has become active meanwhile, the turn
    // must not take the activation back from it.
    if (GetActiveWindow() != Handle())
        Turn.KeepActivation();
    return ModalResult;
}

void TCustomForm::SetFormStyle(TFormStyle Value)
{
    if (Value == FFormStyle)
        return;
    FFormStyle = Value;
    if (HandleAllocated() && !Parent())
        SetWindowPos(Handle(), Value == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value)
{
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    if (!HandleAllocated())
        return;
    TCreateParams Params;
    CreateParams(Params);
    // These bits tell the window's present state, so they come from the live window and not from
    // the fresh parameters. A maximised, visible window thus stays so under its new border.
    constexpr DWORD Kept = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED;
    const DWORD Now = DWORD(GetWindowLongPtr(Handle(), GWL_STYLE));
    SetWindowLongPtr(Handle(), GWL_STYLE, LONG_PTR((Params.Style & ~Kept) | (Now & Kept)));
    SetWindowLongPtr(Handle(), GWL_EXSTYLE, LONG_PTR(Params.ExStyle));
    // SWP_FRAMECHANGED makes the system work out the frame again; changing the style alone does
    // not do that.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TCustomForm::SetWindowState(TWindowState Value)
{
    if (Value == FWindowState)
        return;
    FWindowState = Value;
    // For a form not showing, the state is only stored; VisibleChanging applies it at the next
    // show.
    if (HandleAllocated() && Showing())
        ShowWindow(Handle(), ShowCommandOf(Value));
}

void TCustomForm::PlaceOnShow()
{
    TCustomForm* Over = nullptr;
    switch (Position) {
    case TPosition::poMainFormCenter: Over = Application ? Application->MainForm() : nullptr; break;
    case TPosition::poOwnerFormCenter: Over = dynamic_cast<TCustomForm*>(Owner()); break;
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter: break;
    // The designed and default positions leave the bounds as they are.
    default: return;
    }
    TRect Area;
    // A missing or hidden form gives no area to centre on, so the choice falls through to a
    // monitor's work area.
    if (Over && Over != this && Over->Visible()) {
        Area = Over->BoundsRect();
    } else if (Position == TPosition::poDesktopCenter) {
        Area = Screen->DesktopRect();
    } else {
        // dmDesktop and dmPrimary give no form here and so end at the primary monitor, as does a
        // chosen form that is this one or has no window.
        TCustomForm* Near = DefaultMonitor == TDefaultMonitor::dmMainForm && Application ? Application->MainForm()
                            : DefaultMonitor == TDefaultMonitor::dmActiveForm                ? Screen->ActiveForm()
                                                                                             : nullptr;
        TMonitor* Monitor = Near && Near != this && Near->HandleAllocated() ? Screen->MonitorFromWindow(Near->Handle())
                                                                            : Screen->PrimaryMonitor();
        Area = Monitor->WorkareaRect();
    }
    SetBoundsRect(CenteredIn(Area, Width(), Height()));
}

void TCustomForm::VisibleChanging(TMessage& Message)
{
    const bool TopLevel = !Parent() && !ParentWindow();
    // The order is mirrored: OnHide runs after the base class has handled the change, while
    // placing and OnShow come before it, so changes made in OnShow are in place by then.
    if (!Visible()) {
        TCustomFormBase::WndProc(Message);
        DoHide();
        return;
    }
    if (TopLevel)
        PlaceOnShow();
    DoShow();
    TCustomFormBase::WndProc(Message);
    // Comes last because the window may not exist until the base class has handled the message.
    if (TopLevel && FWindowState != TWindowState::wsNormal && HandleAllocated())
        ShowWindow(Handle(), ShowCommandOf(FWindowState));
}

void TCustomForm::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    // Set before the Screen and the events hear of it, so handlers read the new value. On
    // deactivation the Screen is not told.
    FActive = Value;
    if (Value)
        Screen->SetActiveForm(this);
    Perform(Value ? CM_ACTIVATE : CM_DEACTIVATE);
}

bool TCustomForm::IsShortCut(TWMKey& Message)
{
    bool Handled = false;
    if (OnShortCut)
        OnShortCut(Message, Handled);
    if (!Handled) {
        TMessage Key{Message.Msg, Message.CharCode, Message.KeyData, 0};
        Handled = DispatchMenuShortCut(*this, Key);
    }
    return Handled;
}

void TCustomForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_VISIBLECHANGED: VisibleChanging(Message); return;
    case CM_ACTIVATE: Activate(); return;
    case CM_DEACTIVATE: Deactivate(); return;
    case CM_RELEASE: delete this; return; // nothing of the form may be touched after this
    case WM_CLOSE: Close(); return;
    case WM_ACTIVATE:
        // Only the low word is the activation state; the high word tells whether the window is
        // minimised. A WParam of 0x00010000 is therefore inactive, though it is not zero.
        SetActive((Message.WParam & 0xFFFF) != WA_INACTIVE);
        break;
    case WM_ACTIVATEAPP:
        if (Application)
            Application->ActivateApp(Message.WParam != 0);
        break;
    case WM_SIZE:
        // Sizes that arrive while the form is not showing are ignored, or they would overwrite a
        // state stored for the next show.
        if (Showing()) {
            FWindowState = Message.WParam == SIZE_MINIMIZED   ? TWindowState::wsMinimized
                           : Message.WParam == SIZE_MAXIMIZED ? TWindowState::wsMaximized
                                                              : TWindowState::wsNormal;
            if (FWindowState == TWindowState::wsMinimized && Application && Application->MainForm() == this &&
                Application->OnMinimize)
                Application->OnMinimize(*Application);
        }
        break;
    case CM_CHILDKEY: {
        TCustomFormBase::WndProc(Message);
        // The child key carries no key data: Alt goes in its context bit, as the menus read it.
        const int32_t AltHeld = (KeyboardStateToShiftState() & ssAlt) ? 1 << 29 : 0;
        TWMKey Key{WM_KEYDOWN, uint16_t(Message.WParam), AltHeld, 0};
        // Shortcuts are tried only for a key the base class left untaken.
        if (Message.Result == 0 && IsShortCut(Key))
            Message.Result = 1;
        // Returns instead of breaking, as the base class has already handled this message above.
        return;
    }
    default: break;
    }
    TCustomFormBase::WndProc(Message);
}
