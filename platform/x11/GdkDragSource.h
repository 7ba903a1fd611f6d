#pragma once
// Drags this program starts, out to other programs by XDND. While one runs the display thread
// holds a pointer and keyboard grab on a window of its own and turns the desktop's input into
// the core's drag steps; where the pointer is over another program's window it tells that
// program of the drag and hands on its answers. The dragged data stays here, and other
// programs are answered from it.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/win/MouseInput.h"
#include "platform/x11/GdkDragData.h"

typedef union _GdkEvent GdkEvent;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GtkWidget GtkWidget;

namespace gdkdesk {

class TGdkDisplayThread;

class TGdkDragSource {
public:
    explicit TGdkDragSource(TGdkDisplayThread& Display) : FDisplay(Display) {}
    ~TGdkDragSource();

    // The dragging thread: the drag's start (false when the pointer cannot be grabbed), its
    // steps, the answer of another program's window under the pointer, and its end.
    bool Start(const TDragData& Data, DWORD Allowed);
    bool NextStep(TDragStep& Step);
    DWORD OutsideEffect(DWORD Allowed, bool Drop);
    void End();

    // Display thread: whether a drag holds the grab.
    bool Dragging() const { return FContext != nullptr; }
    // Display thread: handles an event of the drag; false for others.
    bool Handle(GdkEvent* Event);

private:
    // Display thread: the pointer's place once grabbed, nullopt when it cannot be.
    std::optional<TPoint> Begin(TDragOffer Offer, DWORD Allowed);
    void Finish();
    void Moved(TPoint At, DWORD Keys, uint32_t Time);
    void SendMotion();
    void StatusArrived();
    void DropIfAnswered();
    void DropFinished();
    void Push(TDragStep Step);
    static void AnswerRequest(GtkWidget*, void* Selection, unsigned Index, unsigned Time, void* Self);

    TGdkDisplayThread& FDisplay;

    // Display thread only.
    GtkWidget* FInvisible = nullptr; // grabs the pointer and owns the dragged data
    GdkDragContext* FContext = nullptr;
    TDragOffer FOffer;
    int FPossible = 0;
    TPoint FAt;
    DWORD FKeys = 0;
    uint32_t FTime = 0;
    bool FAwaiting = false; // a position went to the other program, its status not back yet
    TPoint FSentAt;
    int FSentAction = 0;
    bool FDropAsked = false;
    bool FDropSent = false;

    // Shared with the dragging thread.
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TDragStep> FSteps;
    bool FBroken = false;
    bool FOverPeer = false;
    bool FAnswered = false;
    int FAction = 0;
    bool FDropDone = false;
    bool FDropped = false;
    // The dragging thread's last place and keys, for steps without input.
    TPoint FStepAt;
    DWORD FStepKeys = MK_LBUTTON;
};

} // namespace gdkdesk
