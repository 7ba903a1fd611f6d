#pragma once
// Touch: windows registered for it get WM_TOUCH batches of contact records; the others get
// WM_GESTURE from the core's recogniser (pan, zoom, rotate, two-finger tap, press-and-tap) as
// configured by SetGestureConfig, and mouse messages from the first finger. A registered
// window's first finger makes mouse messages too, whatever the window does with its batch;
// DefWindowProc of WM_TOUCH only closes it. A batch holds every contact of the window, those held
// still as well. Mouse messages from touch are marked as touch. Points are in hundredths of a
// pixel, screen coordinates.
#include <vector>

#include "platform/win/WindowTree.h"

constexpr UINT WM_GESTURE = 0x0119;
constexpr UINT WM_GESTURENOTIFY = 0x011A;
constexpr UINT WM_TOUCH = 0x0240;
constexpr UINT WM_TOUCHHITTESTING = 0x024D;
constexpr UINT WM_TABLET_QUERYSYSTEMGESTURESTATUS = 0x02CC;

struct HTOUCHINPUT__;
using HTOUCHINPUT = HTOUCHINPUT__*;
struct HGESTUREINFO__;
using HGESTUREINFO = HGESTUREINFO__*;

constexpr DWORD TOUCHEVENTF_MOVE = 0x0001;
constexpr DWORD TOUCHEVENTF_DOWN = 0x0002;
constexpr DWORD TOUCHEVENTF_UP = 0x0004;
constexpr DWORD TOUCHEVENTF_INRANGE = 0x0008;
constexpr DWORD TOUCHEVENTF_PRIMARY = 0x0010;
constexpr DWORD TOUCHINPUTMASKF_CONTACTAREA = 0x0004;
constexpr UINT TWF_FINETOUCH = 0x1;
constexpr UINT TWF_WANTPALM = 0x2;

struct TTouchInput {
    int32_t x = 0;
    int32_t y = 0;
    HANDLE hSource = nullptr;
    DWORD dwID = 0;
    DWORD dwFlags = 0;
    DWORD dwMask = 0;
    DWORD dwTime = 0;
    uintptr_t dwExtraInfo = 0;
    DWORD cxContact = 0;
    DWORD cyContact = 0;
};
static_assert(sizeof(TTouchInput) == 48);

bool RegisterTouchWindow(HWND Wnd, UINT Flags);
bool UnregisterTouchWindow(HWND Wnd);
bool IsTouchWindow(HWND Wnd, UINT* Flags);
// Copies Count records of the batch; false for a closed handle or a wrong count or size.
bool GetTouchInputInfo(HTOUCHINPUT Input, UINT Count, TTouchInput* Inputs, int32_t Size);
bool CloseTouchInputHandle(HTOUCHINPUT Input);

constexpr DWORD GID_BEGIN = 1;
constexpr DWORD GID_END = 2;
constexpr DWORD GID_ZOOM = 3;
constexpr DWORD GID_PAN = 4;
constexpr DWORD GID_ROTATE = 5;
constexpr DWORD GID_TWOFINGERTAP = 6;
constexpr DWORD GID_PRESSANDTAP = 7;
constexpr DWORD GF_BEGIN = 0x1;
constexpr DWORD GF_INERTIA = 0x2;
constexpr DWORD GF_END = 0x4;

