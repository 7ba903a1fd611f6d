#include "platform/dsp_ipp/Agg2DCoverage.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells a strip may hold: 256 KB, a 60 x 20 button many times over.
constexpr int32_t CoverageStripCells = 1 << 16;

// The rows of one strip: a row's cells and touched bits, and the strip's size.
struct TCoverageStrip {
    float* Cells;
    uint64_t* Bits;
    int32_t Stride, Words, Rows;
    float W, H;

    float* RowCells(int32_t r) const { return Cells + size_t(r) * size_t(Stride); }
    uint64_t* RowBits(int32_t r) const { return Bits + size_t(r) * size_t(Words); }
};

// The smallest whole number not below v, for v >= 0.
inline int32_t CoverageCeil(float v)
{
    const int32_t i = int32_t(v);
    return float(i) < v ? i + 1 : i;
}

// a0 to a1 by t from 0 to 1: never beyond either end by more than rounding, whatever the slope.
inline float CoverageAlong(float a0, float a1, float t) { return a0 + t * (a1 - a0); }

inline void TouchCell(uint64_t* Bits, int32_t i) { Bits[i >> 6] |= uint64_t(1) << (i & 63); }

// Marks the cells From to To of a row as touched.
void TouchCells(uint64_t* Bits, int32_t From, int32_t To)
{
    const int32_t w0 = From >> 6, w1 = To >> 6;
    const uint64_t First = ~uint64_t(0) << (From & 63), Last = ~uint64_t(0) >> (63 - (To & 63));
    if (w0 == w1) {
        Bits[w0] |= First & Last;
        return;
    }
    Bits[w0] |= First;
    for (int32_t w = w0 + 1; w < w1; ++w)
        Bits[w] = ~uint64_t(0);
    Bits[w1] |= Last;
}

// An edge crossing a row from xa to xb within pixel i, v of the row high (negative going up).
// The pixel gets the part of v whose area lies right of the edge within it, the next pixel the
// rest, so that the running sum along the row is every pixel's covered area.
inline void DepositInPixel(float* Cells, uint64_t* Bits, int32_t i, float xa, float xb, float v)
{
    const float m = 0.5f * (xa + xb) - float(i);
    Cells[i] += v * (1 - m);
    Cells[i + 1] += v * m;
    TouchCell(Bits, i);
    TouchCell(Bits, i + 1);
}

// An edge crossing several pixels of a row, from Lo to Hi: the area right of it grows
// quadratically in the first and last pixel and by s in every one between.
void DepositAcross(float* Cells, uint64_t* Bits, float Lo, float Hi, float v)
{
    const int32_t i0 = int32_t(Lo), i1 = CoverageCeil(Hi);
    const float s = 1 / (Hi - Lo);
    const float f0 = Lo - float(i0), f1 = Hi - float(i1) + 1;
    const float a0 = 0.5f * s * (1 - f0) * (1 - f0), am = 0.5f * s * f1 * f1;
    Cells[i0] += v * a0;
    if (i1 == i0 + 2) {
        Cells[i0 + 1] += v * (1 - a0 - am);
    } else {
        const float a1 = s * (1.5f - f0);
        Cells[i0 + 1] += v * (a1 - a0);
        for (int32_t i = i0 + 2; i < i1 - 1; ++i)
            Cells[i] += v * s;
        const float a2 = a1 + float(i1 - i0 - 3) * s;
        Cells[i1 - 1] += v * (1 - a2 - am);
    }
    Cells[i1] += v * am;
    TouchCells(Bits, i0, i1);
}

// An edge crossing a row from xa to xb.
void DepositCrossing(float* Cells, uint64_t* Bits, float xa, float xb, float v)
{
    const float Lo = std::min(xa, xb), Hi = std::max(xa, xb);
    const int32_t i = int32_t(Lo);
    if (Hi <= float(i + 1))
        DepositInPixel(Cells, Bits, i, xa, xb, v);
    else
        DepositAcross(Cells, Bits, Lo, Hi, v);
}

