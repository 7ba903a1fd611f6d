#pragma once
// Forms: the program's top-level windows. A form is owned by the application's hidden window
// or by another form, shows and hides with its events, closes through OnCloseQuery and
// OnClose, frees itself after the current message (Release), runs modally in a nested message
// loop with the other windows disabled, and hears its activation.
#include <functional>
#include <vector>

#include "platform/vcl/FormBase.h"

enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };

using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;

enum class TFormStyle : uint8_t { fsNormal, fsStayOnTop };
enum class TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition : uint8_t {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
    poOwnerFormCenter,
};
enum class TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum class TPopupMode : uint8_t { pmNone, pmAuto, pmExplicit };
enum class TDefaultMonitor : uint8_t { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

// Kept as set; there is no glass on this desktop.
struct TGlassFrame {
    bool Enabled = false;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool SheetOfGlass = false;
};

class TCustomForm;
using TCloseEvent = std::function<void(TObject& Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject& Sender, bool& CanClose)>;
using TShortCutEvent = std::function<void(TWMKey& Msg, bool& Handled)>;

class TCustomForm : public TCustomFormBase {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    void Show();
    void Hide();
    // Modal: ends the loop with mrCancel. Else asks OnCloseQuery, then OnClose decides: caHide
    // hides, caMinimize minimises, caFree releases; closing the main form ends the program.
    void Close();
    // Frees the form once the message being handled now is done.
    void Release();
    // A window of its own is made anew as the new parent's child, and the other way round.
    void SetParent(TWinControl* AParent) override;
    // Shows the form and handles messages until ModalResult is set (or the program ends);
    // the program's other windows are disabled meanwhile. EInvalidOperation for a visible,
    // disabled or already modal form, and without an application.
    virtual TModalResult ShowModal();
    TModalResult ModalResult = mrNone;
    bool Modal() const { return FModal; }
    // OnCloseQuery's answer, true without one.
    virtual bool CloseQuery();

    bool Active() const { return FActive; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    TPosition Position = TPosition::poDesigned;
    TDefaultMonitor DefaultMonitor = TDefaultMonitor::dmActiveForm;
    TPopupMode PopupMode = TPopupMode::pmNone;
    // The form that owns this one's window with pmExplicit.
    TCustomForm* PopupParent = nullptr;
    int32_t PixelsPerInch = 96;
    // The framework's forms snap themselves; these stay plain values.
    bool ScreenSnap = false;
    int32_t SnapBuffer = 10;
    TGlassFrame GlassFrame;

    TNotifyEvent OnShow, OnHide, OnActivate, OnDeactivate, OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TShortCutEvent OnShortCut;

    // OnShortCut, then the form's menus.
    virtual bool IsShortCut(TWMKey& Message);
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    virtual void DoShow() { if (OnShow) OnShow(*this); }
    virtual void DoHide() { if (OnHide) OnHide(*this); }
    virtual void DoClose(TCloseAction& Action) { if (OnClose) OnClose(*this, Action); }
    virtual void Activate() { if (OnActivate) OnActivate(*this); }
    virtual void Deactivate() { if (OnDeactivate) OnDeactivate(*this); }
    // A form inside another one is active for its parent alone: the flag, not the screen's form.
    void SetActiveFlag(bool Value) { FActive = Value; }

private:
    void CloseModal();
    void SetActive(bool Value);
    void VisibleChanging(TMessage& Message);
    void PlaceOnShow();
    HWND OwnerWindow();
    // The main form, shown as a window of its own on the task bar.
    bool OnTaskBar() const;
    void Notification(TComponent& AComponent, TOperation Operation) override;

    bool FModal = false;
    bool FActive = false;
    TFormStyle FFormStyle = TFormStyle::fsNormal;
    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    TWindowState FWindowState = TWindowState::wsNormal;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

// A modal turn of the calling thread: while it lives, its visible top-level windows are
// disabled and the application's modal level is raised; at its end they get their input back
// and the window that was active before is activated again.
class TModalTurn {
public:
    TModalTurn();
    ~TModalTurn();
    TModalTurn(const TModalTurn&) = delete;
    TModalTurn& operator=(const TModalTurn&) = delete;
    // The window active at the end stays so.
    void KeepActivation() { FActiveWindow = nullptr; }

private:
    HWND FActiveWindow;
    std::vector<HWND> FDisabled;
};
