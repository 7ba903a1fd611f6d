/*
 * Checks the spline against an independent evaluation and against properties that can be worked
 * out by hand. Vertices copies the control vertices, including the phantom one at each end, and
 * DeBoor evaluates them, so the curve is tested apart from how interpolation chose its vertices.
 * Point and vertex numbers start at 1, while the parameter of Value runs from 0 to 1 over the
 * whole curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Units/audio/BSpline.h"

namespace {

// De Boor's algorithm over the control vertices 0..N+1 on integer knots: vertex i is the
// coefficient of the cubic basis function centred at parameter i.
TVertex DeBoor(const std::vector<TVertex>& V, double X)
{
    // V holds N + 2 vertices, so the cap is N - 1. With N 6 the end X = 6 is evaluated in the span
    // from 5 to 6, whose last vertex is the phantom 7.
    const int K = std::min(static_cast<int>(std::floor(X)), static_cast<int>(V.size()) - 3);
    double Dx[4], Dy[4];
    for (int J = 0; J < 4; ++J) {
        const int I = std::clamp(K - 1 + J, 0, static_cast<int>(V.size()) - 1);
        Dx[J] = V[I].X;
        Dy[J] = V[I].Y;
    }
    // J runs downward because each entry needs its left neighbour from the previous round. After
    // three rounds entry 3 holds the point.
    for (int R = 1; R <= 3; ++R)
        for (int J = 3; J >= R; --J) {
            const double Knot = K - 1 + J - 2; // left knot of the basis function of this coefficient
            const double Alpha = (X - Knot) / (4 - R);
            Dx[J] = (1 - Alpha) * Dx[J - 1] + Alpha * Dx[J];
            Dy[J] = (1 - Alpha) * Dy[J - 1] + Alpha * Dy[J];
        }
    return {static_cast<float>(Dx[3]), static_cast<float>(Dy[3])};
}

std::vector<TVertex> Vertices(TBSpline& S)
{
    std::vector<TVertex> V;
    for (int I = 0; I <= S.NumberOfVertices() + 1; ++I)
        V.push_back(S.Vertex(I));
    return V;
}

TBSpline Spline(std::initializer_list<TVertex> Pts, bool Interpolated)
{
    TBSpline S;
    for (const TVertex& P : Pts)
        S.AddPoint(P);
    S.SetInterpolated(Interpolated);
    return S;
}

TEST(BSpline, MatchesDeBoorOverTheWholeRange)
{
    for (bool Interpolated : {false, true}) {
        TBSpline S = Spline({{0, 0}, {1, 2}, {2, -1}, {3, 3}, {4, 0.5f}, {5, 1}}, Interpolated);
        const std::vector<TVertex> V = Vertices(S);
        const int N = S.NumberOfVertices();
        for (int Step = 0; Step <= 40; ++Step) {
            const double T = Step / 40.0;
            // Maps 0..1 to the parameters 1..N, so with six vertices T = 0.5 is 3.5.
            const TVertex Got = S.Value(T), Want = DeBoor(V, (N - 1) * T + 1);
            EXPECT_NEAR(Got.X, Want.X, 1e-5) << T;
            EXPECT_NEAR(Got.Y, Want.Y, 1e-5) << T;
        }
    }
}

TEST(BSpline, FewPoints)
{
    TBSpline One = Spline({{3, 4}}, true);
    // A single point makes no curve, and the value is the origin instead of that point.
    EXPECT_EQ(One.Value(0.5).X, 0);
    EXPECT_EQ(One.Value(0.5).Y, 0);
    TBSpline Two = Spline({{0, 1}, {2, 5}}, true);
    for (double T : {0.0, 0.3, 1.0}) {
        // Two points give a straight line traversed at even speed.
        EXPECT_NEAR(Two.Value(T).X, 2 * T, 1e-6);
        EXPECT_NEAR(Two.Value(T).Y, 1 + 4 * T, 1e-6);
    }
}

TEST(BSpline, InterpolatedPassesThroughEveryPoint)
{
    const std::vector<TVertex> Pts = {{0, 0}, {1, 3}, {2, -2}, {3, 1}, {5, 4}, {6, 0}, {7, 2}};
    TBSpline S;
    for (const TVertex& P : Pts)
        S.AddPoint(P);
    S.SetInterpolated(true);
    for (size_t K = 0; K < Pts.size(); ++K) {
        // The points are evenly spaced in the parameter, whatever their distance: with seven
        // points, point K lies at K / 6.
        const TVertex V = S.Value(static_cast<double>(K) / (Pts.size() - 1));
        EXPECT_NEAR(V.X, Pts[K].X, 1e-4) << K;
        EXPECT_NEAR(V.Y, Pts[K].Y, 1e-4) << K;
    }
    EXPECT_EQ(S.Min().Y, -2);
    EXPECT_EQ(S.Max().X, 7);
}

TEST(BSpline, ThreeEqualPointsAndKnucklesMakeCorners)
{
    // Three equal points: the curve passes the point and leaves it in another direction.
    TBSpline S = Spline({{0, 0}, {1, 1}, {2, 2}, {2, 2}, {2, 2}, {3, 0}, {4, 0}}, true);
    // Parameter 3/6 falls on the fourth of seven points, the middle one of the three equal ones.
    const TVertex At = S.Value(3.0 / 6);
    EXPECT_NEAR(At.X, 2, 1e-5);
    EXPECT_NEAR(At.Y, 2, 1e-5);
    const TVertex Before = S.Value(3.0 / 6 - 0.05), After = S.Value(3.0 / 6 + 0.05);
    EXPECT_GT((2 - Before.Y) / (2 - Before.X), 0.5); // arrives rising
    EXPECT_LT((After.Y - 2) / (After.X - 2), -0.5); // leaves falling

    // A knuckle counts three times; the end points never do.
    TBSpline K = Spline({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false);
    K.SetKnuckle(1, true);
    K.SetKnuckle(2, true);
    // Point 1 is an end and counts once despite its knuckle, point 2 counts three times: 1 + 3 + 1
    // + 1 = 6. Parameter 2/5 then falls on the middle copy of point 2.
    EXPECT_EQ(K.NumberOfVertices(), 6);
    EXPECT_NEAR(K.Value(2.0 / 5).X, 1, 1e-6); // the corner is on the curve
    EXPECT_NEAR(K.Value(2.0 / 5).Y, 1, 1e-6);
}

TEST(BSpline, InterpolationOnlyFromThreeTo249Vertices)
{
    TBSpline S;
    for (int I = 0; I < 250; ++I)
        S.AddPoint({static_cast<float>(I), static_cast<float>(I % 7)});
    S.SetInterpolated(true);
    EXPECT_EQ(S.Capacity(), 300);
    ASSERT_EQ(S.NumberOfVertices(), 250);
    // With 250 vertices interpolation is not applied, so the vertices are the points themselves.
    for (int I = 1; I <= 250; ++I)
        EXPECT_EQ(S.Vertex(I).Y, S.Point(I).Y) << I;
    // Phantom vertices continue the ends.
    EXPECT_EQ(S.Vertex(0).X, -1);
    // The last step is repeated: 2 x 249 - 248 = 250.
    EXPECT_EQ(S.Vertex(251).X, 250);
    // One vertex fewer interpolates.
    TBSpline T;
    for (int I = 1; I <= 249; ++I)
        T.AddPoint(S.Point(I));
    T.SetInterpolated(true);
    EXPECT_NEAR(T.Value(124.0 / 248).Y, T.Point(125).Y, 1e-3);
    // The vertex has to move off its point for the curve to pass through that point.
    EXPECT_NE(T.Vertex(125).Y, T.Point(125).Y);
}

} // namespace