// An edge from y0 to y1 of the strip, going down (Dir 1) or up (-1), within its rows and
// columns (0 <= y0 < y1 <= rows, 0 <= x <= columns).
void DepositLine(const TCoverageStrip& S, float x0, float y0, float x1, float y1, float Dir)
{
    const int32_t First = int32_t(y0), Last = std::min(CoverageCeil(y1), S.Rows) - 1;
    float* Cells = S.RowCells(First);
    uint64_t* Bits = S.RowBits(First);
    if (x0 == x1) {
        // Upright: the same two pixels every row, in the same proportion.
        const int32_t i = int32_t(x0);
        const float Right = Dir * (x0 - float(i)), Left = Dir - Right;
        float ya = y0;
        for (int32_t r = First; r <= Last; ++r, Cells += S.Stride, Bits += S.Words) {
            const float yb = r == Last ? y1 : float(r + 1), h = yb - ya;
            Cells[i] += Left * h;
            TouchCell(Bits, i);
            if (Right != 0) {
                Cells[i + 1] += Right * h;
                TouchCell(Bits, i + 1);
            }
            ya = yb;
        }
        return;
    }
    const float PerY = 1 / (y1 - y0);
    float ya = y0, xa = x0;
    for (int32_t r = First; r <= Last; ++r, Cells += S.Stride, Bits += S.Words) {
        const bool End = r == Last;
        const float yb = End ? y1 : float(r + 1);
        const float xb = End ? x1 : CoverageAlong(x0, x1, std::min((yb - y0) * PerY, 1.0f));
        DepositCrossing(Cells, Bits, xa, xb, Dir * (yb - ya));
        ya = yb;
        xa = xb;
    }
}

// An edge reaching beyond the strip or its columns: left of the columns it covers the whole
// row, right of them nothing that shows.
void DepositClipped(const TCoverageStrip& S, float x0, float y0, float x1, float y1, float Dir)
{
    // Where the edge is at height y, and at which height it crosses x = Edge.
    const auto XAt = [&](float y) { return CoverageAlong(x0, x1, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
    const auto YAt = [&](float Edge) { return CoverageAlong(y0, y1, std::clamp((Edge - x0) / (x1 - x0), 0.0f, 1.0f)); };
    // The pieces between the strip's top and bottom and the columns' edges, top down.
    float Ys[4] = {std::max(y0, 0.0f), 0, 0, std::min(y1, S.H)};
    int n = 1;
    for (float Edge : {0.0f, S.W})
        if ((x0 < Edge) != (x1 < Edge))
            Ys[n++] = std::clamp(YAt(Edge), Ys[0], Ys[3]);
    if (n == 3 && Ys[1] > Ys[2])
        std::swap(Ys[1], Ys[2]);
    Ys[n] = Ys[3];
    for (int i = 0; i < n; ++i) {
        const float ya = Ys[i], yb = Ys[i + 1];
        if (yb <= ya)
            continue;
        const float xa = std::clamp(XAt(ya), 0.0f, S.W), xb = std::clamp(XAt(yb), 0.0f, S.W);
        if (xa < S.W || xb < S.W)
            DepositLine(S, xa, ya, xb, yb, Dir);
    }
}

// An edge within the strip's rows and columns. Most edges of a shape stay within one pixel's
// column over one or two rows.
inline void DepositInside(const TCoverageStrip& S, float x0, float y0, float x1, float y1, float Dir)
{
    if (!(y1 > y0))
        return; // made level by moving it into the strip
    const int32_t r = int32_t(y0), i = int32_t(std::min(x0, x1));
    const bool OneColumn = std::max(x0, x1) <= float(i + 1);
    if (OneColumn && y1 <= float(r + 1)) {
        DepositInPixel(S.RowCells(r), S.RowBits(r), i, x0, x1, Dir * (y1 - y0));
    } else if (y1 <= float(r + 1)) {
        DepositAcross(S.RowCells(r), S.RowBits(r), std::min(x0, x1), std::max(x0, x1), Dir * (y1 - y0));
    } else if (OneColumn && y1 <= float(r + 2)) {
        const float yb = float(r + 1), xb = CoverageAlong(x0, x1, (yb - y0) / (y1 - y0));
        DepositInPixel(S.RowCells(r), S.RowBits(r), i, x0, xb, Dir * (yb - y0));
        DepositInPixel(S.RowCells(r + 1), S.RowBits(r + 1), i, xb, x1, Dir * (y1 - yb));
    } else {
        DepositLine(S, x0, y0, x1, y1, Dir);
    }
}

// Notes whether a sweep would draw anything.
struct TCoverageHit {
    bool Hit = false;
    void Row(int) {}
    void Run(int, unsigned, unsigned) { Hit = true; }
};

} // namespace

void TCoverageRaster::ClipBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    FClipX1 = x1;
    FClipY1 = y1;
    FClipX2 = x2;
    FClipY2 = y2;
}

