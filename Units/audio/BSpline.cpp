/*
 * Evaluates a smooth curve over a growing list of 2-D points. Edits change the points and drop the
 * derived vertex list; the next call of Value or NumberOfVertices rebuilds it, so a series of
 * edits costs one rebuild. Rebuild copies the points into 1-based vertices, triples knuckles,
 * optionally solves for interpolating control vertices, and then adds a phantom vertex at both
 * ends. Because reading may rebuild, Value is not a const operation.
 */
#include "Units/audio/BSpline.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t MaxMatrixRows = 250;
// Beyond this many vertices the solve is skipped, and the points serve directly as control
// vertices even when interpolation is on.
constexpr int32_t MaxSolvedVertices = 249;
constexpr float SameVertex = 1e-5f;

bool Coincide(const TVertex& A, const TVertex& B)
{
    return std::abs(A.X - B.X) <= SameVertex && std::abs(A.Y - B.Y) <= SameVertex;
}

// Cubic basis weight for a vertex at parameter distance D >= 0. It is 2/3 at 0, 1/6 at 1 where the
// two pieces meet, and 0 from 2 on.
float Weight(float D)
{
    if (D < 1)
        return 2.0f / 3 - D * D + D * D * D / 2;
    if (D < 2) {
        const float E = 2 - D;
        return E * E * E / 6;
    }
    return 0;
}
} // namespace

void TBSpline::Clear()
{
    FColor = 0;
    FShowVertices = false;
    FNoPoints = 0;
    SetBuild(false);
    SetCapacity(0);
    FInterpolated = false;
}

// False also discards the vertices and resets the bounds to 0..1; true merely sets the flag.
void TBSpline::SetBuild(bool Value)
{
    FBuild = Value;
    if (Value)
        return;
    FVertexList.clear();
    FNoVertices = 0;
    FMin = {0, 0};
    FMax = {1, 1};
}

void TBSpline::SetCapacity(int32_t Value)
{
    Value = std::max(Value, 0);
    FPointList.resize(static_cast<size_t>(Value));
    FKnuckleList.resize(static_cast<size_t>(Value), false);
    FCapacity = Value;
    // Shrinking below the number of points drops the points at the end.
    FNoPoints = std::min(FNoPoints, Value);
}

void TBSpline::AddPoint(const TVertex& Vertex)
{
    if (FNoPoints == FCapacity)
        SetCapacity(FCapacity + 100);
    FPointList[static_cast<size_t>(FNoPoints++)] = Vertex;
    SetBuild(false);
}

void TBSpline::SetPoint(int32_t Index, const TVertex& Vertex)
{
    FPointList[static_cast<size_t>(Index - 1)] = Vertex;
    SetBuild(false);
}

// The flag of the current last point is stored but ignored; it takes effect once another point
// follows.
bool TBSpline::Knuckle(int32_t Index) const
{
    if (Index <= 1 || Index >= FNoPoints)
        return false;
    return FKnuckleList[static_cast<size_t>(Index - 1)];
}

void TBSpline::SetKnuckle(int32_t Index, bool Value)
{
    FKnuckleList[static_cast<size_t>(Index - 1)] = Value;
    SetBuild(false);
}

void TBSpline::SetInterpolated(bool Value)
{
    if (Value == FInterpolated)
        return;
    FInterpolated = Value;
    SetBuild(false);
}

int32_t TBSpline::NumberOfVertices()
{
    if (!FBuild)
        Rebuild();
    return FNoVertices;
}

