#pragma once
// Windowed controls: a child window of the window core (a top-level one without a parent)
// that holds child controls, lays out the aligned ones, routes the mouse to its windowless
// children and paints them in its own WM_PAINT, takes the focus in tab order and runs the key
// chain.
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"

// How a windowed control's window is to be made.
struct TCreateParams {
    std::u16string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    UINT ClassStyle = CS_DBLCLKS;
    HCURSOR ClassCursor = IDC_ARROW;
    std::string WinClassName = "VelvonaControl";
};

// What custom alignment passes to OnAlignPosition besides the bounds.
struct TAlignInfo {
    std::vector<TControl*>* AlignList = nullptr;
    int32_t ControlIndex = 0;
    TAlign Align = alNone;
};
using TAlignInsertBeforeEvent = std::function<bool(TWinControl& Sender, TControl& C1, TControl& C2)>;
using TAlignPositionEvent =
    std::function<void(TWinControl& Sender, TControl& Control, int32_t& NewLeft, int32_t& NewTop, int32_t& NewWidth,
                       int32_t& NewHeight, TRect& AlignRect, const TAlignInfo& AlignInfo)>;
using TKeyEvent = std::function<void(TObject& Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject& Sender, char16_t& Key)>;

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The window, made on first use (the parent's first).
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }
    virtual void DestroyHandle();
    // A new window in place of the one there is (children kept, bounds and styles applied
    // anew), for changes that only a new window shows; nothing without a window.
    void RecreateWnd();
    // The window a parentless control's window is made in (nullptr: a top-level window).
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);
    // The control whose window this is, or nullptr.
    static TWinControl* FromHandle(HWND Wnd);

    // Windowless children first, then windowed ones, each in z-order from the bottom.
    int32_t ControlCount() const { return int32_t(FControls.size() + FWinControls.size()); }
    TControl* Controls(int32_t Index) const;
    void InsertControl(TControl& AControl);
    void RemoveControl(TControl& AControl);
    bool ContainsControl(const TControl* Control) const;
    // The windowless or windowed child under a client point that answers CM_HITTEST, the last
    // in z-order first; disabled ones only with AllowDisabled.
    TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false);
    // Moves a child to Order in its list (windowless and windowed children keep their lists).
    void SetChildOrder(TControl& Child, int32_t Order);

    TMargins& Padding() { return FPadding; }
    // Lays out the aligned children within the client area less the padding.
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    void Realign();
    void DisableAlign();
    void EnableAlign();
    bool AlignDisabled() const { return FAlignLevel > 0; }
    TAlignInsertBeforeEvent OnAlignInsertBefore;
    TAlignPositionEvent OnAlignPosition;

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    int32_t TabOrder() const;
    void SetTabOrder(int32_t Value);
    // Every windowed descendant in tab order, depth first.
    virtual void GetTabOrderList(std::vector<TWinControl*>& List);
    // The next (or previous) control after CurControl in tab order that can take the focus.
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    virtual bool CanFocus();
    virtual void SetFocus();
    bool Focused();
    virtual TColor GetBackColor() { return Color(); }
    // The window's own picture (not its windowless children) on DC, for painters outside it.
    void PaintWindowOn(HDC DC) { PaintWindow(DC); }

    // Moves every child by (DX, DY) and scrolls the window's pixels along.
    void ScrollBy(int32_t DX, int32_t DY);

    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
    TPoint ClientOrigin() override;
    TRect GetClientRect() override;
    bool Showing() override { return FShowing; }
    void WndProc(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void Invalidate() override;
    void Update() override;
    void SetZOrder(bool TopMost) override;
    void ChangeScale(int32_t M, int32_t D) override;
    void ScaleBy(int32_t M, int32_t D) override;
    // The mouse wheel arrives at the focus; the default hands it to the parent form when there
    // is one, then performs CM_MOUSEWHEEL.
    virtual void MouseWheelHandler(TMessage& Message);

    // Whether other controls may be docked here, and the ones that are (Docking.cpp).
    bool DockSite = false;
    int32_t DockClientCount() const { return int32_t(FDockClients.size()); }
    TControl* DockClients(int32_t Index) const { return FDockClients[size_t(Index)]; }
    // A dock drag over the site at (X, Y) (client coordinates): OnDockOver may refuse it.
    virtual void DockOver(TDragDockObject& Source, int32_t X, int32_t Y, TDragState State, bool& Accept);
    // The dragged control has docked here: OnDockDrop.
    virtual void DockDrop(TDragDockObject& Source, int32_t X, int32_t Y);
    // Where a drag may dock here (screen coordinates, the window's rectangle by default).
    virtual void GetSiteInfo(TControl& Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock);
    // Client leaves for NewTarget: OnUnDock may refuse; then CM_UNDOCKCLIENT.
    virtual bool DoUnDock(TWinControl* NewTarget, TControl& Client);
    TDockOverEvent OnDockOver;
    TDockDropEvent OnDockDrop;
    TUnDockEvent OnUnDock;
    TGetSiteInfoEvent OnGetSiteInfo;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter, OnExit;

protected:
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void CreateWnd();
    virtual void PaintWindow(HDC DC);
    // Paints the windowless children over DC, each at its origin and clipped to its bounds.
    void PaintControls(HDC DC, TControl* First);
    void PaintHandler(TMessage& Message);

    virtual void KeyDown(uint16_t& Key, TShiftState Shift) { if (OnKeyDown) OnKeyDown(*this, Key, Shift); }
    virtual void KeyUp(uint16_t& Key, TShiftState Shift) { if (OnKeyUp) OnKeyUp(*this, Key, Shift); }
    virtual void KeyPress(char16_t& Key) { if (OnKeyPress) OnKeyPress(*this, Key); }
    // True when the form's preview or the control handled the key.
    bool DoKeyDown(TMessage& Message);
    bool DoKeyUp(TMessage& Message);
    bool DoKeyPress(TMessage& Message);
    // Which keys the control handles itself (DLGC_ flags).
    virtual LRESULT DialogCodes() { return 0; }
    virtual void DoEnter() { if (OnEnter) OnEnter(*this); }
    virtual void DoExit() { if (OnExit) OnExit(*this); }
    // Places a custom-aligned control; the default asks OnAlignPosition.
    virtual void CustomAlignPosition(TControl& Control, int32_t& NewLeft, int32_t& NewTop, int32_t& NewWidth,
                                     int32_t& NewHeight, TRect& AlignRect, const TAlignInfo& AlignInfo);
    // Whether C1 goes before C2 among custom-aligned controls; the default asks
    // OnAlignInsertBefore, else keeps the list order.
    virtual bool CustomAlignInsertBefore(TControl& C1, TControl& C2);
    void UpdateShowing();
    // WM_GESTURENOTIFY: the core is told which gestures the control under the fingers wants.
    void WMGestureNotify(TMessage& Message);
    // WM_GESTURE: DoGesture of the control the gesture began on, then up its parents while
    // they let gestures pass.
    void WMGesture(TMessage& Message);
    // A client joins (put in this control at ARect) and leaves.
    virtual void DoAddDockClient(TControl& Client, const TRect& ARect);
    virtual void DoRemoveDockClient(TControl& Client) { (void)Client; }

private:
    friend class TControl;
    friend class TCustomFormBase;
    void MainWndProc(HWND Wnd, TMessage& Message);
    void RouteMouse(TMessage& Message);
    void HandleKeyReflection(TMessage& Message);
    void ApplyAnchors();
    void AlignChildrenOf(TAlign Kind, TRect& Rect);
    void ChildListChanged(TControl& Child, bool Inserted);
    void NotifyChildren(UINT Msg);
    static LRESULT ClassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

    HWND FHandle = nullptr;
    HWND FParentWindow = nullptr;
    bool FShowing = false;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FWinControls;
    std::vector<TWinControl*> FTabList;
    TMargins FPadding{0};
    int32_t FAlignLevel = 0;
    bool FTabStop = false;
    TControl* FMouseControl = nullptr; // the windowless child last under the pointer
    TControl* FGestureTarget = nullptr; // the control the gesture under way began on
    std::vector<TControl*> FDockClients;
    bool FFloatingHost = false; // made by a control floating out of its site
    void ForgetDockClients();
};

// A windowed control that paints itself on a canvas of its own.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;
};

// A windowless control: it paints on its own canvas into its parent's window.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    void WndProc(TMessage& Message) override;
protected:
    virtual void Paint() {}
};
