#pragma once
// A uniform cubic B-spline through 2-D points, optionally interpolating them (the curve passes
// through the points). Knuckle points are passed with a corner. Used to smooth recorded
// controller events; one thread per spline.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TVertex {
    float X = 0, Y = 0;
};

class TBSpline {
public:
    TBSpline() { Clear(); }

    void Clear();
    void AddPoint(const TVertex& Vertex);
    // Points are numbered 1..NumberOfPoints.
    TVertex Point(int32_t Index) const { return FPointList[static_cast<size_t>(Index - 1)]; }
    void SetPoint(int32_t Index, const TVertex& Vertex);
    TVertex Vertex(int32_t Index) const { return FVertexList[static_cast<size_t>(Index)]; }
    // The first and last points never count as knuckles.
    bool Knuckle(int32_t Index) const;
    void SetKnuckle(int32_t Index, bool Value);
    bool Build() const { return FBuild; }
    void SetBuild(bool Value);
    int32_t NumberOfPoints() const { return FNoPoints; }
    int32_t Capacity() const { return FCapacity; }
    void SetCapacity(int32_t Value);
    bool Interpolated() const { return FInterpolated; }
    void SetInterpolated(bool Value);
    int32_t NumberOfVertices();
    bool ShowVertices() const { return FShowVertices; }
    void SetShowVertices(bool Value) { FShowVertices = Value; }
    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t Value) { FColor = Value; }
    TVertex Min() const { return FMin; }
    TVertex Max() const { return FMax; }

    void Rebuild();
    // The curve at parameter T in 0..1; (0, 0) for fewer than two points.
    TVertex Value(double T);

private:
    uint32_t FColor = 0; // display colour, 0x00BBGGRR
    int32_t FNoPoints = 0;
    int32_t FCapacity = 0;
    std::vector<TVertex> FPointList;
    std::vector<TVertex> FVertexList; // 0..N+1, with phantom vertices at both ends
    std::vector<bool> FKnuckleList;
    bool FBuild = false;
    int32_t FNoVertices = 0;
    bool FInterpolated = false;
    TVertex FMin, FMax;
    bool FShowVertices = false;

    void Interpolate();
};