void TBSpline::Rebuild()
{
    if (FNoPoints >= 2) {
        // Slot 0 is reserved for the leading phantom vertex, so the first point lands at index 1.
        FVertexList.assign(1, TVertex{});
        FMin = FMax = FPointList[0];
        for (int32_t I = 1; I <= FNoPoints; ++I) {
            const TVertex& P = FPointList[static_cast<size_t>(I - 1)];
            // Three equal vertices put the weights 1/6, 2/3 and 1/6 on one position, so the curve
            // reaches the point itself.
            FVertexList.insert(FVertexList.end(), Knuckle(I) ? 3 : 1, P);
            FMin = {std::min(FMin.X, P.X), std::min(FMin.Y, P.Y)};
            FMax = {std::max(FMax.X, P.X), std::max(FMax.Y, P.Y)};
        }
        FNoVertices = static_cast<int32_t>(FVertexList.size()) - 1;
        FVertexList.push_back(TVertex{});
        if (FInterpolated && FNoVertices >= 3 && FNoVertices <= MaxSolvedVertices)
            Interpolate();
    }
    FBuild = true;
    const int32_t N = FNoVertices;
    if (N >= 2) {
        TVertex* V = FVertexList.data();
        // Mirrors the neighbour through the end vertex: (V0 + 4 V1 + V2) / 6 then equals V1, so
        // the curve starts exactly there, and likewise at N. This must follow Interpolate, which
        // changes the vertices used here.
        V[0] = {2 * V[1].X - V[2].X, 2 * V[1].Y - V[2].Y};
        V[N + 1] = {2 * V[N].X - V[N - 1].X, 2 * V[N].Y - V[N - 1].Y};
    }
}

// Solves for the control vertices whose curve passes through the current ones. The matrix is
// tridiagonal (1/6, 2/3, 1/6; identity at the ends and around corners), so only its three bands
// are kept; elimination without pivoting and back substitution over them.
void TBSpline::Interpolate()
{
    const int32_t N = FNoVertices;
    static_assert(MaxSolvedVertices < MaxMatrixRows);
    std::vector<float> Lower(static_cast<size_t>(N + 2), 0), Diag(Lower), Upper(Lower);
    TVertex* V = FVertexList.data();
    for (int32_t I = 1; I <= N; ++I) {
        if (I == 1 || I == N) {
            Diag[I] = 1;
        } else {
            Lower[I] = 1.0f / 6;
            Diag[I] = 2.0f / 3;
            Upper[I] = 1.0f / 6;
        }
    }
    auto Identity = [&](int32_t I) { Lower[I] = Upper[I] = 0, Diag[I] = 1; };
    for (int32_t I = 3; I < N - 1; ++I) {
        if (Coincide(V[I - 1], V[I]) && Coincide(V[I], V[I + 1])) {
            Identity(I - 1);
            Identity(I);
            Identity(I + 1);
            I += 2;
        }
    }
    std::vector<TVertex> B(V, V + N + 1);
    // Inner rows have 2/3 on the diagonal against 1/6 + 1/6 beside it, so the pivots stay well
    // above zero without row swaps.
    for (int32_t I = 1; I < N; ++I) {
        const float F = Lower[I + 1] / Diag[I];
        Diag[I + 1] -= F * Upper[I];
        B[I + 1].X -= F * B[I].X;
        B[I + 1].Y -= F * B[I].Y;
    }
    V[N] = {B[N].X / Diag[N], B[N].Y / Diag[N]};
    for (int32_t I = N - 1; I >= 1; --I)
        V[I] = {(B[I].X - Upper[I] * V[I + 1].X) / Diag[I], (B[I].Y - Upper[I] * V[I + 1].Y) / Diag[I]};
}

TVertex TBSpline::Value(double T)
{
    if (FNoPoints < 2)
        return {0, 0};
    if (!FBuild)
        Rebuild();
    const int32_t N = FNoVertices;
    // Maps T from 0..1 to the vertex numbers 1..N. With N = 5 and T = 0.5, P is 3 and M is 2;
    // vertices 2, 3 and 4 get 1/6, 2/3 and 1/6, and vertex 5 at distance 2 is skipped.
    const float P = static_cast<float>((N - 1) * T + 1);
    const int32_t M = static_cast<int32_t>(std::max(0.0f, std::trunc(P - 1)));
    TVertex Sum{0, 0};
    // Parameters outside 0..1 read no vertex beyond the phantom ones.
    for (int32_t I = std::min(M, N + 1); I <= std::min(M + 3, N + 1); ++I) {
        const float D = std::abs(static_cast<float>(I) - P);
        if (D >= 2)
            continue;
        const float W = Weight(D);
        Sum.X += FVertexList[static_cast<size_t>(I)].X * W;
        Sum.Y += FVertexList[static_cast<size_t>(I)].Y * W;
    }
    return Sum;
}
