#pragma once
// The canvas's scanline rasterizer: the exact area each pixel has inside closed polygons, non-zero
// rule, as AGG's rasterizer computes it. AGG sorts a cell per pixel an edge crosses; here each
// edge adds its share of every row it crosses into a row buffer, and a row's coverage is the
// running sum along it, visiting only the columns an edge touched. Small shapes (buttons, rings,
// glyphs) need no sorting at all; large ones are swept in strips of rows, so the buffer stays
// small. Rectangles on whole pixels (a frame's sides, fills) are kept aside: their rows need no
// sweep where no other polygon reaches. The sweep hands runs of one coverage to a painter, or
// fills AGG scanlines for its renderers.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TCoverageRaster {
public:
    // Pixels outside are never covered: right and bottom exclusive.
    void ClipBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Reset();

    // A closed polygon of Count points, x and y after each other.
    void AddPolygon(const double* Points, size_t Count);
    // Polygons added while on wind the other way round: one inside another cuts a hole.
    void ReverseWinding(bool On) { FReversed = On; }

    // Whether the polygons cover pixel (x, y) at all, wherever the clip box lies.
    bool Covers(int32_t x, int32_t y);

    // Every covered run of pixels to Painter, left to right a row, rows top down: Row(y), then
    // Run(x, Length, Cover) for each run of one coverage, Cover 1 to 255. A painter with
    // Band(y0, y1, x, Length) takes the rows only rectangles reach in bands of rows alike
    // instead: each run of full coverage the rows y0 to y1 share, once for all of them; no run
    // of a band touches another.
    template <class TPainter> void Paint(TPainter& Painter)
    {
        if (!rewind_scanlines())
            return;
        // Rows above and below the segments' reach rectangles alone: split once, not asked a row.
        RectsRows(std::min(FSweptY0, FY1), Painter);
        for (const int32_t End = std::min(FSweptY1, FY1); FRow < End;) {
            const int32_t y = NextRow();
            Painter.Row(y);
            SweepRow(y - FStripStart, Painter);
        }
        RectsRows(FY1, Painter);
    }

    // AGG's rasterizer protocol, read by its scanline renderers. A sweep once begun runs to its
    // last row, as theirs and Paint's do: the rows clear their cells as they go.
    bool rewind_scanlines();
    int min_x() const { return FX0; }
    int max_x() const { return FX1 - 1; }
    template <class TScanline> bool sweep_scanline(TScanline& Scanline)
    {
        TScanlineSink<TScanline> Sink{Scanline};
        while (FRow < FY1) {
            const int32_t y = NextRow();
            Scanline.reset_spans();
            PaintRow(y, Sink);
            if (Scanline.num_spans()) {
                Scanline.finalize(y);
                return true;
            }
        }
        return false;
    }