void TCoverageRaster::Reset()
{
    FCount = FPolygonCount = 0;
    FRects.clear();
    FMinX = FMinY = FSegMinY = CoordLimit;
    FMaxX = FMaxY = FSegMaxY = -CoordLimit;
}

void TCoverageRaster::AddPolygon(const double* Points, size_t Count)
{
    if (Count < 2)
        return;
    const float Dir = FReversed ? -1 : 1;
    if (Count == 4 && AddPixelRect(Points, Dir))
        return;
    if (FSegments.size() < FPolygonCount + Count)
        FSegments.resize(std::max(2 * FSegments.size(), FPolygonCount + Count));
    TSegment* Out = &FSegments[FPolygonCount];
    float MinX = FMinX, MaxX = FMaxX, MinY = FSegMinY, MaxY = FSegMaxY;
    // From the last point, so that the closing edge comes first.
    float px = Coord(Points[2 * Count - 2]), py = Coord(Points[2 * Count - 1]);
    for (size_t i = 0; i < Count; ++i) {
        const float x = Coord(Points[2 * i]), y = Coord(Points[2 * i + 1]);
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
        MinY = std::min(MinY, y);
        MaxY = std::max(MaxY, y);
        if (y > py)
            *Out++ = {px, py, x, y, Dir};
        else if (y < py)
            *Out++ = {x, y, px, py, -Dir};
        px = x;
        py = y;
    }
    FCount = FPolygonCount = size_t(Out - FSegments.data());
    FMinX = MinX;
    FMaxX = MaxX;
    FSegMinY = MinY;
    FSegMaxY = MaxY;
    FMinY = std::min(FMinY, MinY);
    FMaxY = std::max(FMaxY, MaxY);
}

// Keeps the quadrilateral Points aside when it is a rectangle on whole pixels that overlaps none
// kept so far.
bool TCoverageRaster::AddPixelRect(const double* Points, float Dir)
{
    float X[4], Y[4];
    for (int i = 0; i < 4; ++i) {
        X[i] = Coord(Points[2 * i]);
        Y[i] = Coord(Points[2 * i + 1]);
    }
    // Sides level and upright by turns, starting with either.
    const bool LevelFirst = Y[0] == Y[1] && X[1] == X[2] && Y[2] == Y[3] && X[3] == X[0];
    const bool UprightFirst = X[0] == X[1] && Y[1] == Y[2] && X[2] == X[3] && Y[3] == Y[0];
    if (!(LevelFirst || UprightFirst) || FRects.size() >= MaxPixelRects)
        return false;
    for (int i = 0; i < 4; ++i)
        if (X[i] != std::floor(X[i]) || Y[i] != std::floor(Y[i]))
            return false;
    const TPixelRect R{int32_t(std::min(X[0], X[2])), int32_t(std::min(Y[0], Y[2])), int32_t(std::max(X[0], X[2])),
                       int32_t(std::max(Y[0], Y[2])), 0};
    if (R.x0 == R.x1 || R.y0 == R.y1)
        return false;
    for (const TPixelRect& K : FRects)
        if (R.x0 < K.x1 && K.x0 < R.x1 && R.y0 < K.y1 && K.y0 < R.y1)
            return false;
    // The left side's direction as AddSegments would give it: down is Dir.
    const int Left = X[0] == float(R.x0) && X[1] == float(R.x0) ? 0 : X[1] == float(R.x0) && X[2] == float(R.x0) ? 1
                     : X[2] == float(R.x0) && X[3] == float(R.x0) ? 2 : 3;
    const bool Down = Y[(Left + 1) % 4] > Y[Left];
    FRects.push_back({R.x0, R.y0, R.x1, R.y1, Down ? Dir : -Dir});
    FMinX = std::min(FMinX, float(R.x0));
    FMaxX = std::max(FMaxX, float(R.x1));
    FMinY = std::min(FMinY, float(R.y0));
    FMaxY = std::max(FMaxY, float(R.y1));
    return true;
}

