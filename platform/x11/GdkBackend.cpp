/*
 * Shows the window core's top-level windows as GDK windows and brings back what the desktop does
 * to them. Calls that touch GDK are handed to the display thread as closures, by Post when nothing
 * is returned and by Ask when the caller needs an answer. Window state goes through MirrorWindow
 * to ApplyMirror, which changes the native window where it differs from the last mirror. Pixels go
 * through a staging with its own lock, which PaintPending and expose events draw from. GDK's
 * events enter at HandleEvent, and a move made by the window manager goes through the feeder to
 * the core, whose decision returns as a new mirror.
 */
#include "platform/x11/GdkBackend.h"

#include <algorithm>
#include <deque>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/win/CodePage.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"
#include "platform/win/Monitors.h"
#include "platform/win/SystemNotices.h"
#include "platform/win/WindowTree.h"
#include "platform/x11/GdkDisplayFacts.h"
#include "platform/x11/GdkCursors.h"
#include "platform/x11/GdkDisplayThread.h"
#include "platform/x11/GdkDragSource.h"
#include "platform/x11/GdkDropTarget.h"
#include "platform/x11/GdkEvents.h"
#include "platform/x11/GdkFileChooser.h"
#include "platform/x11/GdkColorChooser.h"
#include "platform/x11/GdkFolderChooser.h"
#include "platform/x11/GdkKeys.h"
#include "platform/x11/GdkNativeChildren.h"
#include "platform/x11/GdkSurfaces.h"
#include "platform/x11/InputFeeder.h"

