// Effect with an editor: a child window of the window the host gives it, painting a pattern of
// squares; it answers the size limits, the background colour, commands and the key
// notifications as its test sets them, and records the window calls it gets (EditorPlug.h).
// PLUG_FLAGS, when the build sets it, are its info flags.
#include "EditorPlug.h"
#include "TestPlug.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/DeviceContext.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

#include <cstring>

#ifndef PLUG_FLAGS
#define PLUG_FLAGS 0
#endif

namespace {

const char* const EditorClassName = "VNTestPlugPatternEditor";
// The class names this library's procedure: it goes with the last instance, before the library
// may be unloaded.
int32_t Instances = 0;

class TEditorTestPlug;

LRESULT EditorWindowProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);

void RegisterEditorClass()
{
    TWndClass Class;
    Class.lpszClassName = EditorClassName;
    Class.lpfnWndProc = EditorWindowProc;
    RegisterClass(Class);
}

// Owns one child window, created the first time the host supplies a parent and then reused. The
// test steers it through Dispatcher: FSetup holds the answers to give, and Log collects the calls
// received. Window messages come back through EditorWindowProc, which finds the object by the
// pointer stored in the window.
class TEditorTestPlug : public TTestPlug {
public:
    TEditorTestPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, PLUG_FLAGS) { ++Instances; }
    ~TEditorTestPlug() override
    {
        // The window goes before the class, so that no window is left that still needs
        // EditorWindowProc.
        if (FWindow)
            DestroyWindow(FWindow);
        if (--Instances == 0)
            UnregisterClass(EditorClassName);
    }

    intptr_t Dispatcher(intptr_t ID, intptr_t Index, intptr_t Value) override
    {
        switch (ID) {
        case 0: ShowIn(reinterpret_cast<HWND>(Value)); return 0;
        case 5: AnswerLimits(reinterpret_cast<int32_t*>(Index), reinterpret_cast<int32_t*>(Value)); return 0;
        // The log stores only numbers, so the text is recorded by its length.
        case 18: Log.Add(18, {double(Index), double(std::strlen(reinterpret_cast<const char*>(Value)))}); return 0;
        case 22:
        case 29: Log.Add(int32_t(ID), {double(Index), double(Value)}); return 0;
        case 23: Log.Add(23, {double(Index), double(Value)}); return FSetup.CommandAnswer;
        case 33: return FSetup.BackColor;
        // The setup is copied. Width and Height are read only when the window is created, so they
        // must be sent before the first show; the other answers are looked up at each call.
        case EditorPlugSetupID: FSetup = *reinterpret_cast<const TEditorPlugSetup*>(Value); return 0;
        case EditorPlugCallLogID: return reinterpret_cast<intptr_t>(&Log);
        case EditorPlugDestroyID:
            // Clearing FWindow afterwards makes the next show create a fresh window and keeps the
            // destructor from destroying this one again.
            DestroyWindow(FWindow);
            FWindow = nullptr;  // EditorHandle is left as it was
            return 0;
        default: return TTestPlug::Dispatcher(ID, Index, Value);
        }
    }

    intptr_t KeyNotification(UINT Msg, WPARAM W)
    {
        Log.Add(int32_t(Msg), {double(W), 0});
        return FSetup.KeyAnswer;
    }

    TCallLog Log;

private:
    void ShowIn(HWND Parent)
    {
        // No parent means close: the window is hidden before it is detached, so it does not show
        // up on its own, and it is kept for the next show.
        if (!Parent) {
            if (FWindow) {
                ShowWindow(FWindow, SW_HIDE);
                SetParent(FWindow, nullptr);
            }
            return;
        }
        if (!FWindow) {
            RegisterEditorClass();
            FWindow = CreateWindowEx(0, EditorClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, FSetup.Width, FSetup.Height,
                                     Parent, 0, nullptr, nullptr);
            // Messages sent while the window is being created arrive before this pointer is set,
            // which is why EditorWindowProc tests it for null.
            SetWindowLongPtr(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            EditorHandle = FWindow;
            return;
        }
        SetParent(FWindow, Parent);
        ShowWindow(FWindow, SW_SHOW);
    }

    void AnswerLimits(int32_t* Limits, int32_t* Step)
    {
        // Without this setting the host's arrays stay as they were, as with a plugin that ignores
        // the request.
        if (!FSetup.AnswerLimits)
            return;
        Limits[0] = FSetup.MinWidth;
        Limits[1] = FSetup.MinHeight;
        Limits[2] = FSetup.MaxWidth;
        Limits[3] = FSetup.MaxHeight;
        Step[0] = FSetup.StepX;
        Step[1] = FSetup.StepY;
    }

    HWND FWindow = nullptr;
    TEditorPlugSetup FSetup;
};

void PaintPattern(HWND Wnd)
{
    TPaintStruct Paint;
    HDC DC = BeginPaint(Wnd, Paint);
    TRect Client;
    GetClientRect(Wnd, Client);
    HBRUSH A = CreateSolidBrush(EditorPatternA), B = CreateSolidBrush(EditorPatternB);
    for (int32_t Y = 0; Y < Client.Bottom; Y += EditorPatternCell)
        for (int32_t X = 0; X < Client.Right; X += EditorPatternCell) {
            // X and Y are multiples of the cell size, so the quotient is column plus row: column
            // 0, row 0 gives 0 and colour A, column 1, row 0 gives 1 and B, column 1, row 1 gives
            // 2 and A again.
            const bool First = ((X + Y) / EditorPatternCell) % 2 == 0;
            FillRect(DC, {X, Y, X + EditorPatternCell, Y + EditorPatternCell}, First ? A : B);
        }
    DeleteObject(A);
    DeleteObject(B);
    EndPaint(Wnd, Paint);
}

LRESULT EditorWindowProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L)
{
    if (Msg == WM_PAINT) {
        PaintPattern(Wnd);
        return 0;
    }
    // Covers ten consecutive notifications starting at CN_KEYDOWN. The plugin's KeyAnswer becomes
    // the message result; without a plugin pointer the message takes the default path.
    if (Msg >= CN_KEYDOWN && Msg <= CN_KEYDOWN + 9)
        if (auto* Plug = reinterpret_cast<TEditorTestPlug*>(GetWindowLongPtr(Wnd, GWLP_USERDATA)))
            return Plug->KeyNotification(Msg, W);
    return DefWindowProc(Wnd, Msg, W, L);
}

} // namespace

VN_EXPORT_TEST_PLUG(TEditorTestPlug)