// The rectangles' upright sides where the rows are swept join the polygons' segments there.
void TCoverageRaster::AddRectSides()
{
    FCount = FPolygonCount;
    if (FSegments.size() < FCount + 2 * FRects.size())
        FSegments.resize(FCount + 2 * FRects.size());
    for (const TPixelRect& R : FRects) {
        const float y0 = float(std::max(R.y0, FSweptY0)), y1 = float(std::min(R.y1, FSweptY1));
        if (y0 < y1) {
            FSegments[FCount++] = {float(R.x0), y0, float(R.x0), y1, R.Dir};
            FSegments[FCount++] = {float(R.x1), y0, float(R.x1), y1, -R.Dir};
        }
    }
}

bool TCoverageRaster::Covers(int32_t x, int32_t y)
{
    ClipBox(x, y, x + 1, y + 1);
    TCoverageHit Hit;
    Paint(Hit);
    return Hit.Hit;
}

bool TCoverageRaster::rewind_scanlines()
{
    if (FPolygonCount == 0 && FRects.empty())
        return false;
    FX0 = std::max(int32_t(std::floor(FMinX)), FClipX1);
    FX1 = std::min(int32_t(std::ceil(FMaxX)), FClipX2);
    FY0 = std::max(int32_t(std::floor(FMinY)), FClipY1);
    FY1 = std::min(int32_t(std::ceil(FMaxY)), FClipY2);
    if (FX1 <= FX0 || FY1 <= FY0)
        return false;
    // Two columns beyond the last: an edge's share reaches one past the pixel it ends in.
    FStride = FX1 - FX0 + 2;
    FWords = (FStride + 63) / 64;
    FStripRows = std::clamp(CoverageStripCells / FStride, 1, FY1 - FY0);
    const size_t Cells = size_t(FStride) * size_t(FStripRows), Words = size_t(FWords) * size_t(FStripRows);
    if (FCells.size() < Cells)
        FCells.resize(Cells, 0.0f);
    if (FTouched.size() < Words)
        FTouched.resize(Words, 0);
    FRow = FY0;
    FStripStart = FStripEnd = FY0;
    if (FRects.empty()) {
        FSweptY0 = FY0;
        FSweptY1 = FY1;
        return true;
    }
    FSweptY0 = FPolygonCount ? int32_t(std::floor(FSegMinY)) : 0;
    FSweptY1 = FPolygonCount ? int32_t(std::ceil(FSegMaxY)) : 0;
    std::sort(FRects.begin(), FRects.end(), [](const TPixelRect& a, const TPixelRect& b) { return a.x0 < b.x0; });
    AddRectSides();
    return true;
}

void TCoverageRaster::DepositStrip(int32_t Top)
{
    FStripStart = Top;
    FStripEnd = std::min(FY1, Top + FStripRows);
    const TCoverageStrip S{FCells.data(), FTouched.data(), FStride, FWords, FStripEnd - Top, float(FX1 - FX0),
                           float(FStripEnd - Top)};
    const float Left = float(FX0), Up = float(Top);
    // Most shapes lie wholly in one strip: none of their edges needs clipping.
    const bool Inside = FMinX >= Left && FMaxX <= float(FX1) && FMinY >= Up && FMaxY <= float(FStripEnd);
    for (const TSegment& E : Segments()) {
        const float x0 = E.x0 - Left, y0 = E.y0 - Up, x1 = E.x1 - Left, y1 = E.y1 - Up;
        if (!Inside) {
            if (y1 <= 0 || y0 >= S.H)
                continue;
            if (y0 < 0 || y1 > S.H || std::min(x0, x1) < 0 || std::max(x0, x1) > S.W) {
                DepositClipped(S, x0, y0, x1, y1, E.Dir);
                continue;
            }
        }
        DepositInside(S, x0, y0, x1, y1, E.Dir);
    }
}