namespace gdkdesk {

// What the display thread knows of one core window. The record can exist before its GDK window
// does: SetInputShape may come before the first mirror, so Window has to be tested before use.
struct TNativeWindow {
    GdkWindow* Window = nullptr;
    // This and Layered tell how Window was created. ApplyMirror compares them with the new mirror
    // and makes another window when they differ.
    bool OverrideRedirect = false;
    bool Layered = false;
    bool Shown = false;
    bool Shaped = false; // a shape was set on the server
    // The state last applied, against which ApplyMirror finds what changed and Configured finds
    // whether the window has really moved.
    TWindowMirror Mirror;
    // Empty until a shape is set. Kept here because the shape on the server dies with the window
    // and must be set again on its successor.
    std::optional<std::vector<TRect>> InputShape;
    std::deque<TRect> Requested; // places asked of the server, not yet confirmed
};

namespace {

// Ties a GdkWindow to its HWND. Windows that GTK makes for itself lack this key, which is how
// WindowOf and HandleEvent tell them apart.
constexpr const char* WindowKey = "velvona-window";

// Menus, hints, layered controls and drag images: popups that are never activated, shown
// exactly where the core puts them, without the window manager. Any form that can be activated,
// owned or not, is the window manager's, or it would never get the keyboard focus.
bool IsOverrideRedirect(const TWindowMirror& M)
{
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, hence the comparison with the whole mask:
    // a tool window with only a border still counts as a hint.
    const bool Hint = (M.ExStyle & WS_EX_TOOLWINDOW) && (M.Style & WS_CAPTION) != WS_CAPTION;
    return (M.Style & WS_POPUP) && !(M.ExStyle & WS_EX_APPWINDOW) &&
           (Hint || (M.ExStyle & (WS_EX_NOACTIVATE | WS_EX_LAYERED)));
}

// Structure events bring the GDK_CONFIGURE that Configured works from, and exposure events the
// repaints in HandleEvent.
constexpr int EventMask = GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                          GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                          GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK | GDK_TOUCH_MASK;

GdkVisual* RootVisual()
{
    GdkScreen* Screen = gdk_screen_get_default();
    Display* X = GDK_SCREEN_XDISPLAY(Screen);
    return gdk_x11_screen_lookup_visual(
        Screen, XVisualIDFromVisual(DefaultVisual(X, gdk_x11_screen_get_screen_number(Screen))));
}

GdkWindow* CreateGdkWindow(HWND Wnd, const TWindowMirror& M, bool OverrideRedirect, bool Layered)
{
    GdkWindowAttr A{};
    A.x = M.Rect.Left;
    A.y = M.Rect.Top;
    // X refuses windows without width or height, so an empty rectangle becomes one pixel wide or
    // high. ApplyMirror does the same when it resizes.
    A.width = std::max(M.Rect.Right - M.Rect.Left, 1);
    A.height = std::max(M.Rect.Bottom - M.Rect.Top, 1);
    A.wclass = GDK_INPUT_OUTPUT;
    // GDK makes a GDK_WINDOW_TEMP override-redirect, which keeps the window manager away from it.
    // The type is fixed at creation, so a change of kind needs a new window.
    A.window_type = OverrideRedirect ? GDK_WINDOW_TEMP : GDK_WINDOW_TOPLEVEL;
    A.event_mask = EventMask;
    A.type_hint = !OverrideRedirect                  ? GDK_WINDOW_TYPE_HINT_NORMAL
                  : (M.ExStyle & WS_EX_LAYERED) ? GDK_WINDOW_TYPE_HINT_TOOLTIP
                                                : GDK_WINDOW_TYPE_HINT_POPUP_MENU;
    int Mask = GDK_WA_X | GDK_WA_Y | GDK_WA_TYPE_HINT | GDK_WA_VISUAL;
    // Opaque windows on the root's own visual: GDK's choice may be another one (fit for GL),
    // which the server keeps off screen, and without a compositor a window made over another
    // one then showed black.
    A.visual = Layered ? gdk_screen_get_rgba_visual(gdk_screen_get_default()) : RootVisual();
    // A screen without an alpha visual gives null for layered windows. The attribute is then left
    // out of the mask and GDK chooses the visual.
    if (!A.visual)
        Mask &= ~GDK_WA_VISUAL;
    GdkWindow* W = gdk_window_new(nullptr, &A, Mask);
    g_object_set_data(G_OBJECT(W), WindowKey, Wnd);
    gdk_window_set_decorations(W, GdkWMDecoration(0));
    // GDK_HINT_USER_POS reads no field of the geometry. It tells the window manager that the
    // position was chosen on purpose, so that it does not place the window itself.
    GdkGeometry Unused{};
    gdk_window_set_geometry_hints(W, &Unused, GDK_HINT_USER_POS);
    gdk_window_register_dnd(W); // other programs' drags come to the core's drop targets
    // Every move reaches the core, as the desktop's input queue keeps them: merged ones would
    // cost a quick drag the moves its handlers count on.
    gdk_window_set_event_compression(W, false);
    if (M.ExStyle & WS_EX_NOACTIVATE) {
        gdk_window_set_accept_focus(W, false);
        gdk_window_set_focus_on_map(W, false);
    }
    return W;
}

} // namespace

// Makes the display thread first, then has it set up everything that belongs to GDK, and installs
// the choosers last. On failure the half-made backend is destroyed on return, so the destructor
// must cope with members that were never set.
std::unique_ptr<TGdkBackend> TGdkBackend::Open(std::string& Failure)
{
    std::unique_ptr<TGdkBackend> Backend(new TGdkBackend());
    if (!Backend->FDisplay->Started()) {
        Failure = Backend->FDisplay->Failure();
        return nullptr;
    }
    // The handlers below keep this bare pointer after Open has returned, so the backend must stay
    // at its address.
    TGdkBackend* Self = Backend.get();
    const bool Ready = Self->FDisplay
                           ->Ask<bool>([Self] {
                               auto* Translator = new TEventTranslator(*Self->FFeeder);
                               gdk_event_handler_set(
                                   [](GdkEvent* Event, gpointer Data) {
                                       auto* B = static_cast<TGdkBackend*>(Data);
                                       B->HandleEvent(Event);
                                   },
                                   Self, nullptr);
                               Self->FTranslator.reset(Translator);
                               // A filter on the null window sees the X events of all windows
                               // before GDK translates them. The destructor removes it with the
                               // same function and data.
                               gdk_window_add_filter(nullptr, QueueOurButtons, nullptr);
                               Self->FDropTarget = std::make_unique<TGdkDropTarget>(*Self->FDisplay, *Self->FFeeder);
                               GdkWindow* Root = gdk_get_default_root_window();
                               // Setting the events replaces the whole mask, so the ones already
                               // selected are kept. Property changes on the root window then
                               // arrive in HandleEvent, which reads the display facts again.
                               gdk_window_set_events(Root, GdkEventMask(gdk_window_get_events(Root) | GDK_PROPERTY_CHANGE_MASK));
                               // The plus turns the lambda into a plain function pointer, which
                               // G_CALLBACK can cast. Connecting swapped passes Self first, so one
                               // callback serves signals with different arguments.
                               auto Refresh = +[](gpointer Data) { static_cast<TGdkBackend*>(Data)->RefreshDisplayFacts(); };
                               GdkDisplay* Display = gdk_display_get_default();
                               GdkScreen* Screen = gdk_screen_get_default();
                               g_signal_connect_swapped(Display, "monitor-added", G_CALLBACK(Refresh), Self);
                               g_signal_connect_swapped(Display, "monitor-removed", G_CALLBACK(Refresh), Self);
                               g_signal_connect_swapped(Screen, "size-changed", G_CALLBACK(Refresh), Self);
                               g_signal_connect_swapped(Screen, "monitors-changed", G_CALLBACK(Refresh), Self);
                               g_signal_connect_swapped(Screen, "composited-changed", G_CALLBACK(Refresh), Self);
                               Self->RefreshDisplayFacts();
                               return true;
                           })
                           .value_or(false);
    // No answer counts as a failure too, through the value_or above.
    if (!Ready) {
        Failure = "The display does not answer";
        return nullptr;
    }
    SetDesktopFolderBrowser([Self](TBrowseSession& Session) { return RunFolderChooser(*Self->FDisplay, Session); });
    SetDesktopFileChooser([Self](TFileChooserSession& Session) { return RunFileChooser(*Self->FDisplay, Session); });
    SetDesktopColorChooser([Self](TColorChooserSession& Session) { return RunColorChooser(*Self->FDisplay, Session); });
    return Backend;
}

TGdkBackend::TGdkBackend()
    : FDisplay(std::make_unique<TGdkDisplayThread>()), FFeeder(std::make_unique<TInputFeeder>()),
      FDragSource(std::make_unique<TGdkDragSource>(*FDisplay)), FChildren(std::make_unique<TGdkNativeChildren>())
{
}

// Undoes Open. Whatever lives on the display thread is released there, and Ask rather than Post is
// used because the closure needs this object. The drag source holds a reference to the display
// thread's object, so it is released before FDisplay.
TGdkBackend::~TGdkBackend()
{
    SetDesktopFolderBrowser(nullptr);
    SetDesktopFileChooser(nullptr);
    SetDesktopColorChooser(nullptr);
    FClock.StopTimers(); // the timer callbacks end before the display goes
    if (FDisplay->Started())
        FDisplay->Ask<bool>([this] {
            FDropTarget.reset();
            if (FCursor)
                g_object_unref(FCursor);
            FChildren.reset();
            for (auto& [Wnd, N] : FNative)
                if (N->Window)
                    gdk_window_destroy(N->Window);
            FNative.clear();
            gdk_window_remove_filter(nullptr, QueueOurButtons, nullptr);
            gdk_event_handler_set(nullptr, nullptr, nullptr);
            FTranslator.reset();
            return true;
        });
    FDragSource.reset();
    FFeeder.reset();
    FDisplay.reset();
}

uint32_t TGdkBackend::TickCount()
{
    // A timer is only made after asking the time, and only once this backend is installed: its
    // runner starts then, never reaching the backend this one replaced.
    return FClock.TickCount();
}

uint64_t TGdkBackend::PerformanceCounter() { return FClock.PerformanceCounter(); }

void TGdkBackend::WaitForMessages(TMessageWait& Wait, std::unique_lock<std::mutex>& Held,
                                  std::optional<uint32_t> Deadline)
{
    FClock.WaitForMessages(Wait, Held, Deadline);
}

void TGdkBackend::Wake(TMessageWait& Wait)
{
    Wait.Signal.notify_all();
}

// Runs on the display thread, from the signals, from root property changes and once from Open. The
// other threads read the copies kept under FFactsLock and need no round trip.
void TGdkBackend::RefreshDisplayFacts()
{
    TDisplayFacts Facts = ReadDisplayFacts();
    if (FTranslator)
        FTranslator->SetManaged(Facts.Managed);
    // Decided under the lock but acted on after it is released: FFactsLock is not recursive, and
    // Monitors() and Composited() take it as well.
    bool DisplaysChanged = false, CompositionChanged = false;
    {
        std::lock_guard<std::mutex> Guard(FFactsLock);
        // The first reading is the start's, not a change.
        DisplaysChanged = FFactsRead && Facts.Monitors != FMonitors;
        CompositionChanged = FFactsRead && Facts.Composited != FComposited;
        FFactsRead = true;
        FMonitors = Facts.Monitors;
        FRefreshHertz = Facts.RefreshHertz;
        FTouches = Facts.Touches;
        FComposited = Facts.Composited;
    }
    // The first monitor's area goes out with the notice, so an empty list sends none.
    if (DisplaysChanged && !Facts.Monitors.empty())
        PostDisplayChange(Facts.Monitors.front().Area);
    if (CompositionChanged)
        PostToTopLevelWindows(WM_DWMCOMPOSITIONCHANGED, 0, 0);
}

bool TGdkBackend::DisplayFrequency(uint32_t& Hertz)
{
    std::lock_guard<std::mutex> Guard(FFactsLock);
    Hertz = FRefreshHertz;
    // A rate of 0 means unknown: the caller gets false, though Hertz has been written.
    return FRefreshHertz != 0;
}

std::vector<TMonitorDesc> TGdkBackend::Monitors()
{
    std::lock_guard<std::mutex> Guard(FFactsLock);
    return FMonitors;
}

uint32_t TGdkBackend::DigitizerFlags()
{
    std::lock_guard<std::mutex> Guard(FFactsLock);
    return FTouches ? NID_INTEGRATED_TOUCH | NID_MULTI_INPUT | NID_READY : 0;
}

uint32_t TGdkBackend::MaximumTouches()
{
    std::lock_guard<std::mutex> Guard(FFactsLock);
    return FTouches;
}

bool TGdkBackend::CursorShadow()
{
    return true;
}

int32_t TGdkBackend::CursorSize()
{
    const std::optional<int32_t> Size =
        FDisplay->Ask<int32_t>([] { return int32_t(gdk_display_get_default_cursor_size(gdk_display_get_default())); });
    // 32 stands in when the display thread gives no answer or GDK reports no usable size.
    return Size && *Size > 0 ? *Size : 32;
}

// Rebuilds X's modifier state from the core's key state and asks the keymap on the display thread.
// Returns 0 for keys without a character and when no answer comes. In KeyState the high bit (0x80)
// means held down and the low bit switched on, so Shift is tested with 0x80 and Caps Lock with 1.
char16_t TGdkBackend::KeyCharacter(uint16_t VirtualKey, const std::array<uint8_t, 256>& KeyState)
{
    // The event translator gives no text to these keys nor while Control or Alt is held.
    if (CoreTranslates(VirtualKey) || (KeyState[VK_CONTROL] & 0x80) || (KeyState[VK_MENU] & 0x80))
        return 0;
    unsigned State = 0;
    if (KeyState[VK_SHIFT] & 0x80)
        State |= GDK_SHIFT_MASK;
    if (KeyState[VK_CAPITAL] & 1)
        State |= GDK_LOCK_MASK;
    // The core names keypad digits only while Num Lock is on.
    if (VirtualKey >= VK_NUMPAD0 && VirtualKey <= VK_NUMPAD9)
        State |= GDK_MOD2_MASK;
    return FDisplay->Ask<char16_t>([VirtualKey, State] { return KeymapCharacter(VirtualKey, State); }).value_or(0);
}

bool TGdkBackend::Composited()
{
    std::lock_guard<std::mutex> Guard(FFactsLock);
    return FComposited;
}

// Position is written only when true is returned. Without an answer it keeps what the caller had
// in it.
bool TGdkBackend::CursorPos(TPoint& Position)
{
    // Input being fed knows where the pointer was: no round trip to the display thread.
    if (TInputFeeder::Feeding() && TInputFeeder::Pointer()) {
        Position = *TInputFeeder::Pointer();
        return true;
    }
    const std::optional<TPoint> At = FDisplay->Ask<TPoint>([] {
        gint X = 0, Y = 0;
        GdkDevice* Pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
        gdk_device_get_position(Pointer, nullptr, &X, &Y);
        return TPoint{X, Y};
    });
    if (At)
        Position = *At;
    return At.has_value();
}

void TGdkBackend::MoveCursor(TPoint Position)
{
    // Fed input moves the core's cursor to where the desktop's already was: warping then
    // would pull the pointer back to a place it has left.
    if (TInputFeeder::Feeding()) {
        // Recorded so that CursorPos, asked while the same input is being fed, returns the new
        // place.
        TInputFeeder::SetPointer(Position);
        return;
    }
    FDisplay->Post([Position] {
        GdkDevice* Pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
        gdk_device_warp(Pointer, gdk_screen_get_default(), Position.X, Position.Y);
    });
}

HWND TGdkBackend::WindowOf(void* GdkWin)
{
    if (!GdkWin)
        return nullptr;
    return static_cast<HWND>(g_object_get_data(G_OBJECT(GdkWin), WindowKey));
}

// Adds a record when there is none. Code that must not bring a forgotten window back looks it up
// with find instead.
TNativeWindow& TGdkBackend::NativeOf(HWND Wnd)
{
    std::unique_ptr<TNativeWindow>& N = FNative[Wnd];
    if (!N)
        N = std::make_unique<TNativeWindow>();
    return *N;
}

void TGdkBackend::MirrorWindow(HWND Wnd, const TWindowMirror& Mirror)
{
    // The closure takes a copy of the mirror, as the caller's may be gone by the time it runs.
    FDisplay->Post([this, Wnd, Mirror] { ApplyMirror(Wnd, Mirror); });
}

// Compares the new mirror with the last one and sends the server the title and place only when
// they changed. N.Mirror and N.Shown must keep their old values until the end, since the steps
// before compare against them.
void TGdkBackend::ApplyMirror(HWND Wnd, const TWindowMirror& M)
{
    TNativeWindow& N = NativeOf(Wnd);
    const bool OverrideRedirect = IsOverrideRedirect(M), Layered = M.ExStyle & WS_EX_LAYERED;
    // These properties are settled when the GDK window is created. The exclusive or leaves the
    // style bits that differ, so only a change of WS_EX_NOACTIVATE counts there, not its value.
    const bool Fresh = !N.Window || N.OverrideRedirect != OverrideRedirect || N.Layered != Layered ||
                       ((N.Mirror.ExStyle ^ M.ExStyle) & WS_EX_NOACTIVATE);
    if (Fresh) {
        if (N.Window) {
            // Destroying a GDK window destroys the ones inside it, so the native children placed
            // there are dropped first.
            FChildren->ForgetChildrenOf(N.Window);
            gdk_window_destroy(N.Window);
        }
        N.Window = CreateGdkWindow(Wnd, M, OverrideRedirect, Layered);
        gdk_window_set_cursor(N.Window, static_cast<GdkCursor*>(FCursor));
        N.OverrideRedirect = OverrideRedirect;
        N.Layered = Layered;
        // The new window is not mapped yet. With Shown false, a visible mirror gets it shown
        // further down, even if its predecessor was already on screen.
        N.Shown = false;
        N.Shaped = false;
        if (N.InputShape) {
            cairo_region_t* Region = RegionOf(*N.InputShape);
            gdk_window_input_shape_combine_region(N.Window, Region, 0, 0);
            cairo_region_destroy(Region);
        }
    }
    GdkWindow* W = N.Window;
    if (Fresh || M.Title != N.Mirror.Title)
        gdk_window_set_title(W, Utf16ToUtf8(M.Title).c_str());
    if (Fresh || M.Rect != N.Mirror.Rect) {
        gdk_window_move_resize(W, M.Rect.Left, M.Rect.Top, std::max(M.Rect.Right - M.Rect.Left, 1),
                               std::max(M.Rect.Bottom - M.Rect.Top, 1));
        if (!OverrideRedirect) // their moves are not confirmed back
            N.Requested.push_back(M.Rect);
    }
    gdk_window_set_keep_above(W, (M.ExStyle & WS_EX_TOPMOST) != 0);
    // Only a shown owner: a window manager keeps the transients of a hidden one (the
    // application's window owns every form) hidden with it.
    if (auto Owner = FNative.find(M.Owner); !OverrideRedirect && Owner != FNative.end() && Owner->second->Window &&
                                            Owner->second->Shown && M.Visible && !N.Shown) {
        // Done before the window is first shown, because window managers read the type and the
        // owner when a window is mapped.
        gdk_window_set_type_hint(W, GDK_WINDOW_TYPE_HINT_DIALOG);
        gdk_window_set_transient_for(W, Owner->second->Window);
    }
    if (M.Visible && !N.Shown) {
        gdk_window_show(W);
        if (!OverrideRedirect && !(M.ExStyle & WS_EX_NOACTIVATE))
            gdk_window_focus(W, GDK_CURRENT_TIME);
    } else if (!M.Visible && N.Shown) {
        gdk_window_hide(W);
    }
    N.Shown = M.Visible;
    N.Mirror = M;
    // Needed after any mirror: a change of visibility, owner or topmost style can move this window
    // among the others.
    Restack();
}

void TGdkBackend::RaiseToUser(HWND Wnd)
{
    FDisplay->Post([this, Wnd] {
        auto Found = FNative.find(Wnd);
        if (Found == FNative.end() || !Found->second->Window || !Found->second->Shown)
            return;
        gdk_window_raise(Found->second->Window);
        gdk_window_focus(Found->second->Window, GDK_CURRENT_TIME);
    });
}

// Walks the core's windows from the top and puts each shown one directly below the one before. For
// A, B, C from the top, B goes below A and then C below B. Hidden windows and those without a
// native window are passed over and break no link.
void TGdkBackend::Restack()
{
    // The core's z-order rules (owned and topmost windows in front): X stacks our windows alike.
    GdkWindow* Upper = nullptr;
    for (HWND Wnd = GetTopWindow(nullptr); Wnd; Wnd = GetWindow(Wnd, GW_HWNDNEXT)) {
        auto Found = FNative.find(Wnd);
        if (Found == FNative.end() || !Found->second->Window || !Found->second->Shown)
            continue;
        if (Upper)
            gdk_window_restack(Found->second->Window, Upper, false);
        Upper = Found->second->Window;
    }
}

// The staging goes at once, on the caller's thread, so a paint still queued finds none and
// returns. The native window follows on the display thread, and there the children and the input
// method let go of it before it is destroyed.
void TGdkBackend::ForgetWindow(HWND Wnd)
{
    {
        std::lock_guard<std::mutex> Guard(FStagingLock);
        FStaging.erase(Wnd);
    }
    FDisplay->Post([this, Wnd] {
        FChildren->Forget(Wnd);
        auto Found = FNative.find(Wnd);
        if (Found == FNative.end())
            return;
        if (Found->second->Window) {
            FChildren->ForgetChildrenOf(Found->second->Window);
            if (FTranslator)
                FTranslator->InputMethod().ForgetWindow(Found->second->Window);
            gdk_window_destroy(Found->second->Window);
        }
        FNative.erase(Found);
    });
}

// Works out the place on the calling thread, relative to the top-level window's corner, as the
// input method expects. A caret at 150, 220 on the screen in a window whose frame starts at 100,
// 200 is passed on as 50, 20.
void TGdkBackend::CaretPlaced(HWND Wnd, TPoint ClientPoint)
{
    const HWND Top = GetAncestorRoot(Wnd);
    TPoint Screen = ClientPoint;
    TRect Frame;
    if (!Top || !ClientToScreen(Wnd, Screen) || !GetWindowRect(Top, Frame))
        return;
    const GdkRectangle Caret{Screen.X - Frame.Left, Screen.Y - Frame.Top, 1, 1};
    FDisplay->Post([this, Top, Caret] {
        const auto Found = FNative.find(Top);
        if (Found != FNative.end() && Found->second->Window && FTranslator)
            FTranslator->InputMethod().PlaceCursor(Found->second->Window, Caret);
    });
}

TRect TGdkBackend::InputMethodCursor()
{
    return FDisplay
        ->Ask<TRect>([this] {
            if (!FTranslator)
                return TRect{0, 0, 0, 0};
            const GdkRectangle& R = FTranslator->InputMethod().CursorLocation();
            return TRect{R.x, R.y, R.x + R.width, R.y + R.height};
        })
        .value_or(TRect{0, 0, 0, 0});
}

// Stages the pixels on the calling thread and queues at most one paint. Three presentations made
// before the display thread gets to them lead to a single PaintPending.
void TGdkBackend::PresentWindow(HWND Wnd, const TPresentation& P)
{
    std::shared_ptr<TStaging> S;
    {
        // Held only to find or add the slot. The staging's own lock is taken after this one is
        // released, so painting one window does not hold up the others.
        std::lock_guard<std::mutex> Guard(FStagingLock);
        std::shared_ptr<TStaging>& Slot = FStaging[Wnd];
        if (!Slot)
            Slot = std::make_shared<TStaging>();
        S = Slot;
    }
    std::lock_guard<std::mutex> Guard(S->Lock);
    StagePresentation(*S, P);
    if (S->PaintQueued)
        return;
    S->PaintQueued = true;
    FDisplay->Post([this, Wnd] { PaintPending(Wnd); });
}

// The shared pointer keeps a staging alive for a paint in progress even when ForgetWindow takes it
// out of the map meanwhile.
std::shared_ptr<TStaging> TGdkBackend::StagingOf(HWND Wnd)
{
    std::lock_guard<std::mutex> Guard(FStagingLock);
    auto Found = FStaging.find(Wnd);
    return Found == FStaging.end() ? nullptr : Found->second;
}

void TGdkBackend::PaintPending(HWND Wnd)
{
    std::shared_ptr<TStaging> S = StagingOf(Wnd);
    if (!S)
        return;
    auto Found = FNative.find(Wnd);
    std::lock_guard<std::mutex> Guard(S->Lock);
    // Cleared under the same lock that PresentWindow sets it under: a presentation either lands
    // before this paint and is drawn by it, or queues the next one.
    S->PaintQueued = false;
    if (Found == FNative.end() || !Found->second->Window) {
        S->Dirty.Clear(); // the first expose paints it all
        return;
    }
    TNativeWindow& N = *Found->second;
    // Composited() takes FFactsLock while the staging is locked, so nothing that holds FFactsLock
    // may wait for a staging.
    cairo_region_t* Shown = ShownRegion(*S, N.Layered && !Composited());
    // A window without a shape keeps none: no request to the server for each frame.
    if (Shown || N.Shaped)
        gdk_window_shape_combine_region(N.Window, Shown, 0, 0);
    // When a shape goes away, Shaped is still true from the last paint, so one request with a null
    // region removes it. Later paints without a shape then send nothing.
    N.Shaped = Shown != nullptr;
    if (Shown)
        cairo_region_destroy(Shown);
    cairo_region_t* Area = RegionOf(S->Dirty.Rects());
    PaintStaged(N.Window, *S, Area);
    cairo_region_destroy(Area);
    S->Dirty.Clear();
}

// The order matters. The drag source sees each event first, even those of windows that are not
// ours; then come the drop target and the translator, for our windows only. What none of them
// consumes can still be a configure or an expose.
void TGdkBackend::HandleEvent(GdkEvent* Event)
{
    if (FDragSource->Handle(Event))
        return;
    // Events of GTK's own windows (clipboard, drags, choosers) stay GTK's.
    HWND Wnd = WindowOf(Event->any.window);
    if (Wnd && FDropTarget->Handle(Event))
        return;
    if (!Wnd) {
        // The facts are read again, but GTK still gets the event, as it may watch the root
        // window's properties too.
        if (Event->type == GDK_PROPERTY_NOTIFY && Event->property.window == gdk_get_default_root_window())
            RefreshDisplayFacts();
        gtk_main_do_event(Event);
        return;
    }
    if (FTranslator->Translate(Event))
        return;
    if (Event->type == GDK_CONFIGURE)
        Configured(Wnd, Event->configure);
    if (Event->type != GDK_EXPOSE)
        return;
    // Draws the exposed region from what is already staged, whatever Dirty holds. A window the
    // core has not presented yet has no staging and nothing is drawn.
    if (std::shared_ptr<TStaging> S = StagingOf(Wnd)) {
        std::lock_guard<std::mutex> Guard(S->Lock);
        PaintStaged(Event->expose.window, *S, Event->expose.region);
    }
}

void TGdkBackend::SetInputShape(HWND Wnd, const std::vector<TRect>& Shape)
{
    FDisplay->Post([this, Wnd, Shape] {
        TNativeWindow& N = NativeOf(Wnd);
        // Stored even without a native window: ApplyMirror sets it when it creates one.
        N.InputShape = Shape;
        if (!N.Window)
            return;
        cairo_region_t* Region = RegionOf(Shape);
        gdk_window_input_shape_combine_region(N.Window, Region, 0, 0);
        cairo_region_destroy(Region);
    });
}

unsigned long TGdkBackend::XWindowOf(HWND Wnd)
{
    return FDisplay
        ->Ask<unsigned long>([this, Wnd]() -> unsigned long {
            // A window placed as a native child has an X window of its own, which comes before the
            // top-level lookup. The 0 at the end covers both a window not made yet and a missing
            // answer.
            if (const uint64_t Child = FChildren->XIdOf(Wnd))
                return Child;
            auto Found = FNative.find(Wnd);
            return Found != FNative.end() && Found->second->Window ? gdk_x11_window_get_xid(Found->second->Window)
                                                                   : 0;
        })
        .value_or(0);
}

void TGdkBackend::PlaceNativeChild(HWND Wnd, HWND Root, const TRect& InRoot, bool Visible)
{
    FDisplay->Post([this, Wnd, Root, InRoot, Visible] {
        auto Found = FNative.find(Root);
        FChildren->Place(Wnd, Found != FNative.end() ? Found->second->Window : nullptr, InRoot, Visible);
    });
}

bool TGdkBackend::Settle()
{
    if (!FDisplay->Ask<bool>([] {
            gdk_display_sync(gdk_display_get_default());
            return true;
        }))
        return false;
    // The events the sync brought in are handled before the next posted work.
    return FDisplay->Ask<bool>([] { return true; }).has_value();
}

} // namespace gdkdesk

