/*
 * Checks layered windows on the headless desktop, both those given a picture by
 * UpdateLayeredWindow and those that paint themselves and get a constant alpha. A picture is drawn
 * in a memory DC, uploaded, and then checked in two places: the pixels and alpha held for the
 * window, and the screen composed from them over a dark grey desktop. Painted windows need a pump
 * before their content can be composed, while uploads show at once. The last test compares a whole
 * composed scene with a stored PNG.
 */
#include <gtest/gtest.h>

#include "platform/win/Layered.h"
#include "platform/win/Painting.h"
#include "platform/win/tests/WindowFixture.h"
#include "testing/GoldenPng.h"

namespace layered_test {

using namespace wintest;

// A 32-bit top-down picture in a memory DC.
struct TPicture {
    TPicture(int32_t W, int32_t H) : Width(W), Height(H)
    {
        // The negative height makes the bitmap top-down, so row 0 comes first in Bits, as At
        // expects.
        Bitmap = CreateDIBSection(nullptr, TBitmapInfoHeader{W, -H, 32}, DIB_RGB_COLORS, &Bits, nullptr, 0);
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, Bitmap);
    }
    ~TPicture()
    {
        // The first bitmap goes back into the DC before the deletions, since GDI does not delete a
        // bitmap that is still selected.
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    // At 32 bits a row has no padding, so the stride is Width pixels. The coordinates are not
    // checked against the size.
    uint32_t& At(int32_t X, int32_t Y) { return static_cast<uint32_t*>(Bits)[Y * Width + X]; }
    int32_t Width, Height;
    HBITMAP Bitmap;
    void* Bits = nullptr;
    HDC DC;
    HBITMAP Old;
};

// Makes a handler that paints the client area in one colour and answers only WM_PAINT, giving an
// empty result for other messages. BeginPaint also validates the area; without it WM_PAINT would
// keep coming.
THandler FillWith(COLORREF Color)
{
    return [Color](HWND Wnd, UINT Msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (Msg != WM_PAINT)
            return std::nullopt;
        TPaintStruct P;
        HDC DC = BeginPaint(Wnd, P);
        HBRUSH B = CreateSolidBrush(Color);
        TRect Client;
        GetClientRect(Wnd, Client);
        FillRect(DC, Client, B);
        DeleteObject(B);
        EndPaint(Wnd, P);
        return 0;
    };
}

TEST(LayeredWindows, UploadShowsItsDirtyRectangleAtOnceWithConstantAlpha)
{
    TLog Log;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, {0, 0, 10, 10}});
    PumpReady();
    TPicture Picture(40, 20);
    for (int32_t Y = 0; Y < 20; ++Y)
        for (int32_t X = 0; X < 40; ++X)
            Picture.At(X, Y) = 0xFFFFFFFF;
    const TPoint To{600, 500}, From{0, 0};
    const TSize Size{40, 20};
    // 128 is the constant alpha for the whole picture, and AC_SRC_ALPHA adds the alpha of each
    // pixel, whose colours must be premultiplied.
    const TBlendFunction Half{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(W.Wnd, nullptr, &To, &Size, Picture.DC, &From, 0, &Half, ULW_ALPHA));
    TRect Placed;
    GetWindowRect(W.Wnd, Placed);
    EXPECT_EQ(Placed, (TRect{600, 500, 640, 520}));
    const uint32_t First = Headless().Shown(W.Wnd)->Presents;

    // Only the dirty rectangle is shown, without waiting for the message loop.
    for (int32_t Y = 0; Y < 20; ++Y)
        for (int32_t X = 0; X < 40; ++X)
            Picture.At(X, Y) = 0x80000080; // half-transparent blue, premultiplied
    // In picture coordinates. The whole picture has turned blue, so pixel (6, 6) inside must
    // change while (1, 1) outside must stay white.
    const TRect Dirty{5, 5, 10, 8};
    TUpdateLayeredWindowInfo Info{80, nullptr, nullptr, &Size, Picture.DC, &From, 0, &Half, ULW_ALPHA, &Dirty};
    ASSERT_TRUE(layered::UpdateLayeredWindowIndirect(W.Wnd, &Info));
    const THeadlessBackend::TShownWindow S = *Headless().Shown(W.Wnd);
    EXPECT_EQ(S.Presents, First + 1);
    EXPECT_EQ(S.LastDirty, std::vector<TRect>{Dirty});
    EXPECT_EQ(S.Pixels[6 * 40 + 6], 0x80000080u);
    EXPECT_EQ(S.Pixels[1 * 40 + 1], 0xFFFFFFFFu);
    // White at constant alpha 128 over the dark grey desktop: 128 + 0x20 * 127 / 255.
    const std::vector<uint32_t> Screen = Headless().ComposeScreen({600, 500, 640, 520});
    // 32 * 127 / 255 is 15.9, rounded to 16, and 128 + 16 = 144, which is 0x90.
    EXPECT_EQ(Screen[1 * 40 + 1], 0x90909090u | 0xFF000000u);
    // Blue at alpha 128 weighted by 128: alpha 64 over the desktop.
    EXPECT_EQ(Screen[6 * 40 + 6], 0xFF181858u);

    // The right edge of 50 lies past the picture's width of 40, so the upload is refused as a
    // whole.
    const TRect Outside{30, 10, 50, 12};
    Info.prcDirty = &Outside;
    EXPECT_FALSE(layered::UpdateLayeredWindowIndirect(W.Wnd, &Info));
    // Without WS_EX_LAYERED the same upload fails.
    TRecordedWindow Plain(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 10, 10}});
    EXPECT_FALSE(UpdateLayeredWindow(Plain.Wnd, nullptr, &To, &Size, Picture.DC, &From, 0, &Half, ULW_ALPHA));
}

