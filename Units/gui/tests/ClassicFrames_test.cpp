/*
 * Compares the classic button frames with stored letter pictures, and checks that they respect the
 * bitmap they are drawn into. ClassicPicture paints one frame on a background of one colour and
 * turns the result into text, so a failure prints both pictures. Later tests reuse that text form
 * to compare styles with each other, a moved and clipped bitmap with a plain one, and borrowed
 * pixels with a bitmap's own. The last two tests call the GDI helpers directly on a bitmap's
 * canvas.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Units/gui/ClassicFrames.h"
#include "Units/gui/ClassicFramesGDI.h"
#include "Units/gui/tests/GrayDump.h"

namespace {

// Paints one frame over the whole of a new bitmap and returns its dump. The pictures in the table
// below depend on the default size of 16 by 16.
std::string ClassicPicture(TBtnFrameStyle Style, bool Down, int32_t W = 16, int32_t H = 16)
{
    TDIB B(W, H, 32, true);
    // The fill must come before the frame: pixels that the painter leaves alone then read as dots.
    B.FillRect(B.GetRect(), GrayDumpBackground, 256);
    PaintClassicFrame(Style, B, B.GetRect(), GrayBevel(), Down);
    return GrayDump(B, B.GetRect(), GrayDumpBackground);
}

} // namespace

TEST(ClassicFrames, Pictures)
{
    // Letters are given out in the order in which grey levels first appear, row by row from the
    // top left. One new level near the top therefore renames the letters after it, even where the
    // pixels below are unchanged. In FS_RuvGradient the raised face runs from 7C to 96 over 11
    // rows, 26 levels in 10 steps of 2.6 rounded down: 7C, 7E, 81 and so on. Pressed FS_Glass is
    // the raised picture with each level 0A higher, for example 8C becomes 96, and both leave the
    // bottom row undrawn.
    const struct { TBtnFrameStyle Style; bool Down; const char* Picture; } Cases[] = {
        {FS_Ruv3D, false,
            "a=C2 b=A8 c=58 d=00 e=8A f=85 g=7E h=7C i=96\n"
            "abbbbbbbbbbbbbcd\n"
            "bddddddddddddecd\n"
            "bdfffffffffffecd\n"
            "bdfffffffffffecd\n"
            "bdfffffffffffecd\n"
            "bdfffffffffffecd\n"
            "bdfffffffffffecd\n"
            "bdfffffffffffecd\n"
            "bdgggggggggggecd\n"
            "bdhhhhhhhhhhhecd\n"
            "bdhhhhhhhhhhhecd\n"
            "bdhhhhhhhhhhhecd\n"
            "bdhhhhhhhhhhhecd\n"
            "beeeeeeeeeeeeicd\n"
            "cccccccccccccccd\n"
            "dddddddddddddddd\n"},
        {FS_Ruv3D, true,
            "a=00 b=58 c=63 d=8A e=84 f=7E g=7C h=96\n"
            "aaaaaaaaaaaaaaaa\n"
            "abbbbbbbbbbbbbbc\n"
            "abaaaaaaaaaaaadc\n"
            "abaeeeeeeeeeeedc\n"
            "abaeeeeeeeeeeedc\n"
            "abaeeeeeeeeeeedc\n"
            "abaeeeeeeeeeeedc\n"
            "abaeeeeeeeeeeedc\n"
            "abaeeeeeeeeeeedc\n"
            "abafffffffffffdc\n"
            "abagggggggggggdc\n"
            "abagggggggggggdc\n"
            "abagggggggggggdc\n"
            "abagggggggggggdc\n"
            "abddddddddddddhc\n"
            "accccccccccccccc\n"},
        {FS_RuvFlat, false,
            "a=C6 b=A8 c=58 d=74 e=8A f=80 g=96\n"
            "abbbbbbbbbbbbbbc\n"
            "bdddddddddddddec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "bdffffffffffffec\n"
            "beeeeeeeeeeeeegc\n"
            "cccccccccccccccc\n"},
        {FS_RuvFlat, true,
            "a=00 b=58 c=80\n"
            "aaaaaaaaaaaaaaaa\n"
            "abbbbbbbbbbbbbbb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abcccccccccccccb\n"
            "abbbbbbbbbbbbbbb\n"},
        {FS_RuvFlatOld, true,
            "a=58 b=80\n"
            "aaaaaaaaaaaaaaaa\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"
            "abbbbbbbbbbbbbbb\n"},
        {FS_RuvGradient, false,
            "a=A8 b=58 c=00 d=74 e=8A f=7C g=7E h=81 i=83 j=86 k=89 l=8B m=8E n=90 o=93 p=96 q=94\n"
            "aaaaaaaaaaaaaabc\n"
            "addddddddddddebc\n"
            "adfffffffffffebc\n"
            "adgggggggggggebc\n"
            "adhhhhhhhhhhhebc\n"
            "adiiiiiiiiiiiebc\n"
            "adjjjjjjjjjjjebc\n"
            "adkkkkkkkkkkkebc\n"
            "adlllllllllllebc\n"
            "admmmmmmmmmmmebc\n"
            "adnnnnnnnnnnnebc\n"
            "adoooooooooooebc\n"
            "adpppppppppppebc\n"
            "aeeeeeeeeeeeeqbc\n"
            "bbbbbbbbbbbbbbbc\n"
            "cccccccccccccccc\n"},
        {FS_RuvGradient, true,
            "a=00 b=58 c=6C d=6F e=72 f=76 g=79 h=7C i=80 j=83 k=86 l=8A m=8D n=90 o=94\n"
            "aaaaaaaaaaaaaaaa\n"
            "abbbbbbbbbbbbbba\n"
            "abccccccccccccca\n"
            "abddddddddddddda\n"
            "abeeeeeeeeeeeeea\n"
            "abfffffffffffffa\n"
            "abggggggggggggga\n"
            "abhhhhhhhhhhhhha\n"
            "abiiiiiiiiiiiiia\n"
            "abjjjjjjjjjjjjja\n"
            "abkkkkkkkkkkkkka\n"
            "abllllllllllllla\n"
            "abmmmmmmmmmmmmma\n"
            "abnnnnnnnnnnnnna\n"
            "aboooooooooooooa\n"
            "aaaaaaaaaaaaaaaa\n"},
        {FS_Raised, false,
            "a=A8 b=58 c=80\n"
            "aaaaaaaaaaaaaaab\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "bbbbbbbbbbbbbbbb\n"},
        {FS_Raised, true,
            "a=58 b=A8 c=80\n"
            "aaaaaaaaaaaaaaab\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "accccccccccccccb\n"
            "bbbbbbbbbbbbbbbb\n"},
        {FS_Engraved, false,
            "a=58 b=A8 c=80\n"
            "aaaaaaaaaaaaaaab\n"
            "abbbbbbbbbbbbbab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "abccccccccccccab\n"
            "aaaaaaaaaaaaaaab\n"
            "bbbbbbbbbbbbbbbb\n"},
        {FS_Engraved, true,
            "a=58 b=A8 c=00 d=80\n"
            "aaaaaaaaaaaaaaab\n"
            "accccccccccccccb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "acdddddddddddddb\n"
            "bbbbbbbbbbbbbbbb\n"},
        {FS_FlatBorder, false,
            "a=00 b=B8 c=80\n"
            "aaaaaaaaaaaaaaaa\n"
            "abbbbbbbbbbbbbba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abccccccccccccba\n"
            "abbbbbbbbbbbbbba\n"
            "aaaaaaaaaaaaaaaa\n"},
        {FS_FlatBorder, true,
            "a=00 b=58 c=80\n"
            "aaaaaaaaaaaaaaaa\n"
            "abbbbbbbbbbbbbba\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "abcccccccccccccc\n"
            "aacccccccccccccc\n"},
        {FS_Glass, false,
            "a=8C b=82 c=7F d=69 e=7E f=5E g=7D h=5B i=7B j=59 k=7A l=58 m=79 n=57 o=78 p=56 q=77 r=55 s=76 t=54 u=75 v=53 w=74 x=5C y=80\n"
            "abbbbbbbbbbbbbba\n"
            "cddddddddddddddc\n"
            "effffffffffffffe\n"
            "ghhhhhhhhhhhhhhg\n"
            "ijjjjjjjjjjjjjji\n"
            "kllllllllllllllk\n"
            "kllllllllllllllk\n"
            "mnnnnnnnnnnnnnnm\n"
            "oppppppppppppppo\n"
            "qrrrrrrrrrrrrrrq\n"
            "stttttttttttttts\n"
            "stttttttttttttts\n"
            "uvvvvvvvvvvvvvvu\n"
            "wxxxxxxxxxxxxxxw\n"
            "ywwwwwwwwwwwwwwy\n"
            "................\n"},
        {FS_Glass, true,
            "a=96 b=8C c=89 d=73 e=88 f=68 g=87 h=65 i=85 j=63 k=84 l=62 m=83 n=61 o=82 p=60 q=81 r=5F s=80 t=5E u=7F v=5D w=7E x=66 y=8A\n"
            "abbbbbbbbbbbbbba\n"
            "cddddddddddddddc\n"
            "effffffffffffffe\n"
            "ghhhhhhhhhhhhhhg\n"
            "ijjjjjjjjjjjjjji\n"
            "kllllllllllllllk\n"
            "kllllllllllllllk\n"
            "mnnnnnnnnnnnnnnm\n"
            "oppppppppppppppo\n"
            "qrrrrrrrrrrrrrrq\n"
            "stttttttttttttts\n"
            "stttttttttttttts\n"
            "uvvvvvvvvvvvvvvu\n"
            "wxxxxxxxxxxxxxxw\n"
            "ywwwwwwwwwwwwwwy\n"
            "................\n"},
        {FS_Glass2, false,
            "a=D0 b=9C c=00 d=64 e=80\n"
            "abbbbbbbbbbbbbbc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bcccccccccccccdc\n"
            "bdddddddddddddec\n"
            "cccccccccccccccc\n"},
    };
    // The style number and the state are added to the message, since the pictures alone do not say
    // which row of the table failed.
    for (const auto& C : Cases)
        EXPECT_EQ(ClassicPicture(C.Style, C.Down), C.Picture) << int(C.Style) << (C.Down ? " down" : " up");
}

// Too low for a face: the band rows must not cover the inner ring.
TEST(ClassicFrames, LowRuv3DKeepsItsRings)
{
    // In the 16 by 16 picture the rings take two rows at the top and three at the bottom. With a
    // height of 5 that leaves no row for the face, so its levels 85, 7E and 7C must be missing
    // from the first line.
    EXPECT_EQ(ClassicPicture(FS_Ruv3D, false, 6, 5), "a=C2 b=A8 c=58 d=00 e=8A f=96\n"
                                                     "abbbcd\n"
                                                     "bddecd\n"
                                                     "beefcd\n"
                                                     "cccccd\n"
                                                     "dddddd\n");
}

TEST(ClassicFrames, StylesThatShareAPicture)
{
    // Each row names a style, the style it must look like, and the state of each. FS_RuvFlat2
    // follows FS_Ruv3D in both states and not FS_RuvFlat. FS_RuvFlatOld shares only the raised
    // picture of FS_RuvFlat; its pressed picture stands in the table above. The FS_Glass2 row
    // compares the style with itself, as pressing does not change it.
    const struct { TBtnFrameStyle Style, Like; bool Down, LikeDown; } Cases[] = {
        {FS_Ruv3D2, FS_Ruv3D, false, false},  {FS_Ruv3D2, FS_Ruv3D, true, true},
        {FS_RuvFlat2, FS_Ruv3D, false, false}, {FS_RuvFlat2, FS_Ruv3D, true, true},
        {FS_RuvFlatOld, FS_RuvFlat, false, false}, {FS_Glass2, FS_Glass2, true, false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ClassicPicture(C.Style, C.Down), ClassicPicture(C.Like, C.LikeDown)) << int(C.Style);
    // FS_Plain is one level, 80, over the whole rectangle. The text is built as 16 rows of 16
    // letters below the line that names the level.
    std::string Expected = "a=80\n";
    for (int y = 0; y < 16; ++y)
        Expected += std::string(16, 'a') + '\n';
    EXPECT_EQ(ClassicPicture(FS_Plain, false), Expected);
    // The same text again: the pressed state has no picture of its own.
    EXPECT_EQ(ClassicPicture(FS_Plain, true), Expected);
}

TEST(ClassicFrames, OtherStylesDrawNothing)
{
    // The bitmap was filled before the call, so a blank dump shows that the painter left no
    // visible pixel. Only the raised state is tried.
    for (TBtnFrameStyle Style : {FS_Bitmap, FS_Transparent, FS_VectorTransparent, FS_Sober})
        EXPECT_EQ(ClassicPicture(Style, false), BlankGrayDump(16, 16)) << int(Style);
}

// Both the canvas and the bitmap painters follow the bitmap's origin and clip rectangle.
TEST(ClassicFrames, DrawInTheBitmapsOriginAndClip)
{
    for (TBtnFrameStyle Style : {FS_Ruv3D, FS_RuvFlat2, FS_Glass}) {
        // The frame will lie at (5, 2) in the larger bitmap and end at (21, 18), which leaves room
        // on all four sides for stray pixels to show.
        TDIB Plain(16, 16, 32, true), Moved(24, 20, 32, true);
        Plain.FillRect(Plain.GetRect(), GrayDumpBackground, 256);
        Moved.FillRect(Moved.GetRect(), GrayDumpBackground, 256);
        PaintClassicFrame(Style, Plain, {0, 0, 16, 16}, GrayBevel(), false);
        // The clip below starts at row 3 of the frame, so rows 0 to 2 are wiped from the reference
        // to match.
        Plain.FillRect({0, 0, 16, 3}, GrayDumpBackground, 256); // what the clip keeps out below

        // The origin is moved before the clip is set, because the clip counts from the moved
        // origin: its top of 3 is row 3 + 2 = 5 of the bitmap. Set the other way round, it would
        // let other rows of the frame through.
        Moved.MoveOrg(5, 2, 0);
        Moved.SetClipR({0, 3, 16, 16}, 0);
        PaintClassicFrame(Style, Moved, {0, 0, 16, 16}, GrayBevel(), false);
        // MoveOrg shifts by a distance, so the opposite shift brings the origin back to the
        // corner. With the clip gone as well, the dumps and the fill below address the whole
        // bitmap.
        Moved.MoveOrg(-5, -2, 0);
        Moved.NoClipR();
        EXPECT_EQ(GrayDump(Moved, {5, 2, 21, 18}, GrayDumpBackground), GrayDump(Plain, Plain.GetRect(), GrayDumpBackground))
            << int(Style);
        // Wipes the place of the frame, so that whatever still differs from the background was
        // drawn outside it.
        Moved.FillRect({5, 2, 21, 18}, GrayDumpBackground, 256);
        EXPECT_EQ(GrayDump(Moved, Moved.GetRect(), GrayDumpBackground), BlankGrayDump(24, 20))
            << "outside, style " << int(Style);
    }
}

// A bitmap over borrowed pixels (a window's back buffer) draws its frames into them, and what
// is drawn after a frame lands there too, paint after paint.
TEST(ClassicFrames, DrawIntoBorrowedPixels)
{
    // Rows are 20 pixels apart but only 16 wide. A painter that stepped by the width instead of
    // the stride would come out skewed.
    constexpr int32_t W = 16, H = 16, Stride = 20;
    for (TBtnFrameStyle Style : {FS_Ruv3D, FS_RuvFlat, FS_RuvGradient, FS_Glass}) {
        TDIB Own(W, H, 32, true);
        Own.FillRect(Own.GetRect(), GrayDumpBackground, 256);
        // The frame keeps 2 pixels away from each edge, so a pixel drawn outside its rectangle
        // would change the picture.
        PaintClassicFrame(Style, Own, {2, 2, 14, 14}, GrayBevel(), false);
        const std::string Expected = GrayDump(Own, Own.GetRect(), GrayDumpBackground);
        std::vector<uint32_t> Window(size_t(Stride * H));
        TDIB Borrower, View;
        // The second round borrows the same memory again with a bitmap that has already been
        // painted on, as happens when a window is painted repeatedly.
        for (int32_t Paint = 0; Paint < 2; ++Paint) {
            // Clears the frame and the test pixel of the round before; they would otherwise hide a
            // paint that drew nothing.
            std::fill(Window.begin(), Window.end(), GrayDumpBackground);
            // The stride is passed in bytes: 20 pixels of 4 bytes are 80.
            Borrower.BorrowPixels(reinterpret_cast<uint8_t*>(Window.data()), W, H, Stride * 4);
            PaintClassicFrame(Style, Borrower, {2, 2, 14, 14}, GrayBevel(), false);
            // The frame must not have moved the bitmap to memory of its own; later drawing would
            // then miss the window.
            EXPECT_EQ(Borrower.ImagePBits(), reinterpret_cast<uint8_t*>(Window.data())) << int(Style);
            // A second bitmap over the same memory reads the result, so the picture shows what is
            // in Window and not what Borrower may hold elsewhere.
            View.BorrowPixels(reinterpret_cast<uint8_t*>(Window.data()), W, H, Stride * 4);
            EXPECT_EQ(GrayDump(View, View.GetRect(), GrayDumpBackground), Expected) << int(Style) << " paint " << Paint;
            // Pixel (0, 0) lies outside the frame and is the first one in memory, so the fill can
            // be checked directly in Window.
            Borrower.FillRect({0, 0, 1, 1}, 0xFF123456, 256);
            EXPECT_EQ(Window[0], 0xFF123456u) << int(Style) << " paint " << Paint;
        }
    }
}

TEST(ClassicFramesGDI, FillVGradientRows)
{
    // The first and last rows get the two end colours exactly. Three rows put 80 in the middle,
    // halfway between 20 and E0. With four rows an even step of 64 would give 60 and A0, but the
    // expected levels are one lower, 5F and 9F. A single row has no second end to run to and draws
    // nothing.
    const struct { int32_t Rows; std::string Picture; } Cases[] = {
        {1, BlankGrayDump(3, 4)},
        {2, "a=20 b=E0\naaa\nbbb\n...\n...\n"},
        {3, "a=20 b=80 c=E0\naaa\nbbb\nccc\n...\n"},
        {4, "a=20 b=5F c=9F d=E0\naaa\nbbb\nccc\nddd\n"},
    };
    for (const auto& C : Cases) {
        TDIB B(3, 4, 32, true);
        B.FillRect(B.GetRect(), GrayDumpBackground, 256);
        // The bitmap is always 4 rows high, so with fewer gradient rows the dots below show that
        // the fill stops at its rectangle.
        FillVGradient(B.GetCanvas(), {0, 0, 3, C.Rows}, 0x202020, 0xE0E0E0);
        EXPECT_EQ(GrayDump(B, B.GetRect(), GrayDumpBackground), C.Picture) << C.Rows;
    }
}

TEST(ClassicFramesGDI, FramesAndFills)
{
    TDIB B(6, 5, 32, true);
    B.FillRect(B.GetRect(), GrayDumpBackground, 256);
    TCanvas& C = B.GetCanvas();
    // The second colour takes the top right and bottom left corners, which is why the first row
    // ends in b and the last row is all b.
    DCFrame3D(C.Handle, {0, 0, 6, 5}, 0x101010, 0xF0F0F0);
    // Lies one pixel inside the frame above. Its own edge leaves only the pixels (2, 2) and (3, 2)
    // for the fill colour.
    FrameAndFill(C, {1, 1, 5, 4}, 0x404040, 0x808080);
    // Left equals Right here. If it drew anything, the level 80 at (3, 2) in the picture would be
    // lost.
    FrameAndFill(C, {3, 2, 3, 3}, 0, 0); // empty: nothing
    // FastFillRect takes no colour: it uses the background colour of the device context, so this
    // must be set first. It then covers just the pixel (2, 2).
    SetBkColor(C.Handle, 0x202020);
    FastFillRect(C.Handle, {2, 2, 3, 3});
    EXPECT_EQ(GrayDump(B, B.GetRect(), GrayDumpBackground), "a=10 b=F0 c=40 d=20 e=80\n"
                                                          "aaaaab\n"
                                                          "accccb\n"
                                                          "acdecb\n"
                                                          "accccb\n"
                                                          "bbbbbb\n");
}
