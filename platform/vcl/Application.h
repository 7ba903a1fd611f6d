#pragma once
// The application: a hidden window that owns the forms' windows, the main form, the message
// loop with its idle turn (which also runs the calls other threads handed to this one), the
// program's activation, the hint text, and help requests.
#include <atomic>
#include <functional>
#include <string>

#include "platform/vcl/Forms.h"

using TIdleEvent = std::function<void(TObject& Sender, bool& Done)>;
using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
using TExceptionEvent = std::function<void(TObject& Sender, const std::exception& E)>;
// How an error that no handler caught is shown (caption, text); the program points it at its
// message boxes. Unset, the error goes to the standard error stream.
using TErrorBox = std::function<void(const std::u16string& Caption, const std::u16string& Text)>;
// A help request (F1): Command and Data as the help system takes them; there is no help viewer
// yet, so nothing is shown unless a handler does it.
using THelpEvent = std::function<bool(uint16_t Command, intptr_t Data, bool& CallHelp)>;

class TApplication : public TComponent {
public:
    // The first one made is the process's Application.
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // The hidden window, made by the thread that made the application.
    HWND Handle() const { return FHandle; }
    TCustomForm* MainForm() const { return FMainForm; }
    // A new form owned by the application; the first becomes the main form.
    template <typename TFormClass> TFormClass* CreateForm()
    {
        auto* Form = new TFormClass(this);
        if (!FMainForm)
            FMainForm = Form;
        return Form;
    }
    // The same through a maker, for forms whose class is chosen at run time.
    TCustomForm* CreateForm(const std::function<TCustomForm*(TComponent* Owner)>& Make)
    {
        TCustomForm* Form = Make(this);
        if (!FMainForm)
            FMainForm = Form;
        return Form;
    }
    bool ShowMainForm = true;
    // The main form is a window of its own on the desktop's task bar, owned by no other.
    bool MainFormOnTaskBar = false;
    std::u16string Title;

    // Shows the main form and handles messages until the program ends.
    void Run();
    // Handles every message that is ready now.
    void ProcessMessages();
    // Handles one message; with none ready runs the idle turn, then waits for one.
    void HandleMessage();
    // Ends the loops: Terminated turns true when the WM_QUIT posted here is taken.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    TIdleEvent OnIdle;
    TMessageEvent OnMessage;
    // An error escaping a handler in the loop goes here, or to ShowException; the loop goes on.
    TExceptionEvent OnException;
    void ShowException(const std::exception& E);

    int32_t ModalLevel() const { return FModalLevel; }
    // The first modal window of a nest tells OnModalBegin.
    void ModalStarted()
    {
        if (++FModalLevel == 1 && OnModalBegin)
            OnModalBegin(*this);
    }
    void ModalFinished() { --FModalLevel; }
    // The popup mode of forms shown modally that have none of their own.
    TPopupMode ModalPopupMode = TPopupMode::pmNone;

    // Whether one of the program's windows is the desktop's active one (WM_ACTIVATEAPP).
    bool Active() const { return FActive; }
    TNotifyEvent OnActivate, OnDeactivate;
    // The main form was minimised; a modal turn begins.
    TNotifyEvent OnMinimize, OnModalBegin;
    // The window that counts as the program's active one: the desktop's active window, which
    // OnGetActiveFormHandle may replace.
    HWND ActiveFormHandle();
    std::function<void(HWND& Handle)> OnGetActiveFormHandle;

    // The hint text ("Short|Long"); a change tells OnHint.
    const std::u16string& Hint() const { return FHint; }
    void SetHint(const std::u16string& Value);
    TNotifyEvent OnHint;
    // Off, no hint shows anywhere (the hint bar stays as it is).
    bool ShowHint = true;
    // Tells OnHint Msg at once as the hint of Sender: Hint and HintControl read it while OnHint
    // runs, and the hint kept before comes back after.
    void DirectHint(TControl& Sender, const std::u16string& Msg);
    TControl* HintControl() const { return FHintControl; }

    THelpEvent OnHelp;
    // Asks OnHelp to show the help of a context; false when nothing showed it.
    bool HelpContext(intptr_t Context);

    // Stay-on-top forms become normal while the program is minimised, and come back after.
    void NormalizeTopMosts();
    void RestoreTopMosts();

    // The desktop told the program it became active or not.
    void ActivateApp(bool Value);

protected:
    void Notification(TComponent& AComponent, TOperation Operation) override;

private:
    bool ProcessMessage(TMsg& Msg);
    void Idle();
    static LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

    HWND FHandle = nullptr;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    std::atomic<int32_t> FModalLevel{0};  // read on a host's threads too
    bool FActive = false;
    std::u16string FHint;
    TControl* FHintControl = nullptr;
    std::vector<HWND> FTopMostList;
    int32_t FTopMostLevel = 0;
};

// The process's application, or nullptr before one is made.
extern TApplication* Application;
extern TErrorBox ShowErrorBox;

// "Short|Long": the part before the first bar, and the part after it (the whole text without one).
std::u16string GetShortHint(const std::u16string& Hint);
std::u16string GetLongHint(const std::u16string& Hint);
