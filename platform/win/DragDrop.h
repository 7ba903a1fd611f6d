#pragma once
// Drag and drop: windows that take dropped files (WM_DROPFILES), drop targets that answer a
// drag per position, and dragging data out of this program. A drag runs a nested loop of its
// thread that keeps timers, the animation clock and painting going.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WindowBackend.h"
#include "platform/win/WinTypes.h"

constexpr UINT WM_DROPFILES = 0x0233;

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = HRESULT(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = HRESULT(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = HRESULT(0x80040102u);

// What is dragged: file names, text, and data of registered clipboard formats.
struct TDragData {
    std::vector<std::u16string> Files;
    std::optional<std::u16string> Text;
    std::map<UINT, std::vector<uint8_t>> Formats;
};

// Effect comes in as the effects the source allows and goes out as the one the target takes
// at that point (DROPEFFECT_NONE refuses). Points are on the screen, Keys MK_ flags.
class IDropTarget {
public:
    virtual ~IDropTarget() = default;
    virtual HRESULT DragEnter(const TDragData& Data, DWORD Keys, TPoint At, DWORD& Effect) = 0;
    virtual HRESULT DragOver(DWORD Keys, TPoint At, DWORD& Effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(const TDragData& Data, DWORD Keys, TPoint At, DWORD& Effect) = 0;
};
HRESULT RegisterDragDrop(HWND Wnd, std::shared_ptr<IDropTarget> Target);
HRESULT RevokeDragDrop(HWND Wnd);

class IDropSource {
public:
    virtual ~IDropSource() = default;
    // S_OK goes on, DRAGDROP_S_DROP drops, DRAGDROP_S_CANCEL cancels; anything else ends the
    // drag with that result.
    virtual HRESULT QueryContinueDrag(bool EscapePressed, DWORD Keys) = 0;
    // The effect at the pointer changed.
    virtual HRESULT GiveFeedback(DWORD Effect) = 0;
};
// Drags Data until the source drops or cancels: DRAGDROP_S_DROP with the effect the target
// took, DRAGDROP_S_CANCEL (also for a drop the target refuses) with DROPEFFECT_NONE, or
// E_OUTOFMEMORY. The user's steps come from the window backend.
HRESULT DoDragDrop(const TDragData& Data, IDropSource& Source, DWORD OkEffects, DWORD& Effect);

// A drag of another program over this one's windows, fed step by step as the backend receives
// it; each answers the effect at that point (DROPEFFECT_NONE refuses). Points are on the screen.
class TIncomingDrag {
public:
    TIncomingDrag(TDragData Data, DWORD OkEffects);
    ~TIncomingDrag();
    TIncomingDrag(const TIncomingDrag&) = delete;
    DWORD Over(TPoint At, DWORD Keys);
    // The button was let go at At: the effect the drop ended with.
    DWORD Drop(TPoint At, DWORD Keys);
    // The drag left this program's windows or was cancelled.
    void Leave();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// A whole drag of another program at once: the effect the drop ended with, DROPEFFECT_NONE
// when cancelled or refused.
DWORD FeedIncomingDrag(const TDragData& Data, DWORD OkEffects, const std::vector<TDragStep>& Steps);

struct TDropFiles;
using HDROP = TDropFiles*;
// Files dropped on the window come as WM_DROPFILES (WParam the HDROP, freed by DragFinish),
// unless the window or a parent has a drop target of its own.
void DragAcceptFiles(HWND Wnd, bool Accept);
// Index 0xFFFFFFFF: the number of files. Buffer nullptr: the name's length in UTF-16 units;
// otherwise up to Size - 1 units and a terminating 0, answering the units copied.
UINT DragQueryFileW(HDROP Drop, UINT Index, char16_t* Buffer, UINT Size);
// The drop point in the window's client coordinates; false when it was outside the client area.
bool DragQueryPoint(HDROP Drop, TPoint& Point);
void DragFinish(HDROP Drop);
