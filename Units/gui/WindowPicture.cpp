/*
 * Copies a window, frame included, into a new picture through two device contexts. Every failed
 * condition ends in nullptr, so callers have to test the result.
 */
#include "Units/gui/WindowPicture.h"

#include "Units/gui/DIBmp.h"
#include "platform/win/DeviceContext.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

std::unique_ptr<TDIB> CopyWindowPicture(HWND Wnd, int32_t PPI)
{
    TRect R;
    if (!Wnd || !IsWindowVisible(Wnd) || !GetWindowRect(Wnd, R) || R.Right <= R.Left || R.Bottom <= R.Top)
        return nullptr;
    // A pending update region means that the pixels are out of date.
    if (GetUpdateRect(Wnd, nullptr, false))
        return nullptr;
    const int32_t W = R.Right - R.Left, H = R.Bottom - R.Top;
    auto Picture = std::make_unique<TDIB>(W, H, 24, true);
    Picture->PPI = PPI;
    HDC Source = GetWindowDC(Wnd);
    // This context draws straight into the picture's own pixels, so nothing has to be copied back.
    HDC Dest = CreateSurfaceDC(Picture->Image().Surface());
    const bool Copied = Source && Dest && BitBlt(Dest, 0, 0, W, H, Source, 0, 0, SRCCOPY);
    DeleteDC(Dest);
    ReleaseDC(Wnd, Source);
    return Copied ? std::move(Picture) : nullptr;
}