// ptsLocation in screen pixels. Pan, zoom and two-finger tap: ullArguments is the distance
// between the two fingers (0 with one); rotate: the angle the fingers turned since they went
// down (radians, counter-clockwise on the screen positive) through GID_ROTATE_ANGLE_TO_ARGUMENT;
// press-and-tap: the tap's offset from the pressing finger, x in the low 16 bits and y in the
// next 16, each signed.
struct TGestureInfo {
    UINT cbSize = sizeof(TGestureInfo);
    DWORD dwFlags = 0;
    DWORD dwID = 0;
    HWND hwndTarget = nullptr;
    TPoint ptsLocation;
    DWORD dwInstanceID = 0;
    DWORD dwSequenceID = 0;
    uint64_t ullArguments = 0;
    UINT cbExtraArgs = 0;
};
bool GetGestureInfo(HGESTUREINFO Gesture, TGestureInfo& Info);
// -2 pi .. 2 pi onto 0 .. 65535 and back.
constexpr double GestureAngleRange = 4 * 3.14159265358979323846;
constexpr uint64_t GID_ROTATE_ANGLE_TO_ARGUMENT(double Radians)
{
    return uint64_t(uint16_t((Radians + GestureAngleRange / 2) / GestureAngleRange * 65535.0));
}
constexpr double GID_ROTATE_ANGLE_FROM_ARGUMENT(uint64_t Argument)
{
    return double(Argument & 0xFFFF) / 65535.0 * GestureAngleRange - GestureAngleRange / 2;
}
bool CloseGestureInfoHandle(HGESTUREINFO Gesture);

// Sent before a gesture starts; the window may configure its gestures in its handler.
struct TGestureNotifyStruct {
    UINT cbSize = sizeof(TGestureNotifyStruct);
    DWORD dwFlags = 0;
    HWND hwndTarget = nullptr;
    TPoint ptsLocation;
    DWORD dwInstanceID = 0;
};

constexpr DWORD GC_ALLGESTURES = 0x1;
constexpr DWORD GC_ZOOM = 0x1;
constexpr DWORD GC_PAN = 0x1;
constexpr DWORD GC_ROTATE = 0x1;
constexpr DWORD GC_TWOFINGERTAP = 0x1;
constexpr DWORD GC_PRESSANDTAP = 0x1;
struct TGestureConfig {
    DWORD dwID = 0; // 0: every gesture
    DWORD dwWant = 0;
    DWORD dwBlock = 0;
};
// Zoom, pan, two-finger tap and press-and-tap are wanted until blocked; rotate once wanted.
bool SetGestureConfig(HWND Wnd, DWORD Reserved, UINT Count, const TGestureConfig* Configs, UINT Size);

constexpr UINT TOUCH_HIT_TESTING_DEFAULT = 0;
constexpr UINT TOUCH_HIT_TESTING_CLIENT = 1;
constexpr UINT TOUCH_HIT_TESTING_NONE = 2;
constexpr uint16_t TOUCH_HIT_TESTING_PROXIMITY_CLOSEST = 0;
constexpr uint16_t TOUCH_HIT_TESTING_PROXIMITY_FARTHEST = 4095;

struct TTouchHitTestingInput {
    UINT pointerId = 0;
    TPoint point;
    TRect boundingBox;            // the contact's area
    TRect nonOccludedBoundingBox;
    UINT orientation = 0;
};
struct TTouchHitTestingProximityEvaluation {
    uint16_t score = TOUCH_HIT_TESTING_PROXIMITY_FARTHEST;
    TPoint adjustedPoint;
};
// A window registered with TOUCH_HIT_TESTING_CLIENT is asked with WM_TOUCHHITTESTING (LParam
// the TTouchHitTestingInput) when a contact with a contact area goes down over its top-level
// window and the area reaches it; among those asked and the window under the point, the
// closest score wins (the one in front on a tie), and the contact keeps the winner's adjusted
// point, moved with it. DefWindowProc answers for the client area.
bool RegisterTouchHitTestingWindow(HWND Wnd, UINT Value);
// The answer to WM_TOUCHHITTESTING; 0 is "farthest", not a target.
LRESULT PackTouchHitTestingProximityEvaluation(const TTouchHitTestingInput& Input,
                                               const TTouchHitTestingProximityEvaluation& Evaluation);
// Our own scale: 0 when the point lies in the control, rising to 4094 towards the edge of the
// contact area, 4095 when the contact does not reach the control. The adjusted point is the
// control's point nearest the touch.
bool EvaluateProximityToRect(const TRect& ControlBounds, const TTouchHitTestingInput& Input,
                             TTouchHitTestingProximityEvaluation& Evaluation);
