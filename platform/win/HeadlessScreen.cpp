// The headless desktop: what each top-level window last presented, and the screen composed
// from them.
#include <algorithm>

#include "platform/win/PixelRegion.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

// Presented pixels not copied yet: Source points into the presenter's buffer, Owner holds on to
// that buffer and Area is what still has to be copied. The copy waits until the window is read,
// its buffer is about to change or another buffer is presented, so repeated presents of one buffer
// can share one copy.
struct THeadlessBackend::TPendingPixels {
    const uint32_t* Source = nullptr;
    std::shared_ptr<const void> Owner;
    int32_t Width = 0;
    wincore::TPixelRegion Area;
};

namespace {

// x * a / 255, rounded.
uint32_t Scale(uint32_t X, uint32_t A) { return (X * A + 127) / 255; }

// Premultiplied Source over Dest, Source first weighted by the constant Alpha.
uint32_t Over(uint32_t Dest, uint32_t Source, uint32_t Alpha)
{
    uint32_t Out = 0;
    // For the half-covering red 0x80800000 at Alpha 255 over channels of 32, SA is 128: red
    // becomes 128 + Scale(32, 127) = 144 and blue 16.
    const uint32_t SA = Scale(Source >> 24, Alpha);
    for (int32_t Shift = 0; Shift < 32; Shift += 8) {
        const uint32_t S = Scale(Source >> Shift & 0xFF, Alpha), D = Dest >> Shift & 0xFF;
        // The sum passes 255 only when a colour is brighter than its alpha; unclamped it would
        // spill into the next channel.
        Out |= std::min<uint32_t>(S + Scale(D, 255 - SA), 255) << Shift;
    }
    return Out;
}

bool InShape(const THeadlessBackend::TShownWindow& W, int32_t X, int32_t Y)
{
    // X and Y count from the window's top left corner. A shaped window without rectangles shows
    // nothing.
    if (!W.Shaped)
        return true;
    return std::any_of(W.Shape.begin(), W.Shape.end(),
                       [&](const TRect& R) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; });
}

} // namespace

void THeadlessBackend::MirrorWindow(HWND Wnd, const TWindowMirror& Mirror)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FShown[Wnd].Mirror = Mirror;
}

void THeadlessBackend::ForgetWindow(HWND Wnd)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FShown.erase(Wnd);
    FPending.erase(Wnd);
}

// The caller holds FLock, which is not recursive. Does nothing when no present is waiting.
void THeadlessBackend::TakePendingLocked(HWND Wnd)
{
    auto Found = FPending.find(Wnd);
    if (Found == FPending.end())
        return;
    TPendingPixels& P = *Found->second;
    TShownWindow& W = FShown[Wnd];
    // The copy below checks no bounds, so the area is clipped first. Source and kept pixels step
    // by their own widths, which PresentWindow keeps equal by taking the old pixels before it
    // resizes.
    P.Area.Intersect(TRect{0, 0, W.Width, W.Height});
    for (const TRect& R : P.Area.Rects())
        for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
            std::copy(P.Source + size_t(Y) * P.Width + R.Left, P.Source + size_t(Y) * P.Width + R.Right,
                      W.Pixels.begin() + ptrdiff_t(size_t(Y) * W.Width + R.Left));
    FPending.erase(Found);
}

