#include "platform/dsp_ipp/ippi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct TImage {
    TImage(int W, int H, Ipp8u Fill) : Width(W), Height(H), Bytes(size_t(W) * H * 4, Fill) {}
    Ipp8u* At(int x, int y) { return &Bytes[(size_t(y) * Width + x) * 4]; }
    int Step() const { return Width * 4; }
    int Width, Height;
    std::vector<Ipp8u> Bytes;
};

// The quadrilateral's rule for a point: inside unless two edges see it on opposite sides.
bool InsideQuad(const double Q[4][2], double x, double y)
{
    int Sign = 0;
    for (int i = 0; i < 4; ++i) {
        const double* a = Q[i];
        const double* b = Q[(i + 1) % 4];
        const double c = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
        if (s && Sign && s != Sign)
            return false;
        if (s)
            Sign = s;
    }
    return true;
}

} // namespace

// Which pixels a warp writes: those whose centres the rule puts inside, in rows that cross the
// quadrilateral once, twice (a concave or crossed one) or along an edge through the centres.
TEST(ippiWarp, WritesThePixelsWhoseCentresAreInside)
{
    const double Quads[][4][2] = {
        {{2.5, 1.5}, {30.5, 1.5}, {30.5, 20.5}, {2.5, 20.5}},  // edges through pixel centres
        {{1, 1}, {31, 22}, {31, 1}, {1, 22}},                  // crossed: two triangles
        {{16, 12}, {31, 1}, {31, 22}, {1, 22}},                // concave: a notch from above
        {{3.2, 4.7}, {28.1, 0.3}, {22.6, 21.4}, {5.9, 17.8}},  // convex, uneven
    };
    for (const auto& Q : Quads) {
        // The same quadrilateral on both sides maps every pixel onto itself, well inside the source.
        TImage Src(32, 24, 0xFF), Dst(32, 24, 0);
        ASSERT_EQ(ippiWarpPerspectiveQuad_8u_C4R(Src.Bytes.data(), {32, 24}, Src.Step(), {0, 0, 32, 24}, Q,
                                                 Dst.Bytes.data(), Dst.Step(), {0, 0, 32, 24}, Q, IPPI_INTER_NN),
                  ippStsNoErr);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(*Dst.At(x, y) != 0, InsideQuad(Q, x + 0.5, y + 0.5)) << Q[1][0] << ": " << x << "," << y;
    }
}

// Shifts by fractions of a pixel give known bilinear weights everywhere: inside the source
// region, at its edges where the corners repeat, and a pixel past them where the places are
// negative; rows that stay on one source row, and rows turned into columns. Only pixels mapping
// within a pixel of the region are written.
TEST(ippiWarp, BilinearMixesAtFixedWeights)
{
    std::mt19937 Random(3);
    TImage Src(21, 13, 0);
    for (Ipp8u& b : Src.Bytes)
        b = Ipp8u(Random());
    struct TShift {
        double dx, dy; // source place = destination place + shift
        int fu, fv;    // the weights that gives, in 1/256
    };
    // A region inside the image, and one at its corner where places fall below 0.
    for (const IppiRect Region : {IppiRect{2, 1, 17, 11}, IppiRect{0, 0, 19, 12}})
        for (const TShift S : {TShift{0.25, 0.25, 64, 64}, TShift{-0.3, 0.5, 179, 128}, TShift{3.125, -1.375, 32, 160}})
            for (const int Kind : {0, 1, 2}) { // affine, perspective, perspective turned
                const bool Turned = Kind == 2;
                const double From[4][2] = {{0, 0}, {21, 0}, {21, 13}, {0, 13}};
                double To[4][2];
                for (int i = 0; i < 4; ++i) {
                    To[i][0] = Turned ? From[i][1] - S.dy : From[i][0] - S.dx;
                    To[i][1] = Turned ? From[i][0] - S.dx : From[i][1] - S.dy;
                }
                TImage Dst(24, 24, 0xAB);
                const auto Warp = Kind == 0 ? ippiWarpAffineQuad_8u_C4R : ippiWarpPerspectiveQuad_8u_C4R;
                ASSERT_EQ(Warp(Src.Bytes.data(), {21, 13}, Src.Step(), Region, From, Dst.Bytes.data(), Dst.Step(),
                               {0, 0, 24, 24}, To, IPPI_INTER_LINEAR),
                          ippStsNoErr);
                const int x0 = Region.x, y0 = Region.y, x1 = x0 + Region.width - 1, y1 = y0 + Region.height - 1;
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 24; ++x) {
                        const double u = (Turned ? y : x) + S.dx, v = (Turned ? x : y) + S.dy;
                        const Ipp8u* Got = Dst.At(x, y);
                        if (!InsideQuad(To, x + 0.5, y + 0.5) || u <= x0 - 1 || u >= x1 + 1 || v <= y0 - 1 ||
                            v >= y1 + 1) {
                            ASSERT_TRUE(std::all_of(Got, Got + 4, [](Ipp8u b) { return b == 0xAB; }))
                                << "kind " << Kind << ": " << x << "," << y;
                            continue;
                        }
                        const int i = int(std::floor(u)), j = int(std::floor(v));
                        const auto P = [&](int a, int b) {
                            return Src.At(std::clamp(a, x0, x1), std::clamp(b, y0, y1));
                        };
                        for (int c = 0; c < 4; ++c) {
                            const int Top = P(i, j)[c] * (256 - S.fu) + P(i + 1, j)[c] * S.fu;
                            const int Bottom = P(i, j + 1)[c] * (256 - S.fu) + P(i + 1, j + 1)[c] * S.fu;
                            ASSERT_EQ(Got[c], (Top * (256 - S.fv) + Bottom * S.fv + 32768) >> 16)
                                << S.dx << " kind " << Kind << ": " << x << "," << y << " c" << c;
                        }
                    }
            }
}