TEST(LayeredWindows, AnUploadWithoutASourceKeepsThePicture)
{
    TLog Log;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, {0, 0, 10, 10}});
    PumpReady();
    const TBlendFunction Full{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}, Half{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    // Nothing has been uploaded yet, so there is no picture to keep and the call fails.
    EXPECT_FALSE(UpdateLayeredWindow(W.Wnd, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &Half, ULW_ALPHA));
    TPicture Picture(20, 10);
    for (int32_t Y = 0; Y < 10; ++Y)
        for (int32_t X = 0; X < 20; ++X)
            Picture.At(X, Y) = 0x80000080;
    const TPoint To{100, 100}, From{0, 0}, Moved{130, 100};
    const TSize Size{20, 10}, Bigger{30, 10};
    ASSERT_TRUE(UpdateLayeredWindow(W.Wnd, nullptr, &To, &Size, Picture.DC, &From, 0, &Full, ULW_ALPHA));
    const uint32_t Presents = Headless().Shown(W.Wnd)->Presents;

    // Only the place and the blend are given. The size stays 20 by 10, so the window ends at 150,
    // 110.
    ASSERT_TRUE(UpdateLayeredWindow(W.Wnd, nullptr, &Moved, nullptr, nullptr, nullptr, 0, &Half, ULW_ALPHA));
    TRect Placed;
    GetWindowRect(W.Wnd, Placed);
    EXPECT_EQ(Placed, (TRect{130, 100, 150, 110}));
    const THeadlessBackend::TShownWindow S = *Headless().Shown(W.Wnd);
    EXPECT_EQ(S.Presents, Presents + 1);
    EXPECT_EQ(S.Alpha, 128);
    // The constant alpha is held beside the pixels and applied on composing, so the stored pixels
    // do not change.
    EXPECT_EQ(S.Pixels[5 * 20 + 5], 0x80000080u);
    // A new size needs a new picture, as the old one has no pixels for the wider area.
    EXPECT_FALSE(UpdateLayeredWindow(W.Wnd, nullptr, nullptr, &Bigger, nullptr, nullptr, 0, &Half, ULW_ALPHA));
}

// Regression: with an empty dirty rectangle a new constant alpha was kept but never shown.
TEST(LayeredWindows, ANewConstantAlphaShowsWhateverPartOfThePictureChanged)
{
    TLog Log;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, {0, 0, 10, 10}});
    PumpReady();
    TPicture Picture(20, 10);
    for (int32_t Y = 0; Y < 10; ++Y)
        for (int32_t X = 0; X < 20; ++X)
            Picture.At(X, Y) = 0xFFFFFFFF;
    const TPoint To{100, 100}, From{0, 0};
    const TSize Size{20, 10};
    const TBlendFunction Full{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}, Half{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(W.Wnd, nullptr, &To, &Size, Picture.DC, &From, 0, &Full, ULW_ALPHA));
    const TRect Nothing{0, 0, 0, 0};
    // The picture and its place are the same as before; only the constant alpha differs, so any
    // change on screen comes from it.
    const TUpdateLayeredWindowInfo Info{80, nullptr, &To, &Size, Picture.DC, &From, 0, &Half, ULW_ALPHA, &Nothing};
    ASSERT_TRUE(layered::UpdateLayeredWindowIndirect(W.Wnd, &Info));
    EXPECT_EQ(Headless().Shown(W.Wnd)->Alpha, 128);
    EXPECT_EQ(Headless().ComposeScreen({105, 105, 106, 106})[0], 0xFF909090u);
}