void THeadlessBackend::PresentWindow(HWND Wnd, const TPresentation& P)
{
    std::lock_guard<std::mutex> Guard(FLock);
    TShownWindow& W = FShown[Wnd];
    // An entry can point at one buffer only, so what the former buffer still owes is copied first,
    // while W has the size it was presented with.
    if (auto Found = FPending.find(Wnd); Found != FPending.end() && Found->second->Source != P.Pixels)
        TakePendingLocked(Wnd);
    std::shared_ptr<TPendingPixels>& Pending = FPending[Wnd];
    if (!Pending)
        Pending = std::make_shared<TPendingPixels>();
    if (W.Width != P.Width || W.Height != P.Height) {
        W.Width = P.Width;
        W.Height = P.Height;
        // The kept pixels start again as zero and the whole window becomes pending, whatever
        // P.Dirty says; otherwise the parts outside it would stay zero.
        W.Pixels.assign(size_t(P.Width) * size_t(P.Height), 0);
        Pending->Area.SetRect({0, 0, P.Width, P.Height});
    }
    for (const TRect& R : P.Dirty)
        Pending->Area.Unite(R);
    Pending->Source = P.Pixels;
    Pending->Owner = P.PixelsOwner;
    Pending->Width = P.Width;
    W.Alpha = P.Alpha;
    W.PerPixelAlpha = P.PerPixelAlpha;
    W.Shaped = P.Shaped;
    W.Shape = P.Shape;
    W.LastDirty = P.Dirty;
    ++W.Presents;
}

void THeadlessBackend::WindowPixelsChanging(HWND Wnd)
{
    // Has to run before the buffer is written, since a later copy would pick up pixels that were
    // not presented yet.
    std::lock_guard<std::mutex> Guard(FLock);
    TakePendingLocked(Wnd);
}

void THeadlessBackend::RaiseToUser(HWND Wnd)
{
    std::lock_guard<std::mutex> Guard(FLock);
    ++FShown[Wnd].Raises;
}

void THeadlessBackend::SetInputShape(HWND Wnd, const std::vector<TRect>& Shape)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FShown[Wnd].InputShape = Shape;
}

std::optional<THeadlessBackend::TShownWindow> THeadlessBackend::Shown(HWND Wnd)
{
    std::lock_guard<std::mutex> Guard(FLock);
    auto Found = FShown.find(Wnd);
    if (Found == FShown.end())
        return std::nullopt;
    TakePendingLocked(Wnd);
    return Found->second;
}

std::vector<uint32_t> THeadlessBackend::ComposeScreen(const TRect& Area)
{
    // Read before FLock is taken, so these window calls do not run under it. Inserting at the
    // front reverses the top-first order, and upper windows are then drawn over lower ones.
    std::vector<HWND> BottomFirst;
    for (HWND Wnd = GetTopWindow(nullptr); Wnd; Wnd = GetWindow(Wnd, GW_HWNDNEXT))
        BottomFirst.insert(BottomFirst.begin(), Wnd);
    const int32_t Width = std::max(Area.Right - Area.Left, 0), Height = std::max(Area.Bottom - Area.Top, 0);
    std::vector<uint32_t> Screen(size_t(Width) * size_t(Height), 0xFF202020);
    std::lock_guard<std::mutex> Guard(FLock);
    for (HWND Wnd : BottomFirst) {
        TakePendingLocked(Wnd);
        auto Found = FShown.find(Wnd);
        if (Found == FShown.end() || !Found->second.Mirror.Visible || Found->second.Pixels.empty())
            continue;
        const TShownWindow& W = Found->second;
        const TRect& R = W.Mirror.Rect;
        for (int32_t Y = 0; Y < std::min(W.Height, R.Bottom - R.Top); ++Y) {
            const int32_t SY = R.Top + Y - Area.Top;
            if (SY < 0 || SY >= Height)
                continue;
            for (int32_t X = 0; X < std::min(W.Width, R.Right - R.Left); ++X) {
                const int32_t SX = R.Left + X - Area.Left;
                if (SX < 0 || SX >= Width || !InShape(W, X, Y))
                    continue;
                uint32_t Pixel = W.Pixels[size_t(Y) * W.Width + X];
                // Without per-pixel alpha the top byte is ignored: the pixel is opaque before
                // W.Alpha weighs it.
                if (!W.PerPixelAlpha)
                    Pixel |= 0xFF000000u;
                uint32_t& Dest = Screen[size_t(SY) * Width + SX];
                Dest = Over(Dest, Pixel, W.Alpha);
            }
        }
    }
    return Screen;
}
