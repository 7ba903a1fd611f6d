/*
 * Connects touch gesture messages to the OnGesture handlers of controls. WMGestureNotify, sent
 * before a gesture starts, configures the window for the kinds wanted under the fingers. WMGesture
 * then fixes a target in FGestureTarget at GID_BEGIN and offers each later message to it, climbing
 * to parents while igoParentPassthrough is set and nobody has handled it. Both climbs ask
 * WantedGestures, so configuration and delivery follow the same answers.
 */
#include "platform/vcl/Gestures.h"

#include "platform/vcl/WinControl.h"
#include "platform/win/Touch.h"

namespace {

// The touch manager's member for a gesture of the core's numbering; 0 for begin and end.
TInteractiveGestures InteractiveGestureOf(DWORD ID)
{
    // An ID outside these five gives 0, which matches nothing when it is ANDed with a wanted set,
    // so no control is offered such a gesture.
    switch (ID) {
    case GID_ZOOM: return igZoom;
    case GID_PAN: return igPan;
    case GID_ROTATE: return igRotate;
    case GID_TWOFINGERTAP: return igTwoFingerTap;
    case GID_PRESSANDTAP: return igPressAndTap;
    default: return 0;
    }
}

TInteractiveGestures WantedGestures(TControl& Control, TInteractiveGestureOptions& Options)
{
    // Both start at zero, so a control that leaves them untouched wants nothing and passes nothing
    // on.
    TInteractiveGestures Gestures = 0;
    Options = 0;
    Control.DoGetGestureOptions(Gestures, Options);
    return Gestures;
}

// The windowless child under a client point when it wants gestures, else the control itself.
TControl& GestureControlAt(TWinControl& Control, TPoint ClientPoint)
{
    TInteractiveGestureOptions Options;
    if (TControl* Child = Control.ControlAtPos(ClientPoint, false); Child && WantedGestures(*Child, Options))
        return *Child;
    return Control;
}

TGestureEventInfo EventInfoFor(TControl& Control, const TGestureInfo& Info)
{
    TGestureEventInfo Event;
    // The numbering is a plain offset: GID_ROTATE is 5, so it becomes 261, igiRotate.
    Event.GestureID = igiFirst + int32_t(Info.dwID);
    Event.Location = Control.ScreenToClient(Info.ptsLocation);
    if (Info.dwFlags & GF_BEGIN)
        Event.Flags |= gfBegin;
    if (Info.dwFlags & GF_INERTIA)
        Event.Flags |= gfInertia;
    if (Info.dwFlags & GF_END)
        Event.Flags |= gfEnd;
    switch (Info.dwID) {
    case GID_ROTATE: Event.Angle = GID_ROTATE_ANGLE_FROM_ARGUMENT(Info.ullArguments); break;
    case GID_PRESSANDTAP:
        // The low word holds the tapping finger's X offset from the pressing finger, the next word
        // its Y offset. Both are signed: 0xFFF6 reads as -10, ten pixels to the left.
        Event.TapLocation = {Event.Location.X + int16_t(Info.ullArguments & 0xFFFF),
                             Event.Location.Y + int16_t((Info.ullArguments >> 16) & 0xFFFF)};
        break;
    default: Event.Distance = int32_t(uint32_t(Info.ullArguments)); break;
    }
    return Event;
}

} // namespace

void TControl::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    if (OnGesture)
        OnGesture(*this, EventInfo, Handled);
}

void TControl::DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options)
{
    Gestures = Touch.InteractiveGestures;
    Options = Touch.InteractiveGestureOptions;
}

void TWinControl::WMGestureNotify(TMessage& Message)
{
    const auto* Notify = reinterpret_cast<const TGestureNotifyStruct*>(Message.LParam);
    // What the control under the fingers wants, and what it lets pass to its parents.
    TInteractiveGestures Wanted = 0;
    for (TControl* C = &GestureControlAt(*this, ScreenToClient(Notify->ptsLocation)); C; C = C->Parent()) {
        TInteractiveGestureOptions Options;
        Wanted |= WantedGestures(*C, Options);
        if (!(Options & igoParentPassthrough))
            break;
    }
    TGestureConfig Configs[5];
    UINT Count = 0;
    for (DWORD ID : {GID_ZOOM, GID_PAN, GID_ROTATE, GID_TWOFINGERTAP, GID_PRESSANDTAP}) {
        // Each kind gets an entry, either wanted or blocked, so a kind nobody asked for is
        // switched off explicitly rather than left at the window's earlier setting.
        const bool Want = Wanted & InteractiveGestureOf(ID);
        Configs[Count++] = TGestureConfig{ID, Want ? DWORD(1) : 0, Want ? 0 : DWORD(1)};
    }
    SetGestureConfig(Handle(), 0, Count, Configs, sizeof(TGestureConfig));
    DefaultHandler(Message);
}

void TWinControl::WMGesture(TMessage& Message)
{
    const auto Gesture = reinterpret_cast<HGESTUREINFO>(Message.LParam);
    TGestureInfo Info;
    if (!GetGestureInfo(Gesture, Info)) {
        DefaultHandler(Message);
        return;
    }
    if (Info.dwID == GID_BEGIN || Info.dwID == GID_END) {
        // The target is chosen once, where the fingers went down, so the gesture stays with that
        // control even when the fingers leave it.
        FGestureTarget = Info.dwID == GID_BEGIN ? &GestureControlAt(*this, ScreenToClient(Info.ptsLocation)) : nullptr;
        DefaultHandler(Message);
        return;
    }
    const TInteractiveGestures Kind = InteractiveGestureOf(Info.dwID);
    bool Handled = false;
    // Without a recorded target the climb starts at this window.
    for (TControl* C = FGestureTarget ? FGestureTarget : this; C && !Handled; C = C->Parent()) {
        // WantedGestures fills Options even when the kind is not wanted, so a control can ignore a
        // gesture and still let it through to its parent.
        TInteractiveGestureOptions Options;
        if (WantedGestures(*C, Options) & Kind)
            C->DoGesture(EventInfoFor(*C, Info), Handled);
        if (!(Options & igoParentPassthrough))
            break;
    }
    // The handle is closed here only when the message ends here; otherwise the default handling
    // still needs it open.
    if (Handled) {
        CloseGestureInfoHandle(Gesture);
        Message.Result = 0;
    } else {
        DefaultHandler(Message);
    }
}