private:
    // Top end first; Dir 1 for an edge going down, -1 going up.
    struct TSegment {
        float x0, y0, x1, y1, Dir;
    };
    // A rectangle on whole pixels, right and bottom exclusive; Dir that of its left side.
    struct TPixelRect {
        int32_t x0, y0, x1, y1;
        float Dir;
    };
    // Beyond this many, rectangles are swept: a row's runs are looked up in all of them.
    static constexpr size_t MaxPixelRects = 16;
    // A band's runs, as RectsRow finds them on its first row, to a painter's Band.
    template <class TPainter> struct TBandSink {
        TPainter& Painter;
        int32_t y0, y1;
        void Run(int x, unsigned Length, unsigned) { Painter.Band(y0, y1, x, Length); }
    };
    template <class TScanline> struct TScanlineSink {
        TScanline& Scanline;
        void Run(int x, unsigned Length, unsigned Cover)
        {
            if (Length == 1)
                Scanline.add_cell(x, Cover);
            else
                Scanline.add_span(x, Length, Cover);
        }
    };

    // The row to sweep next, its strip deposited.
    int32_t NextRow()
    {
        if (FRow >= FStripEnd)
            DepositStrip(FRow);
        return FRow++;
    }

    // Keeps the sweep's integers far from overflow whatever a transform made of the
    // coordinates; not a number counts as the lower limit.
    static constexpr float CoordLimit = 1 << 24;
    static float Coord(double v) { return v >= -CoordLimit ? (v <= CoordLimit ? float(v) : CoordLimit) : -CoordLimit; }
    std::span<const TSegment> Segments() const { return {FSegments.data(), FCount}; }
    bool AddPixelRect(const double* Points, float Dir);
    void AddRectSides();
    void DepositStrip(int32_t Top);

    // Coverage in AGG's steps: 256 to a pixel, full at 255; rounded, which keeps closest to
    // AGG's own (its grid of 1/256 pixel makes it a little generous).
    static unsigned Cover(float Area)
    {
        const float a = std::fabs(Area);
        const unsigned c = unsigned((a < 1 ? a : 1) * 256 + 0.5f);
        return c < 255 ? c : 255u;
    }

    template <class TPainter> void PaintRow(int32_t y, TPainter& Painter)
    {
        if (y >= FSweptY0 && y < FSweptY1)
            SweepRow(y - FStripStart, Painter);
        else
            RectsRow(y, Painter);
    }

    // The rows from FRow up to End, which no segment reaches.
    template <class TPainter> void RectsRows(int32_t End, TPainter& Painter)
    {
        if constexpr (requires { Painter.Band(0, 0, 0, 0u); }) {
            while (FRow < End) {
                const int32_t Bottom = std::min(End, RectsBandEnd(FRow));
                TBandSink<TPainter> Sink{Painter, FRow, Bottom};
                RectsRow(FRow, Sink);
                FRow = Bottom;
            }
        } else {
            for (; FRow < End; ++FRow) {
                Painter.Row(FRow);
                RectsRow(FRow, Painter);
            }
        }
    }

    // The first row below y where a rectangle begins or ends: the rows from y up to it have
    // the same runs.
    int32_t RectsBandEnd(int32_t y) const
    {
        int32_t End = INT32_MAX;
        for (const TPixelRect& R : FRects)
            End = std::min(End, R.y0 > y ? R.y0 : R.y1 > y ? R.y1 : End);
        return End;
    }

    // A row no segment reaches: the rectangles' runs, in order as FRects is, and touching ones
    // joined, as the sweep would find them.
    template <class TPainter> void RectsRow(int32_t y, TPainter& Painter)
    {
        int32_t Start = 0, End = 0;
        for (const TPixelRect& R : FRects) {
            const int32_t a = std::max(R.x0, FX0), b = std::min(R.x1, FX1);
            if (y < R.y0 || y >= R.y1 || a >= b)
                continue;
            if (a != End) {
                if (End > Start)
                    Painter.Run(Start, unsigned(End - Start), 255);
                Start = a;
            }
            End = b;
        }
        if (End > Start)
            Painter.Run(Start, unsigned(End - Start), 255);
    }

    // A row's runs of one coverage: only where an edge touched a column can it change.
    template <class TPainter> void SweepRow(int32_t Row, TPainter& Painter)
    {
        float* Cells = &FCells[size_t(Row) * size_t(FStride)];
        uint64_t* Bits = &FTouched[size_t(Row) * size_t(FWords)];
        const int32_t W = FX1 - FX0;
        float Area = 0;
        int32_t RunStart = 0;
        unsigned RunCover = 0;
        for (int32_t k = 0; k < FWords; ++k) {
            uint64_t Word = Bits[k];
            Bits[k] = 0;
            while (Word) {
                const int32_t c = k * 64 + __builtin_ctzll(Word);
                Word &= Word - 1;
                Area += Cells[c];
                Cells[c] = 0;
                const unsigned Now = Cover(Area);
                if (Now == RunCover || c >= W)
                    continue;
                if (RunCover)
                    Painter.Run(FX0 + RunStart, unsigned(c - RunStart), RunCover);
                RunStart = c;
                RunCover = Now;
            }
        }
        if (RunCover)
            Painter.Run(FX0 + RunStart, unsigned(W - RunStart), RunCover);
    }

    // The first FCount, no level ones (they add no area): the polygons' FPolygonCount, then the
    // rectangles' upright sides where rows are swept, made afresh at each rewind.
    std::vector<TSegment> FSegments;
    size_t FCount = 0, FPolygonCount = 0;
    std::vector<TPixelRect> FRects; // none overlapping another; by left edge once rewound
    float FMinX = CoordLimit, FMinY = CoordLimit, FMaxX = -CoordLimit, FMaxY = -CoordLimit; // of the points
    float FSegMinY = CoordLimit, FSegMaxY = -CoordLimit; // of the segments
    int32_t FSweptY0 = 0, FSweptY1 = 0; // the rows the segments reach: the others are the rectangles' alone
    bool FReversed = false;
    int32_t FClipX1 = 0, FClipY1 = 0, FClipX2 = 0, FClipY2 = 0;
    // The swept area, right and bottom exclusive, and the strip of rows in the buffer.
    int32_t FX0 = 0, FX1 = 0, FY0 = 0, FY1 = 0, FRow = 0, FStripStart = 0, FStripEnd = 0;
    int32_t FStride = 0, FWords = 0, FStripRows = 0; // cells and bit words a row, rows a strip
    std::vector<float> FCells;       // each edge's share of a pixel row, summed along it
    std::vector<uint64_t> FTouched;  // the columns an edge touched
};
