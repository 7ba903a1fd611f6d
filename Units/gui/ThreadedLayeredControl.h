#pragma once
// Small topmost windows that show a 32-bit image with per-pixel alpha and let every mouse event
// through (drag thumbnails, splash and wait animations, floating indicators): the image is drawn
// off screen and uploaded in one call. The threaded kind can own its window, painting and
// animation on a thread of its own, ticked by the shared animation clock, so that it keeps moving
// while the GUI thread is busy. The smoothing kind keeps an invisible window over a screen
// rectangle and changes its opacity, which makes the desktop compose that rectangle anew.
#include <atomic>
#include <memory>

#include "Units/gui/DIBmp.h"
#include "platform/vcl/Component.h"
#include "platform/win/Layered.h"
#include "platform/win/WindowTree.h"

enum TLightweightLayeredControlOption : uint8_t { LLC_OwnedByApp = 1 };
using TLightweightLayeredControlOptions = uint8_t;

class TLightweightLayeredControl : public TComponent {
public:
    explicit TLightweightLayeredControl(TComponent* AOwner);
    ~TLightweightLayeredControl() override;

    // The image and the place belong to the thread that owns the window.
    TDIBmp* DIB() const { return FDIB.get(); }
    const TRect& Pos() const { return FPos; }
    // 0..255; the window's opacity is Alpha x the multiplier / 256. Takes effect at the next upload.
    int32_t Alpha() const { return FAlpha; }
    void SetAlpha(int32_t Value) { FAlpha = Value; }
    HWND Handle() const { return FWnd; }
    TLightweightLayeredControlOptions Options() const { return FOptions; }
    void SetOptions(TLightweightLayeredControlOptions Value) { FOptions = Value; }

    virtual void SetVisible(bool Value);
    // Frees the control once: through its window's queue when it has one, else at once.
    virtual void Release();
    // Makes the window on the calling thread, places, paints and shows it.
    virtual void Start();
    // HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST as they are; any other window puts
    // the control just above that window's top-level window.
    void SetZOrder(HWND WndAfter);

    bool CreateHandle();
    void DestroyHandle();
    // With some opacity, the top-left goes to the cursor + Offset; repaints either way.
    bool MoveToCursor(TPoint Offset);
    // At least 1 x 1; true when the image was made or resized.
    bool SetPos(const TRect& R, bool Repaint);
    bool EnsureDIBSize(int32_t W, int32_t H);
    // Nothing while hidden or without an image.
    bool UpdateLayered();

protected:
    virtual void FirstShow();
    virtual void PaintDIB() {}
    virtual void Repaint();
    // The window's messages; the default answers keep it from taking the mouse or activation.
    virtual LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam);
    // One upload with the constant opacity: Src nullptr keeps the picture (To and Size nullptr
    // keep the place and size).
    BOOL UploadLayered(const TPoint* To, const TSize* Size, HDC Src, uint8_t Alpha);
    // True for the first Release (or the destruction): the control is ending from then on.
    bool BeginEnding();

    std::atomic<HWND> FWnd{nullptr};
    TWndProc FCallStub;
    TRect FPos{0, 0, 16, 16};
    std::unique_ptr<TDIBmp> FDIB;
    std::atomic<int32_t> FAlpha{255};
    std::atomic<bool> FVisible{false};
    std::atomic<bool> FWndCreated{false};
    std::atomic<int32_t> FAlphaMul{256};
    std::atomic<int32_t> FState{0}; // 1 once released or being freed
    TLightweightLayeredControlOptions FOptions = 0;

private:
    static LRESULT LayeredClassWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
};

class TLayeredControlThread;

class TThreadedLayeredControl : public TLightweightLayeredControl {
public:
    explicit TThreadedLayeredControl(TComponent* AOwner);
    ~TThreadedLayeredControl() override;

    // Set before Start: the window, painting and AnimTick then run on a thread of the control.
    bool Threaded() const { return FThreaded; }
    void SetThreaded(bool Value) { FThreaded = Value; }
    void Start() override;
    // Threaded, the control is freed on the thread that started it.
    void Release() override;
    // Threaded: returns once the thread's window exists or the thread has ended.
    void WaitForWindow();

    // Inside AnimTick: the frames the current tick stands for, and the clock's frame length.
    int32_t GetStep_Frames();
    int32_t GetFrameInterval();
    void ResetAnimTime();
    void UpdateAnimTime();

protected:
    // One step of the animation, on the window's thread.
    virtual void AnimTick() {}
    void FirstShow() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    // Ends the thread, which takes the window with it. A derived class whose AnimTick or
    // painting reads its own fields calls it first in its destructor.
    void EndThread();

    bool FThreaded = false;
    std::unique_ptr<TLayeredControlThread> Thread;
    uint32_t FAnimStartTime = 0;
    uint32_t FAnimTime = 0; // ms from the start to the latest step
    uint32_t FStep_MS = 0;  // ms between the latest two steps
    HWND MsgWnd = nullptr;

private:
    friend class TLayeredControlThread;
    static void AnimTimerTick(void* Control);
    void ThreadTimerTick();
};

class TSmoothHackControl : public TLightweightLayeredControl {
public:
    // Made, topmost and shown at once, on the calling thread.
    explicit TSmoothHackControl(TComponent* AOwner);
    // Lays the window over R with Alpha; nothing while it is hidden.
    void Refresh(const TRect& R, uint8_t Alpha);

protected:
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
};

// The window class goes; for shut-down, once no control is left.
void UnregisterLayeredClass();
// SmoothRefreshRect's cover becomes a smoothing control of the calling thread.
void InstallSmoothRefreshCoverHook();