TEST(LayeredWindows, AttributesLayAPaintedWindowWithConstantAlpha)
{
    TLog Log;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, {700, 600, 720, 610}}, FillWith(RGB(255, 255, 255)));
    ASSERT_TRUE(SetLayeredWindowAttributes(W.Wnd, 0, 64, LWA_ALPHA));
    PumpReady();
    EXPECT_EQ(Headless().ComposeScreen({700, 600, 701, 601})[0], 0xFF585858u); // 64 + 0x20 * 191 / 255, rounded
    TPicture Picture(20, 10);
    const TSize Size{20, 10};
    // A window laid through SetLayeredWindowAttributes refuses uploads.
    EXPECT_FALSE(UpdateLayeredWindow(W.Wnd, nullptr, nullptr, &Size, Picture.DC, nullptr, 0, nullptr, ULW_OPAQUE));
}

// The screen as the headless desktop composes it; a missing golden or VN_UPDATE_GOLDENS=1
// writes it anew for review.
void CheckScreenGolden(const char* Name, const TRect& Area)
{
    const std::vector<uint32_t> Screen = Headless().ComposeScreen(Area);
    const int32_t Width = Area.Right - Area.Left;
    // Rows follow each other without padding, so the stride is four bytes for each pixel of the
    // width.
    const std::string Png = EncodePng(reinterpret_cast<const uint8_t*>(Screen.data()), Width * 4, Width,
                                      Area.Bottom - Area.Top);
    const std::string Path = std::string(VN_TEST_DATA) + "/goldens/" + Name + ".png";
    vntest::ExpectGoldenPng(Path, Png);
}

TEST(LayeredWindows, ScreenGolden)
{
    TLog Log;
    // An opaque window with a child that reaches past its client area.
    TRecordedWindow Opaque(Log, {WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, {1010, 10, 1110, 90}},
                           FillWith(RGB(40, 70, 160)));
    // The parent is 100 by 80, so the child reaches 30 pixels past it on both sides, and that part
    // must not show on the screen.
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {60, 40, 130, 110}, Opaque.Wnd}, FillWith(RGB(60, 180, 80)));
    PumpReady();
    // A layered gradient over it: alpha rises from left to right, premultiplied orange.
    TRecordedWindow Gradient(Log, {WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, {1050, 30, 1130, 90}});
    TPicture Picture(80, 60);
    for (int32_t Y = 0; Y < 60; ++Y)
        for (int32_t X = 0; X < 80; ++X) {
            // Runs from 0 at X = 0 to 255 at X = 79.
            const uint32_t A = uint32_t(X * 255 / 79);
            // Each colour is scaled by the alpha. At X = 40 the alpha is 129, so red is 129, green
            // 70 and blue 10.
            Picture.At(X, Y) = A << 24 | (A * 255 / 255) << 16 | (A * 140 / 255) << 8 | (A * 20 / 255);
        }
    const TPoint To{1050, 30}, From{0, 0};
    const TSize Size{80, 60};
    const TBlendFunction Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(Gradient.Wnd, nullptr, &To, &Size, Picture.DC, &From, 0, &Blend, ULW_ALPHA));
    // A click-through window, laid at constant alpha.
    TRecordedWindow ClickThrough(Log, {WS_POPUP | WS_VISIBLE, WS_EX_LAYERED | WS_EX_TRANSPARENT, {1100, 70, 1150, 110}},
                                 FillWith(RGB(220, 30, 30)));
    SetLayeredWindowAttributes(ClickThrough.Wnd, 0, 160, LWA_ALPHA);
    PumpReady();
    CheckScreenGolden("screen", {1000, 0, 1160, 120});
}

} // namespace layered_test