namespace gdkdesk {

void TGdkBackend::DragStarting(const TDragData& Data, DWORD Allowed) { FDragSource->Start(Data, Allowed); }

bool TGdkBackend::NextDragStep(TDragStep& Step) { return FDragSource->NextStep(Step); }

DWORD TGdkBackend::OutsideDropEffect(TPoint, DWORD, DWORD Allowed, bool Drop) { return FDragSource->OutsideEffect(Allowed, Drop); }

void TGdkBackend::DragEnded() { FDragSource->End(); }

} // namespace gdkdesk

namespace gdkdesk {

void TGdkBackend::ShowCursor(HCURSOR Cursor, bool Showing)
{
    // The look is worked out here on the calling thread, so the closure does not depend on the
    // HCURSOR still existing when it runs.
    FDisplay->Post([this, Look = CursorLookOf(Cursor, Showing)] {
        if (FCursor)
            g_object_unref(FCursor);
        // Kept for windows that ApplyMirror makes later; the loop below gives it to those that
        // already exist. GDK windows hold a reference of their own to their cursor, so releasing
        // the old one first is fine.
        FCursor = GdkCursorOf(Look);
        for (auto& [Wnd, N] : FNative)
            if (N->Window)
                gdk_window_set_cursor(N->Window, static_cast<GdkCursor*>(FCursor));
    });
}

void TGdkBackend::CaptureChanged(HWND Wnd)
{
    HWND Root = Wnd ? GetAncestorRoot(Wnd) : nullptr;
    FDisplay->Post([this, Root] {
        // A drag holds a grab of its own, which ends with it.
        if (FDragSource->Dragging())
            return;
        GdkSeat* Seat = gdk_display_get_default_seat(gdk_display_get_default());
        // Only a grab taken here is ended; GTK's menus and choosers may hold theirs on the same
        // seat.
        if (FCaptureGrab)
            gdk_seat_ungrab(Seat);
        FCaptureGrab = false;
        auto Found = FNative.find(Root);
        // With no window to capture for, ending the old grab was all there was to do. A hidden
        // window is left out because X refuses a grab on a window that is not viewable.
        if (!Root || Found == FNative.end() || !Found->second->Window || !Found->second->Shown)
            return;
        // Our own windows still get their events; clicks anywhere else come to the captured one.
        FCaptureGrab = gdk_seat_grab(Seat, Found->second->Window, GDK_SEAT_CAPABILITY_ALL_POINTING, true,
                                     nullptr, nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS;
    });
}

} // namespace gdkdesk

namespace gdkdesk {

// Decides whether a new place answers a request of ours or is the window manager's doing. Only the
// latter goes to the core; N.Mirror is left alone here and changes when the core's decision
// arrives in ApplyMirror.
void TGdkBackend::Configured(HWND Wnd, const GdkEventConfigure& C)
{
    auto Found = FNative.find(Wnd);
    if (Found == FNative.end() || Found->second->OverrideRedirect)
        return;
    TNativeWindow& N = *Found->second;
    const TRect Now{C.x, C.y, C.x + C.width, C.y + C.height};
    // Our own requests come back in order; anything else is the window manager's doing. GDK
    // gives the position the server has when it reads the event: a late answer to an earlier
    // request comes with that request's size and the newest request's position.
    const auto Answers = [&](const TRect& Asked) {
        const bool SameSize = Asked.Right - Asked.Left == Now.Right - Now.Left &&
                              Asked.Bottom - Asked.Top == Now.Bottom - Now.Top;
        const auto At = [&Now](const TRect& R) { return R.Left == Now.Left && R.Top == Now.Top; };
        return SameSize && (At(Asked) || At(N.Requested.back()));
    };
    auto Ours = std::find_if(N.Requested.begin(), N.Requested.end(), Answers);
    if (Ours != N.Requested.end()) {
        // Earlier requests go with the answered one: answers come in order, so none is still due
        // for them. Later ones stay and wait for theirs.
        N.Requested.erase(N.Requested.begin(), Ours + 1);
        return;
    }
    // The window manager has overruled what was pending, so old requests must not claim a later
    // event that happens to match them.
    N.Requested.clear();
    if (Now == N.Mirror.Rect)
        return;
    // The core hears of it as a move of its own: WM_WINDOWPOSCHANGING lets the window limit it,
    // and what it settles on comes back here as the mirror.
    FFeeder->Post([Wnd, Now] {
        SetWindowPos(Wnd, nullptr, Now.Left, Now.Top, Now.Right - Now.Left, Now.Bottom - Now.Top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

} // namespace gdkdesk
