/*
 * Draws each primitive twice from identically seeded random streams, on an unclipped bitmap and on
 * a clipped copy of it, and compares the results byte by byte. Inside the clip rectangle the
 * unclipped drawing is the reference; outside it the reference is a copy taken before drawing. The
 * test therefore does not judge whether a shape looks right, just whether clipping alters it. A
 * new primitive needs one table entry, whose lambda must take its randomness from the stream it is
 * handed and from nowhere else.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/AATestHelpers.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

using TPrimitive = std::function<void(TDIB&, TRandomPoints&)>;

// One table entry. Tolerance is the largest byte difference accepted inside the clip; outside it
// the loop accepts none. Mode is set on both bitmaps before drawing.
struct TClipCase {
    const char* Name;
    TPrimitive Draw;
    int32_t Tolerance = 0;
    TPixelMode Mode = PM_Normal;
};

// Entry 0 has four different bytes, so channels mixed up by just one of the two drawings would
// show. Entry 1 has four equal bytes and serves the grey and multiply cases.
const uint32_t ClipColors[] = {0xC0408020, 0x80808080, 0xFFFFFFFF};

// Every primitive under a random clip rectangle equals its unclipped drawing inside the clip and
// leaves everything outside it alone.
TEST(DIBAAClip, ClippedEqualsUnclippedMasked)
{
    const TClipCase Cases[] = {
        {"DrawVSegment", [](TDIB& B, TRandomPoints& P) {
             // Some ranges run below 0 and above 31, so the bitmap's own edges can cut the segment
             // as well as the clip rectangle.
             B.DrawVSegment(P.Next(2, 30), P.Next(-5, 5), P.Next(-3, 35), P.Next(-3, 35), ClipColors[0], 2, 200, int(P.Next(0, 2)));
         }, 1},
        {"FillVSegment_GradUp", [](TDIB& B, TRandomPoints& P) {
             for (int32_t x = 0; x < 32; ++x)
                 B.FillVSegment_GradUp(x, P.Next(-3, 20), P.Next(0, 25), int32_t(P.Next(10, 40)), ClipColors[0], x % 4, 230);
         }},
        {"FillVSegment_GradUpDown", [](TDIB& B, TRandomPoints& P) {
             for (int32_t x = 0; x < 32; ++x)
                 B.FillVSegment_GradUpDown(x, P.Next(-3, 15), P.Next(0, 15), P.Next(15, 35), P.Next(15, 35), ClipColors[0], x % 4, 230);
         }},
        {"DrawLineEx_A", [](TDIB& B, TRandomPoints& P) {
             B.DrawLineEx_A(P.Next(-5, 37), P.Next(-5, 37), P.Next(-5, 37), P.Next(-5, 37), P.Next(0.5f, 6), ClipColors[0], 0x80004000u, P.Next(0.3f, 1));
         }},
        {"DrawLineEx_SA", [](TDIB& B, TRandomPoints& P) {
             B.DrawLineEx_SA(P.Next(-5, 37), P.Next(-5, 37), P.Next(-5, 37), P.Next(-5, 37), P.Next(0.5f, 6), ClipColors[0], 0, 1);
         }},
        {"DrawCircle_A disc", [](TDIB& B, TRandomPoints& P) { B.DrawCircle_A(P.Next(0, 32), P.Next(0, 32), 0, P.Next(0.5f, 20), ClipColors[0], P.Next(0.3f, 1)); }},
        {"DrawCircle_A thin ring", [](TDIB& B, TRandomPoints& P) { const float d2 = P.Next(3, 20); B.DrawCircle_A(P.Next(0, 32), P.Next(0, 32), d2 * 0.9f, d2, ClipColors[0], 1); }},
        {"DrawCircle_A ring", [](TDIB& B, TRandomPoints& P) { const float d2 = P.Next(3, 20); B.DrawCircle_A(P.Next(0, 32), P.Next(0, 32), d2 * 0.5f, d2, ClipColors[0], 1); }},
        {"DrawCircle_SA", [](TDIB& B, TRandomPoints& P) { B.DrawCircle_SA(P.Next(0, 32), P.Next(0, 32), 0, P.Next(2, 20), ClipColors[0], 1); }},
        {"DrawGlowCircle_A", [](TDIB& B, TRandomPoints& P) { B.DrawGlowCircle_A(P.Next(0, 32), P.Next(0, 32), P.Next(0, 5), P.Next(6, 20), ClipColors[0], 1, P.Next(0.1f, 8)); }},
        {"DrawInvGlowCircle_A", [](TDIB& B, TRandomPoints& P) { B.DrawInvGlowCircle_A(P.Next(0, 32), P.Next(0, 32), P.Next(0, 5), P.Next(6, 20), ClipColors[0], 1, P.Next(0, 1) > 0.5f); }},
        {"DrawAspectGlowCircle_A", [](TDIB& B, TRandomPoints& P) { B.DrawAspectGlowCircle_A(P.Next(0, 32), P.Next(0, 32), P.Next(3, 20), P.Next(0.3f, 2), ClipColors[0], 0.8f, P.Next(0, 4)); }},
        {"DrawAspectGlowCircle_A dithered", [](TDIB& B, TRandomPoints& P) {
             // Set inside the lambda so that both drawings get it. The bitmaps are made anew for
             // each run, so it does not reach the next case.
             B.DitherMode = 1;
             B.DrawAspectGlowCircle_A(P.Next(0, 32), P.Next(0, 32), P.Next(3, 20), P.Next(0.3f, 2), ClipColors[0], 0.8f, 0);
         }},
        {"DrawAspectGlowCircle_A grey add", [](TDIB& B, TRandomPoints& P) { B.DrawAspectGlowCircle_A(P.Next(0, 32), P.Next(0, 32), P.Next(3, 20), 1, ClipColors[1], 1, 2); }, 0, PM_Add},
        {"DrawAspectGlowCircle_A multiply", [](TDIB& B, TRandomPoints& P) { B.DrawAspectGlowCircle_A(P.Next(0, 32), P.Next(0, 32), P.Next(3, 20), 1, ClipColors[1], 1, 2); }, 0, PM_Mul},
        {"DrawGlowGradientCircle_A", [](TDIB& B, TRandomPoints& P) {
             // The conditional takes an extra value from the stream in one branch only. Both
             // drawings still agree, because equal seeds send them down the same branch.
             B.DrawGlowGradientCircle_A(P.Next(0, 32), P.Next(0, 32), P.Next(0, 1) > 0.5f ? 0 : P.Next(1, 4), P.Next(5, 20), ClipColors[0], 1, 5, GGC_Groove | GGC_SmoothCenter, P.Next(0, 3), 1, 0.5f, 0.1f);
         }},
        {"DrawGlowGradientCircle_A grey add", [](TDIB& B, TRandomPoints& P) {
             B.DrawGlowGradientCircle_A(P.Next(0, 32), P.Next(0, 32), 0, P.Next(5, 20), ClipColors[1], 1, 3, 0, 0, 0, 0, 0);
         }, 0, PM_Add},
        {"DrawCircleEx_A", [](TDIB& B, TRandomPoints& P) {
             // Drawn ahead of the call because the same x and y are passed several times; separate
             // P.Next calls would give unrelated points.
             const float x = P.Next(0, 32), y = P.Next(0, 32);
             B.DrawCircleEx_A(x, y, 3, 1, x + 1, y, 12, 0.8f, P.Next(0, 6), P.Next(0, 6), x, y, ClipColors[0], 1);
         }},
        {"DrawRectCircle_A", [](TDIB& B, TRandomPoints& P) { B.DrawRectCircle_A(P.Next(0, 32), P.Next(0, 32), P.Next(0, 6), P.Next(0, 6), ClipColors[0], 1); }},
    };
    for (const auto& C : Cases)
        for (int n = 0; n < 20; ++n) {
            TDIB Whole(32, 32, 32, true);
            FillRandom(Whole, uint32_t(n));
            // Must be taken before any drawing: it is the reference for the pixels outside the
            // clip.
            const TDIB Before(Whole, true);
            TDIB Clipped(Whole, true);
            Whole.SetPixelMode(C.Mode);
            Clipped.SetPixelMode(C.Mode);
            // P1 and P2 share a seed so that both drawings get the same shape. R has its own, so
            // choosing the clip uses up no values of theirs.
            TRandomPoints P1(uint32_t(n) + 100), P2(uint32_t(n) + 100), R(uint32_t(n) + 900);
            // Left can exceed Right: 15 and 10 give an empty rectangle, for which In is false
            // everywhere and the clipped bitmap must equal Before.
            const TRect Clip{int32_t(R.Next(0, 20)), int32_t(R.Next(0, 20)), int32_t(R.Next(8, 32)), int32_t(R.Next(8, 32))};
            Clipped.SetClipR(Clip, 3); // may be empty
            C.Draw(Whole, P1);
            C.Draw(Clipped, P2);
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    // Right and Bottom are exclusive: a clip from 4 to 9 covers columns 4 to 8.
                    const bool In = x >= Clip.Left && x < Clip.Right && y >= Clip.Top && y < Clip.Bottom;
                    for (int k = 0; k < 4; ++k) {
                        const int32_t Got = Clipped.GetPixelP(x, y)[k];
                        const int32_t Want = (In ? Whole : Before).GetPixelP(x, y)[k];
                        ASSERT_LE(std::abs(Got - Want), In ? C.Tolerance : 0)
                            << C.Name << " run " << n << " at " << x << "," << y << " byte " << k;
                    }
                }
        }
}

} // namespace
