#pragma once
// Small topmost windows that animate by themselves and then go: a text that stays for a moment,
// then drifts away and fades (undo and redo messages, notices of the main window), a ring that
// fills beside the cursor while a press is held, pictures the browser throws. They run on the
// GUI thread, ticked by the shared animation clock.
// And the waiting animation: six coloured dots circling above the cursor while the engine is
// busy, on a thread of its own so that they keep moving while the GUI thread works. An atom in
// the process's atom table lets only one module of the process (the engine or a plugin library
// with its own copy of this unit) show it at a time.
// Sizes follow the main display context, which must exist.
#include <string>

#include "Units/gui/QuickFont.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/ThreadedLayeredControl.h"

class TGenericAnimForm;
// Called at every tick; false ends the animation.
using TOnUpdateAnimEvent = bool (*)(TGenericAnimForm& Sender);

class TBaseAnimForm : public TLightweightLayeredControl {
public:
    using TLightweightLayeredControl::TLightweightLayeredControl;
};

class TGenericAnimForm : public TBaseAnimForm {
public:
    using TBaseAnimForm::TBaseAnimForm;
    ~TGenericAnimForm() override;

    // Clears Reference's variable while it names this animation, then lets the window go.
    void Done();

    TPoint ID; // drifting texts: their start point; rings: their duration in ms (X)
    // A variable that names this animation; it is cleared when the animation ends.
    TGenericAnimForm** Reference = nullptr;
    TRect OrigPos;
    double AnimStep = 0; // ms, what the handler works with
    float HSpeed = 0, VSpeed = 0; // pixels per ms

protected:
    void FirstShow() override;

    int32_t AnimStepI = 0; // ms since the start
    TOnUpdateAnimEvent OnUpdateAnim = nullptr;

private:
    friend TGenericAnimForm* StartGenericAnim(const TRect& R, TDIB* DIB, TOnUpdateAnimEvent Handler);
    friend TGenericAnimForm* StartDriftAnim(TPoint TopLeft, TDIB* DIB, float HSpeed, float VSpeed);
    friend TGenericAnimForm* StartRingAnim(int32_t Duration);
    friend void DoneAllGenericAnims();

    static void AnimTimerTick(void* Form);
    void Tick();
    static bool DriftAnimHandler(TGenericAnimForm& Sender);
    static bool RingAnimHandler(TGenericAnimForm& Sender);
};

class TWaitAnimForm : public TThreadedLayeredControl {
public:
    explicit TWaitAnimForm(TComponent* AOwner);
    ~TWaitAnimForm() override;

    int32_t RefCount = 0; // starts beyond the first; GUI thread

protected:
    void FirstShow() override;
    void AnimTick() override;

private:
    // Taken on the GUI thread: the animation's thread must not read a context the GUI changes.
    const TDispMetrics FMetrics;
    int32_t RunningStep = 0;
    float DotSize = 0;
};

// Whether new generic animations show; true.
extern bool GenericAnimsVisible;

// A window over R (screen) showing a copy of DIB (made 32-bit; nullptr: a transparent image),
// ticked with Handler from now on. nullptr with the fancy-animation level at 1 or below, or
// when the clock cannot be had.
TGenericAnimForm* StartGenericAnim(const TRect& R, TDIB* DIB, TOnUpdateAnimEvent Handler);
// The DIB's size at TopLeft.
TGenericAnimForm* StartGenericAnimAt(TPoint TopLeft, TDIB* DIB, TOnUpdateAnimEvent Handler);
// DIB stays at TopLeft, then drifts (speeds in pixels per 24 ms) and fades; a drifting
// animation that started at the same point goes on to its drift at once.
TGenericAnimForm* StartDriftAnim(TPoint TopLeft, TDIB* DIB, float HSpeed, float VSpeed);
// Text with a soft shadow drifting from just left of Pos, vertically centred on it and kept
// within the desktop on the right. Font nullptr: the system's UI font; Color a pixel colour.
// nullptr for an empty text.
TGenericAnimForm* CreateTextImage(TPoint Pos, const std::u16string& Text, TQuickFont* Font, float HSpeed,
                                  float VSpeed, uint32_t Color);
// A ring below and right of the cursor that fills in Duration ms and ends 25 ms later.
TGenericAnimForm* StartRingAnim(int32_t Duration);
// Ends every ring.
void DoneAllGenericAnims();

// Nested; nothing shows while another module of the process shows its own.
void StartWaitAnim();
void StopWaitAnim();
// The waiting animation of this module, nullptr when none runs.
TWaitAnimForm* WaitAnimForm();
// The desktop's active window is one of this program's.
bool IsAppInForeground();

// Start-up: the busy cursor of the window tools shows the waiting animation from level 3.
// Shut-down: stops it once.
void InitGenericAnimUnit();
void DoneGenericAnimUnit();
