#pragma once
// Touch input read by the program itself rather than through the system's mouse emulation: the
// engine keeps the contacts of WM_TOUCH, gives each to the control under it, and hands every
// control its own contacts through DoTouch. Controls track a contact from where it went down.
// The unit also finds what pointing device the machine has (touch is used only when there is
// one) and keeps the input device type the user chose.
#include <cstdint>
#include <functional>

#include "Units/base/QuickLists.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/Messages.h"
#include "platform/win/Touch.h"

// Asked of a control before it takes touch; a non-zero answer refuses it.
constexpr UINT WM_REFUSETOUCH = WM_USER + 589;

// Contact flags above the system's event flags (TOUCHEVENTF_).
constexpr uint32_t tcfEventFlags = 0x3FFFFFFF;
constexpr uint32_t tcfFirstOnControl = 0x20000000; // the first contact on its control at its down
constexpr uint32_t tcfDelivered = 0x40000000;      // the control has seen it; waiting for its next event
constexpr uint32_t tcfUnchanged = 0x80000000;      // the last event changed nothing

// RegisterTouch flags.
constexpr uint32_t rtfTakeTouch = 0x01;
constexpr uint32_t rtfNoPressAndHold = 0x02;
constexpr uint32_t rtfForceTouchUI = 0x04;
constexpr uint32_t rtfChildren = 0x10;    // the direct children as well
constexpr uint32_t rtfDescendants = 0x20; // every descendant as well

struct TTouchContact {
    TControl* Control; // none once the control went away
    float DownX, DownY; // client coordinates of the control
    int32_t DownTime, SwipeTime;
    uint32_t ID;
    uint32_t Time;
    uint32_t Flags;
    float x, y; // client coordinates, sub-pixel
    float w, h; // pixels; -1 when the system gives none
    uint8_t Tag[16]; // the control's own; the first four bytes start as 0xFF

    bool IsPrimary() const { return Flags & tcfFirstOnControl; }
    bool IsDown() const { return Flags & 0x2; }
    bool IsUp() const { return Flags & 0x4; }

    // Movement is measured in design pixels of the main display context.
    void Track_Down();
    void Track_Process();
    // The angle of a quick flick ending with this lift (0..2 pi, y up), or -1.
    float Track_GetSwipeAngle() const;
    // The offset from the down point; false without a move, down or up event.
    bool Track_GetCtrlXY(float& CtrlX, float& CtrlY) const;
    // Also the contact's size (the larger side, at least 0).
    bool Track_GetCtrlXYZ(float& CtrlX, float& CtrlY, float& CtrlZ) const;
};

class TTouchEngine : public TComponent {
public:
    TTouchEngine();
    ~TTouchEngine() override;

    // WM_TOUCH of a windowed control (Msg.LParam the batch, the low word of WParam its size).
    // The batch is always closed; nothing thrown inside leaves.
    void WMTouch(TWinControl& Sender, TMessage& Msg);
    void RegisterTouch(TControl& Control, uint32_t Flags);
    // The index of the control's first contact, -1 when it has none.
    int32_t ControlInContacts(const TControl* Control) const;
    // The served control's contact Index, valid during its DoTouch.
    TTouchContact& GetTouchContact(int32_t Index) { return Contact(CurFirst + Index); }
    int32_t NumContacts = 0;

protected:
    void Notification(TComponent& AComponent, TOperation Operation) override;

private:
    TTouchContact& Contact(int32_t Index) const { return *static_cast<TTouchContact*>(TouchContacts.Get(Index)); }
    int32_t FindContact(uint32_t ID) const;
    void TakeInput(const TTouchInput& Input);
    TTouchContact& InsertContact(TControl* Target);
    void Deliver();
    void ForgetSource();

    TWinControl* TouchSource = nullptr;
    TBufList TouchContacts{int32_t(sizeof(TTouchContact)), true}; // a control's contacts lie together
    int32_t CurFirst = 0;
};

// 0 mouse, 1 pen or tablet, 2 touch.
extern int32_t DetectedDeviceType;
extern int32_t NumTouchPoints;
// The user's choice, the shared GUI setting; 0 until set.
extern int32_t InputDeviceType;
// Null outside InitTouchTools .. FreeTouchTools.
extern TTouchEngine* TouchEngine;

// The popup menus' default look made again from its defaults; installed by InitQuickPopupUnit.
extern std::function<void()> ResetDefaultMenuPropHook;

// Bit 0 of Flags keeps the cursors as they are.
void SetInputDeviceType(int32_t Value, int32_t Flags);
bool IsTouchAvailable();

// Finds the device and makes the engine, once.
void InitTouchTools();
void FreeTouchTools();
